#pragma once

#include "core/providers/provider_key.h"

#include <functional>
#include <memory>

namespace quorvel {

// Replaces a provider (or every member of a family) in one container, for tests and for the
// app's own scope: made by a provider's overrideWith / overrideWithValue and handed to the
// ProviderContainer constructor.
struct ProviderOverride {
  provider_detail::ProviderKey key;  // for a whole family: the family's definition, no argument
  bool wholeFamily = false;
  // The replacement for one entry (a builder, a notifier factory or a fixed state, as the
  // provider kind expects), made for the family argument when there is one.
  std::function<std::shared_ptr<const void>(const provider_detail::FamilyArg* arg)> payload;
  bool fixedState = false;
};

namespace provider_detail {

// An override whose replacement is the same for every family argument.
template <class Payload>
ProviderOverride overrideWithPayload(const ProviderKey& key, Payload payload, bool fixedState = false) {
  ProviderOverride result;
  result.key = key;
  result.fixedState = fixedState;
  result.payload = [payload = std::move(payload)](const FamilyArg*) -> std::shared_ptr<const void> {
    return std::make_shared<const Payload>(payload);
  };
  return result;
}

// The replacement an override holds for the entry of `key`, as the provider kind expects it.
template <class Payload>
Payload overridePayload(const ProviderOverride& override, const ProviderKey& key) {
  return *std::static_pointer_cast<const Payload>(override.payload(key.arg.get()));
}

}  // namespace provider_detail

}  // namespace quorvel
