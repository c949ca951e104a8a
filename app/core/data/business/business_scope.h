#pragma once

// The restaurant the app works for: the one named in the signed-in person's user document.
// Every provider that depends on the restaurant watches currentBusinessIdProvider, so a change
// of restaurant rebuilds it.

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"

#include <string>

namespace quorvel {

// The business id of the latest user record (also while it reloads); empty without a record.
extern const Provider<std::string> currentBusinessIdProvider;

// The restaurant's "name", live ("business name" stream over the restaurant's document). Stays
// loading while no restaurant is set; a missing document or name fails it after a report.
extern const StreamProvider<std::string> currentBusinessNameProvider;

// The name when known; "Still loading. Try again." while loading; the failure itself when failed.
std::string requireBusinessName(const AsyncValue<std::string>& name);

}  // namespace quorvel
