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

}  // namespace quorvel
