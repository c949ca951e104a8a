#pragma once

// A provider's state kept by a view model: it subscribes in the container the model follows,
// keeps the latest state and calls the model's reaction; a new container (or none) subscribes
// again, and the member unsubscribes when it goes.

#include "core/providers/provider_container.h"
#include "shared/widgets/screen_model.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace quorvel {

class WatchedBase {
 public:
  WatchedBase(const WatchedBase&) = delete;
  WatchedBase& operator=(const WatchedBase&) = delete;

 protected:
  explicit WatchedBase(ScreenModel& owner) : owner_(&owner) { owner.watch(*this); }
  ~WatchedBase() {
    if (owner_) owner_->unwatch(*this);
  }

 private:
  friend class ScreenModel;
  virtual void follow(ProviderContainer* container) = 0;

  ScreenModel* owner_;
};

// What a member holds before its first state: an async value loading, else an empty state.
template <class S>
S unknownState() {
  if constexpr (requires { S::loading(); })
    return S::loading();
  else
    return S{};
}

template <class P>
class Watched : public WatchedBase {
 public:
  using State = typename P::State;

  // `changed` runs after each new state is kept, the first time at once when subscribing.
  Watched(ScreenModel& owner, P provider, std::function<void()> changed = {}, State before = unknownState<State>())
      : WatchedBase(owner), provider_(std::move(provider)), changed_(std::move(changed)), value_(std::move(before)) {}

  const State& value() const { return value_; }
  // Whether a container has given a state since the model last followed one.
  bool known() const { return known_; }

 private:
  void follow(ProviderContainer* container) override {
    if (container == followed_ && subscribed_) return;
    subscription_ = {};
    subscribed_ = false;
    followed_ = container;
    known_ = false;
    if (!container) return;
    // The first state comes at once, and its reaction may end the model with this member.
    const std::weak_ptr<const bool> alive = alive_;
    ProviderSubscription subscription = container->listen(
        provider_,
        [this](const State& next) {
          value_ = next;
          known_ = true;
          // Last: the reaction may end the model, and this member with it.
          if (changed_) changed_();
        },
        true);
    if (alive.expired()) return;
    subscription_ = std::move(subscription);
    subscribed_ = true;
  }

  P provider_;
  std::function<void()> changed_;
  State value_;
  bool known_ = false;
  ProviderContainer* followed_ = nullptr;
  ProviderSubscription subscription_;
  bool subscribed_ = false;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// A member watching a provider object: `WatchedOf<decltype(someProvider)>`.
template <class P>
using WatchedOf = Watched<std::remove_cvref_t<P>>;

}  // namespace quorvel
