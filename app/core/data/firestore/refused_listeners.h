#pragma once

// The record of the cloud listeners the server refused, shown by the app shell as one banner.
// A listener's refusal is reported once, when it enters the record; it leaves the record when
// it next answers.

#include "core/data/firestore/refused_listener.h"
#include "core/providers/caught_error.h"
#include "core/providers/notifier_provider.h"

#include <set>

namespace quorvel {

class RefusedListeners : public Notifier<std::set<RefusedListener>> {
 public:
  std::set<RefusedListener> build(Ref&) override { return {}; }
  // Reports (context: the report name + ": stream refused") and adds the listener, once.
  void refused(RefusedListener listener, const CaughtError& error);
  void answered(RefusedListener listener);
};

inline const NotifierProvider<RefusedListeners> refusedListenersProvider{"refusedListenersProvider"};

// What a feature's notifier calls about its listener; reads the record through the container
// at the time of each call.
struct ListenerHealth {
  std::function<void(const CaughtError& error)> refused;
  std::function<void()> answered;
};

ListenerHealth listenerHealth(ProviderContainer& container, RefusedListener listener);

}  // namespace quorvel
