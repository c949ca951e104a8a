#pragma once

#include "features/orders/models/order_enums.h"

namespace quorvel {

// What a void did: whether it voided the order now, and what that means for its kitchen ticket.
struct VoidOrderResult {
  bool didVoid = false;
  VoidPrintOutcome printOutcome = VoidPrintOutcome::nothingToRecall;

  bool operator==(const VoidOrderResult&) const = default;
};

}  // namespace quorvel
