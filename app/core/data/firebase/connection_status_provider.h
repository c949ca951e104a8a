#pragma once

// Whether this device is online, judged by the probe document of the signed-in person (or the
// signed-out probe), rebuilt only when the sign-in fact changes. Loading until the sign-in state
// is known; errors of the probe never reach readers (they are reported and the probe listened to
// again), except a refusal, which ends the stream with its error.

#include "core/data/firebase/auth_state_provider.h"
#include "core/data/firestore/connection_status.h"
#include "core/providers/providers.h"

namespace quorvel {

Stream<ConnectionStatus> watchConnectionStatus(Ref ref);
inline const StreamProvider<ConnectionStatus> connectionStatusProvider{"connectionStatusProvider",
                                                                       &watchConnectionStatus};

}  // namespace quorvel
