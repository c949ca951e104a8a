#pragma once

#include "core/providers/providers.h"

#include <vector>

namespace quorvel::testing {

// Providers kept alive by listening to them, as a screen would, for a story or scenario run
// without screens. Stopped before the container is disposed: `stop()` in the owner's destructor.
class KeptListeners {
 public:
  explicit KeptListeners(ProviderContainer& container) : container_(container) {}

  template <class P>
  void keep(const P& provider) {
    subscriptions_.push_back(container_.listen(provider, [](const auto&) {}));
  }
  void stop() { subscriptions_.clear(); }

 private:
  ProviderContainer& container_;
  std::vector<ProviderSubscription> subscriptions_;
};

}  // namespace quorvel::testing
