#pragma once

// The dishes sold most over the open day's month and the month before, for the "Popular" chip.

#include "core/providers/provider.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"
#include "features/orders/models/item_sales_ranking.h"

#include <string>
#include <vector>

namespace quorvel {

// Month key ("YYYY-MM") -> live counts of that month; one empty map without a restaurant.
extern const ProviderFamily<StreamProvider<MonthCounts>, std::string> monthCountsProvider;
// Ranked dish ids; empty while the counts are not there.
extern const Provider<std::vector<std::string>> popularItemIdsProvider;

}  // namespace quorvel
