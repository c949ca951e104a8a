#pragma once

#include <cstdint>
#include <variant>

namespace quorvel {

// Change to give back (zero or more).
struct CashChange {
  std::int64_t pence = 0;
  bool operator==(const CashChange&) const = default;
};

// The amount still missing (more than zero).
struct CashShort {
  std::int64_t pence = 0;
  bool operator==(const CashShort&) const = default;
};

// Cash received against the amount due; exact cash is a CashChange of 0.
using CashBalance = std::variant<CashChange, CashShort>;

CashBalance cashBalanceOf(std::int64_t receivedPence, std::int64_t duePence);

}  // namespace quorvel
