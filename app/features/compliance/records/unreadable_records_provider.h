#pragma once

#include "core/data/sales/unreadable_record.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"

#include <string>
#include <vector>

namespace quorvel {

// The records of a day whose stored body can't be read, from the real sales file even in
// training; stays loading without a restaurant.
extern const ProviderFamily<StreamProvider<std::vector<UnreadableRecord>>, std::string> unreadableRecordsProvider;

}  // namespace quorvel
