#pragma once

// The two things the order flow reads of its neighbours, one provider each so tests set them:
// - orderStaleClaimTimeoutProvider: this device's print station's stale-job time-out;
// - deliveryFeeMemoryProvider: the settings writer's rememberDeliveryFee.

#include "core/providers/async_value.h"
#include "core/providers/provider.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// How long a print claim lasts before another device may take the ticket over.
inline constexpr std::chrono::seconds kDefaultStaleClaimTimeout{60};
extern const Provider<AsyncValue<std::chrono::seconds>> orderStaleClaimTimeoutProvider;

// Remembers a delivery fee (major units) as the restaurant's default.
using DeliveryFeeMemory = std::function<QCoro::Task<void>(double fee)>;
extern const Provider<DeliveryFeeMemory> deliveryFeeMemoryProvider;

}  // namespace quorvel
