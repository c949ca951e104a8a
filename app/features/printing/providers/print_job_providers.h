#pragma once

// The failed and held kitchen tickets of the real sales file and, while training mode is on, of
// the training file (the alerts bell makes its print alerts of them).

#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "core/sales_domain/order_model.h"

#include <vector>

namespace quorvel {

// Newest print request first. Without a restaurant they stay loading; the training ones give
// one empty list while training mode is off.
extern const StreamProvider<std::vector<OrderModel>> failedPrintJobsProvider;
extern const StreamProvider<std::vector<OrderModel>> heldPrintJobsProvider;
extern const StreamProvider<std::vector<OrderModel>> trainingFailedPrintJobsProvider;
extern const StreamProvider<std::vector<OrderModel>> trainingHeldPrintJobsProvider;

}  // namespace quorvel
