#pragma once

// A view model's inputs, as members of it: a provider's state kept (Watched, or WatchedKeyed for
// a provider picked at run time) and work bound to the container (ContainerBound). Each follows
// the container the model follows: a new container (or none, or its disposal) subscribes or
// attaches again, and the member lets go when it goes.

#include "core/providers/provider_container.h"
#include "shared/widgets/screen_model.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
  // The container the model follows now (null before it first follows, and while it follows none).
  ProviderContainer* ownerContainer() const;

 private:
  friend class ScreenModel;
  virtual void follow(ProviderContainer* container) = 0;

  ScreenModel* owner_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

inline ProviderContainer* WatchedBase::ownerContainer() const { return owner_ ? owner_->heard_ : nullptr; }

// What a member holds before its first state: an async value loading, else an empty state.
template <class S>
S unknownState() {
  if constexpr (requires { S::loading(); })
    return S::loading();
  else
    return S{};
}

namespace watched_detail {

// A provider's state kept, and the model's reaction to each new one: what Watched and
// WatchedKeyed share.
template <class P>
class Kept : public WatchedBase {
 public:
  using State = typename P::State;

  const State& value() const { return value_; }
  const State* operator->() const { return &value_; }
  // Whether a container has given a state since the model last followed one (or, keyed, since
  // the member was last pointed at a provider).
  bool known() const { return known_; }

 protected:
  using Reaction = std::function<void(const State* previous)>;

  template <class F>
  Kept(ScreenModel& owner, F changed, State before)
      : WatchedBase(owner), changed_(reaction(std::move(changed))), value_(std::move(before)) {}

  // Lets go of what was subscribed, then subscribes to `provider` in `container` when both are
  // given. The first state comes at once, and its reaction may end the model with this member,
  // dispose the container (the model then follows none) or subscribe this member again.
  void subscribe(ProviderContainer* container, const P* provider) {
    const std::uint64_t round = ++round_;
    subscription_ = {};
    subscribed_ = false;
    known_ = false;
    if (!container || !provider || container->isDisposed()) return;
    const std::weak_ptr<const bool> alive = aliveToken();
    ProviderSubscription subscription = container->listen(
        *provider,
        [this](const State& next) {
          State previous = std::exchange(value_, next);
          const bool first = !known_;
          known_ = true;
          // Last: the reaction may end the model, and this member with it.
          if (changed_) changed_(first ? nullptr : &previous);
        },
        true);
    if (alive.expired() || round != round_) return;
    subscription_ = std::move(subscription);
    subscribed_ = true;
  }
  bool subscribed() const { return subscribed_; }
  void keep(State value) { value_ = std::move(value); }

 private:
  template <class F>
  static Reaction reaction(F changed) {
    if constexpr (std::is_invocable_v<F&, const State*>) {
      return Reaction(std::move(changed));
    } else {
      if (!static_cast<bool>(std::function<void()>(changed))) return {};
      return [changed = std::move(changed)](const State*) mutable { changed(); };
    }
  }

  Reaction changed_;
  State value_;
  bool known_ = false;
  ProviderSubscription subscription_;
  bool subscribed_ = false;
  // Bumped by each subscribe: one made inside a reaction ends the outer one.
  std::uint64_t round_ = 0;
};

}  // namespace watched_detail

template <class P>
class Watched : public watched_detail::Kept<P> {
 public:
  using State = typename P::State;

  // `changed` runs after each new state is kept, the first time at once when subscribing. It
  // takes nothing, or the state before (null for a container's first state, so a model that
  // decides once all its inputs are in can skip those and decide in a ContainerBound).
  template <class F = std::function<void()>>
  Watched(ScreenModel& owner, P provider, F changed = {}, State before = unknownState<State>())
      : watched_detail::Kept<P>(owner, std::move(changed), std::move(before)), provider_(std::move(provider)) {}

 private:
  void follow(ProviderContainer* container) override {
    if (container == followed_ && this->subscribed()) return;
    followed_ = container;
    this->subscribe(container, &provider_);
  }

  P provider_;
  ProviderContainer* followed_ = nullptr;
};

// A provider's state kept like Watched, for a provider picked while the model runs: the member
// of a family for an id the model learns or changes. `watch` points it at a provider, `clear` at
// none; either may run in any reaction, this member's own included.
template <class P>
class WatchedKeyed : public watched_detail::Kept<P> {
 public:
  using State = typename P::State;

  // `changed` as for Watched; its first state after each `watch` comes with a null previous.
  // `before` is kept until the first state, and again each time the member is pointed elsewhere.
  template <class F = std::function<void()>>
  WatchedKeyed(ScreenModel& owner, F changed = {}, State before = unknownState<State>())
      : watched_detail::Kept<P>(owner, std::move(changed), before), before_(std::move(before)) {}

  // Subscribes at once in the container the model follows, if any, else when it follows one.
  // The provider it already watches again changes nothing.
  void watch(P provider) {
    if (provider_ && provider_->key() == provider.key()) return;
    provider_ = std::move(provider);
    this->keep(before_);
    followed_ = this->ownerContainer();
    this->subscribe(followed_, &*provider_);
  }
  void clear() {
    if (!provider_) return;
    provider_.reset();
    this->keep(before_);
    this->subscribe(nullptr, nullptr);
  }
  // The provider watched, null for none.
  const P* provider() const { return provider_ ? &*provider_ : nullptr; }

 private:
  void follow(ProviderContainer* container) override {
    if (container == followed_ && (this->subscribed() || !provider_)) return;
    followed_ = container;
    this->subscribe(container, provider());
  }

  State before_;
  std::optional<P> provider_;
  ProviderContainer* followed_ = nullptr;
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
