#pragma once

// What the order flow reads of neighbours whose own providers are still to come, one provider
// each, so the owner replaces one definition and nothing else moves:
// - orderStaleClaimTimeoutProvider stands for printStationSettingsProvider (print station), of
//   which the order flow reads only the stale-job time-out;
// - deliveryFeeMemoryProvider stands for the settings writer's rememberDeliveryFee.
// Tests override them.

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

// Remembers a delivery fee (major units) as the restaurant's default: one online save that
// requires an active member ("take orders") and merges "deliveryFee" alone into settings/setup.
using DeliveryFeeMemory = std::function<QCoro::Task<void>(double fee)>;
extern const Provider<DeliveryFeeMemory> deliveryFeeMemoryProvider;

}  // namespace quorvel
