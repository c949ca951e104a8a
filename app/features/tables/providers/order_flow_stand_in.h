#pragma once

// Stand-in for the order flow's voidOrder, read by voiding a table's orders until that feature
// lands: the landed guarded void with the member, name and uid read at call time. It carries the
// order flow's name in its own namespace and only here, to be replaced by deleting this file.

#include "features/orders/models/order_enums.h"
#include "features/orders/models/order_model.h"

#include <QCoro/QCoroTask>

#include <string>

namespace quorvel {
class ProviderContainer;
}

namespace quorvel::stand_in {

QCoro::Task<VoidPrintOutcome> voidOrder(ProviderContainer& container, OrderModel order, std::string reason);

}  // namespace quorvel::stand_in
