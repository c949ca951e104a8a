#pragma once

#include "core/data/firestore/connection_status.h"
#include "core/providers/async_value.h"

#include <functional>

namespace quorvel {

class Ref;

using ConnectionReader = std::function<AsyncValue<ConnectionStatus>()>;

// Listens to the connection status for the life of the holder's build (a listener that does
// nothing but remember) and gives a function reading the current status at call time: the
// holder reads the status when it acts without being rebuilt by every change, and the status
// provider stays alive as long as the holder.
ConnectionReader liveConnectionFact(const Ref& ref);

}  // namespace quorvel
