#pragma once

#include "core/sales_domain/order_enums.h"

namespace quorvel {

// The moves of a takeout ticket along the counter: placed to ready, ready to collected, and ready
// back to placed for a mis-tap. Collected is final; staying put is not a move. The sales file
// enforces the same table.
constexpr bool isLegalFulfilmentMove(Fulfilment from, Fulfilment to) {
  return (from == Fulfilment::placed && to == Fulfilment::ready) ||
         (from == Fulfilment::ready && to == Fulfilment::collected) ||
         (from == Fulfilment::ready && to == Fulfilment::placed);
}

}  // namespace quorvel
