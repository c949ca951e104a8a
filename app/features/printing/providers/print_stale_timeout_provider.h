#pragma once

// This device's stale time-out for print jobs, as the print views read it.

#include "core/providers/provider.h"
#include "features/printing/services/print_actions.h"

namespace quorvel {

// The print station's stale time-out; none while the station has not loaded.
extern const Provider<StaleTimeout> printStaleTimeoutProvider;

}  // namespace quorvel
