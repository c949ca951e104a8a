#pragma once

// A view model's inputs, as members of it: a provider's state kept (Watched) and work bound to
// the container (ContainerBound). Each follows the container the model follows: a new container
// (or none, or its disposal) subscribes or attaches again, and the member lets go when it goes.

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

  // Expires with the member: a reaction may end the model, and the member with it.
  std::weak_ptr<const bool> aliveToken() const { return alive_; }

 private:
  friend class ScreenModel;
  virtual void follow(ProviderContainer* container) = 0;

  ScreenModel* owner_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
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

  // `changed` runs after each new state is kept, the first time at once when subscribing. It
  // takes nothing, or the state before (null for a container's first state, so a model that
  // decides once all its inputs are in can skip those and decide in a ContainerBound).
  template <class F = std::function<void()>>
  Watched(ScreenModel& owner, P provider, F changed = {}, State before = unknownState<State>())
      : WatchedBase(owner), provider_(std::move(provider)), changed_(reaction(std::move(changed))), value_(std::move(before)) {}

  const State& value() const { return value_; }
  const State* operator->() const { return &value_; }
  // Whether a container has given a state since the model last followed one.
  bool known() const { return known_; }

 private:
  using Reaction = std::function<void(const State* previous)>;

  template <class F>
  static Reaction reaction(F changed) {
    if constexpr (std::is_invocable_v<F&, const State*>) {
      return Reaction(std::move(changed));
    } else {
      if (!static_cast<bool>(std::function<void()>(changed))) return {};
      return [changed = std::move(changed)](const State*) mutable { changed(); };
    }
  }

  void follow(ProviderContainer* container) override {
    if (container == followed_ && subscribed_) return;
    subscription_ = {};
    subscribed_ = false;
    followed_ = container;
    known_ = false;
    if (!container) return;
    // The first state comes at once, and its reaction may end the model with this member, or
    // dispose the container, after which the model has followed none.
    const std::weak_ptr<const bool> alive = aliveToken();
    ProviderSubscription subscription = container->listen(
        provider_,
        [this](const State& next) {
          State previous = std::exchange(value_, next);
          const bool first = !known_;
          known_ = true;
          // Last: the reaction may end the model, and this member with it.
          if (changed_) changed_(first ? nullptr : &previous);
        },
        true);
    if (alive.expired() || followed_ != container) return;
    subscription_ = std::move(subscription);
    subscribed_ = true;
  }

  P provider_;
  Reaction changed_;
  State value_;
  bool known_ = false;
  ProviderContainer* followed_ = nullptr;
  ProviderSubscription subscription_;
  bool subscribed_ = false;
};

// A member watching a provider object: `WatchedOf<decltype(someProvider)>`.
template <class P>
using WatchedOf = Watched<std::remove_cvref_t<P>>;

// Work bound to the followed container: objects made for it, several providers read together, a
// decision once every input declared before it has its first state. `attach` runs when the model
// follows a container, after the members declared before this one; `detach` when it leaves that
// container for another, for none, or as the container is disposed. Not run as the model ends:
// what it attached goes with the model's members.
class ContainerBound : public WatchedBase {
 public:
  ContainerBound(ScreenModel& owner, std::function<void(ProviderContainer&)> attach, std::function<void()> detach = {})
      : WatchedBase(owner), attach_(std::move(attach)), detach_(std::move(detach)) {}

  ProviderContainer* attached() const { return attached_; }

 private:
  void follow(ProviderContainer* container) override {
    if (container == attached_) return;
    const std::weak_ptr<const bool> alive = aliveToken();
    if (attached_) {
      attached_ = nullptr;
      if (detach_) detach_();
      if (alive.expired()) return;
    }
    if (!container || container->isDisposed()) return;
    attached_ = container;
    if (attach_) attach_(*container);
  }

  std::function<void(ProviderContainer&)> attach_;
  std::function<void()> detach_;
  ProviderContainer* attached_ = nullptr;
};

}  // namespace quorvel
