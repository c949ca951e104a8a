#pragma once

#include "core/data/business/business_settings.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"

#include <optional>

namespace quorvel {

using MaybeBusinessSettings = std::optional<BusinessSettings>;

// The current restaurant's settings document "setup", live ("business settings" stream): none
// without a restaurant or while the document is absent; an unreadable document is reported
// ("business settings: unreadable document setup") and fails the provider.
extern const StreamProvider<MaybeBusinessSettings> businessSettingsProvider;

// As above, but absent settings are a failure: "Restaurant settings are missing. Ask the owner.".
extern const Provider<AsyncValue<BusinessSettings>> knownBusinessSettingsProvider;

inline constexpr const char* kSettingsMissingMessage = "Restaurant settings are missing. Ask the owner.";

// The settings when known; "Still loading. Try again." while loading; the failure itself when failed.
BusinessSettings requireBusinessSettings(const AsyncValue<BusinessSettings>& settings);

}  // namespace quorvel
