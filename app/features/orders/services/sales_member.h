#pragma once

#include "core/providers/async_value.h"

#include <optional>

namespace quorvel {

// What the sales checks read of the signed-in member of the current restaurant.
struct SalesMember {
  bool isOwner = false;
  bool isActive = false;        // status "active"
  double discountLimit = 0;     // percent: 100 for the owner, the own limit (0..100) when active, else 0

  bool operator==(const SalesMember&) const = default;
};

// The current member as the checks receive it: loading, failed, or known (possibly nobody).
using SalesMemberValue = AsyncValue<std::optional<SalesMember>>;

}  // namespace quorvel
