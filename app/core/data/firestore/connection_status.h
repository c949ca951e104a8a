#pragma once

// Whether the till is online, judged only by where the answers about one watched probe document
// come from: a server answer means online, a cached answer means offline. After each (re)listen a
// cached answer is believed only after a 5-second grace without a server answer.

#include "core/providers/async_value.h"
#include "core/providers/stream.h"

#include <chrono>

namespace quorvel {

enum class ConnectionStatus { online, offline };

inline constexpr std::chrono::seconds kConnectionGrace{5};

// Turns served-from-the-cache flags into statuses with the grace above. Single-subscription; the
// flags are listened to when the output is.
Stream<ConnectionStatus> confirmConnectionStatus(Stream<bool> fromCacheFlags);

// The status as the online writer sees it: first the current value when it has answered (known:
// its status, failed: its error), else the first later value that is not loading; after that only
// known statuses. Ends when `later` ends.
Stream<ConnectionStatus> connectionChanges(AsyncValue<ConnectionStatus> current,
                                           Stream<AsyncValue<ConnectionStatus>> later);

}  // namespace quorvel
