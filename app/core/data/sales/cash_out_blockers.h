#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// What stops Cash Out: tables with an open visit and takeout tickets not yet collected, of any day.
struct CashOutBlockers {
  std::int64_t tables = 0;   // distinct tables with an open visit
  std::int64_t takeout = 0;  // tickets placed or ready and not voided

  // The text Cash Out shows, or none when nothing blocks it.
  std::optional<std::string> refusal() const;

  bool operator==(const CashOutBlockers&) const = default;
};

}  // namespace quorvel
