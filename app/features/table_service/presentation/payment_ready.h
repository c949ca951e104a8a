#pragma once

// Whether a table's payment can start at once: its open visit, that visit's orders and the
// current member are all known. The automatic payment start waits for it.

#include "core/providers/provider.h"
#include "core/providers/provider_family.h"

#include <string>

namespace quorvel {

extern const ProviderFamily<Provider<bool>, std::string> paymentReadyProvider;

}  // namespace quorvel
