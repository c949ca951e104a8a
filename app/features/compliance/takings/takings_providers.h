#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/providers/provider_family.h"
#include "features/compliance/takings/day_takings.h"

#include <string>

namespace quorvel {

class ProviderContainer;

// A day's takings once its orders and bills are known; a failed derivation is reported once
// ("day takings") and becomes the value's error.
extern const ProviderFamily<Provider<AsyncValue<DayTakings>>, std::string> dayTakingsProvider;
// The open day's takings; noSalesTakings while no day is open.
extern const Provider<AsyncValue<DayTakings>> todayTakingsProvider;

// Reloads a day's orders and bills.
void retryDayTakings(ProviderContainer& container, const std::string& dayId);

}  // namespace quorvel
