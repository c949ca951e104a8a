#pragma once

#include "core/providers/provider_element.h"
#include "core/providers/provider_override.h"
#include "core/providers/ref.h"

#include <QObject>

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvel {

// A container-level listen: calls its listener until closed or destroyed. Move-only.
class [[nodiscard]] ProviderSubscription {
 public:
  ProviderSubscription() = default;
  ProviderSubscription(std::weak_ptr<provider_detail::ElementBase> element, std::uint64_t id)
      : element_(std::move(element)), id_(id) {}
  ProviderSubscription(ProviderSubscription&& other) noexcept
      : element_(std::move(other.element_)), id_(std::exchange(other.id_, 0)) {}
  ProviderSubscription& operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
      close();
      element_ = std::move(other.element_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ProviderSubscription(const ProviderSubscription&) = delete;
  ProviderSubscription& operator=(const ProviderSubscription&) = delete;
  ~ProviderSubscription() { close(); }

  void close();
  bool isOpen() const { return id_ != 0 && !element_.expired(); }

 private:
  std::weak_ptr<provider_detail::ElementBase> element_;
  std::uint64_t id_ = 0;
};

class ProviderContainer;

// Runs an action once when its container is disposed (or destroyed), unless closed first. Move-only.
class [[nodiscard]] DisposeSubscription {
 public:
  DisposeSubscription() = default;
  DisposeSubscription(ProviderContainer* container, std::weak_ptr<const bool> alive, std::uint64_t id)
      : container_(container), alive_(std::move(alive)), id_(id) {}
  DisposeSubscription(DisposeSubscription&& other) noexcept
      : container_(std::exchange(other.container_, nullptr)), alive_(std::move(other.alive_)), id_(std::exchange(other.id_, 0)) {}
  DisposeSubscription& operator=(DisposeSubscription&& other) noexcept {
    if (this != &other) {
      close();
      container_ = std::exchange(other.container_, nullptr);
      alive_ = std::move(other.alive_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  DisposeSubscription(const DisposeSubscription&) = delete;
  DisposeSubscription& operator=(const DisposeSubscription&) = delete;
  ~DisposeSubscription() { close(); }

  void close();

 private:
  ProviderContainer* container_ = nullptr;
  std::weak_ptr<const bool> alive_;
  std::uint64_t id_ = 0;
};

// All application state: lazily created providers, shared by key, rebuilt when what they watch
// changes, disposed when unused (auto-dispose providers) or with the container. Lives on the UI
// thread. Not copyable or movable: Refs and subscriptions point at it.
class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  // The provider's current state, building it first when needed. A failed plain provider or
  // notifier throws ProviderException carrying the original error; async providers give their
  // AsyncValue (which carries the original error). Reading does not keep an auto-dispose
  // provider alive.
  template <class P>
  auto read(const P& provider);

  // Calls `listener` on each change, with (const S* previous, const S& next) or (const S& next);
  // with fireImmediately, at once with the current state (previous null). `onError` gets the
  // error of a failed plain provider or notifier. The subscription keeps the provider alive.
  template <class P, class F>
  ProviderSubscription listen(const P& provider, F listener, bool fireImmediately = false,
                              std::function<void(const CaughtError&)> onError = {});

  // Marks the provider (or every member of a family) for a rebuild as a refresh on request:
  // rebuilt at once when something listens or watches, else when next read.
  template <class P>
  void invalidate(const P& provider);
  // invalidate, then read.
  template <class P>
  auto refresh(const P& provider);
  // Whether the provider currently has an entry (built or being built).
  template <class P>
  bool exists(const P& provider) const {
    return elements_.count(provider.key()) > 0;
  }

  // Disposes every provider (watchers before what they watch); reads afterwards throw.
  void dispose();
  bool isDisposed() const { return disposed_; }
  // Calls `action` once the container is disposed, or as it is destroyed: whoever still follows
  // it lets go. The action may dispose or destroy the container itself.
  DisposeSubscription onDisposed(std::function<void()> action);

  // Internal: the entry for a provider, created (not built) when absent.
  template <class P>
  typename P::Element& elementFor(const P& provider);
  provider_detail::ElementBase* findElement(const provider_detail::ProviderKey& key) const;
  void scheduleRebuild(provider_detail::ElementBase& element);
  void scheduleDisposeCheck(provider_detail::ElementBase& element);
  void flushRebuilds();
  // Disposes the auto-dispose entries that nothing uses any more. Runs by itself shortly after
  // an entry loses its last user; tests may call it to skip the wait.
  void disposeUnused();

 private:
  template <class P, class F>
  static auto wrapListener(F listener);
  const ProviderOverride* findOverride(const provider_detail::ProviderKey& key) const;
  void requireNotDisposed() const;
  void removeElement(provider_detail::ElementBase& element);
  void runDisposeActions();
  friend class DisposeSubscription;

  std::vector<ProviderOverride> overrides_;
  std::map<provider_detail::ProviderKey, std::shared_ptr<provider_detail::ElementBase>> elements_;
  std::set<provider_detail::ElementBase*> pendingRebuilds_;
  std::set<provider_detail::ProviderKey> disposeCandidates_;
  bool flushing_ = false;
  bool disposeCheckPosted_ = false;
  bool disposed_ = false;
  std::map<std::uint64_t, std::function<void()>> disposeActions_;
  std::uint64_t lastDisposeAction_ = 0;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  QObject eventContext_;  // posted work dies with the container
};

// ---- templates ----

template <class P>
typename P::Element& ProviderContainer::elementFor(const P& provider) {
  requireNotDisposed();
  auto it = elements_.find(provider.key());
  if (it == elements_.end()) {
    std::shared_ptr<provider_detail::ElementBase> element = provider.createElement(*this, findOverride(provider.key()));
    it = elements_.emplace(provider.key(), std::move(element)).first;
  }
  return static_cast<typename P::Element&>(*it->second);
}

template <class P>
auto ProviderContainer::read(const P& provider) {
  auto& element = elementFor(provider);
  if (!element.isInUse()) scheduleDisposeCheck(element);
  return provider.readFrom(element);
}

template <class P, class F>
auto ProviderContainer::wrapListener(F listener) {
  using S = typename P::State;
  if constexpr (std::is_invocable_v<F, const S*, const S&>) {
    return std::function<void(const S*, const S&)>(std::move(listener));
  } else {
    static_assert(std::is_invocable_v<F, const S&>, "a listener takes (const S*, const S&) or (const S&)");
    return std::function<void(const S*, const S&)>(
        [listener = std::move(listener)](const S*, const S& next) { listener(next); });
  }
}

template <class P, class F>
ProviderSubscription ProviderContainer::listen(const P& provider, F listener, bool fireImmediately,
                                               std::function<void(const CaughtError&)> onError) {
  auto& element = elementFor(provider);
  const auto id = element.addListener(wrapListener<P>(std::move(listener)), std::move(onError));
  ProviderSubscription subscription(element.weak_from_this(), id);
  element.ensureBuilt();
  if (fireImmediately) element.fireCurrent(id);
  return subscription;
}

template <class P>
void ProviderContainer::invalidate(const P& provider) {
  requireNotDisposed();
  if constexpr (requires { provider.isFamily(); }) {
    std::vector<provider_detail::ElementBase*> members;
    for (auto& [key, element] : elements_) {
      if (key.definition.get() == provider.key().definition.get()) members.push_back(element.get());
    }
    for (auto* member : members) member->markNeedsRebuild(true);
  } else {
    if (auto* element = findElement(provider.key())) element->markNeedsRebuild(true);
  }
  flushRebuilds();
}

template <class P>
auto ProviderContainer::refresh(const P& provider) {
  invalidate(provider);
  return read(provider);
}

template <class P>
auto Ref::watch(const P& provider) const {
  auto& self = element();
  auto& dependency = self.container().elementFor(provider);
  self.addDependency(dependency);
  return provider.readFrom(dependency);
}

template <class P>
auto Ref::read(const P& provider) const {
  element();
  return container().read(provider);
}

template <class P, class F>
void Ref::listen(const P& provider, F listener, bool fireImmediately,
                 std::function<void(const CaughtError&)> onError) const {
  element();
  auto subscription = container().listen(provider, std::move(listener), fireImmediately, std::move(onError));
  if (state_->mounted) {
    state_->subscriptions.push_back(std::make_unique<ProviderSubscription>(std::move(subscription)));
  }
}

template <class P>
void Ref::invalidate(const P& provider) const {
  element();
  container().invalidate(provider);
}

template <class P>
auto Ref::refresh(const P& provider) const {
  element();
  return container().refresh(provider);
}

}  // namespace quorvel
