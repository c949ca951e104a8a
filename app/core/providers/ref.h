#pragma once

#include "core/providers/provider_element.h"

#include <functional>
#include <memory>
#include <string>

namespace quorvel {

class ProviderContainer;

// Keeps an auto-dispose provider alive while open, even with nobody watching it. The link ends
// by close() or with the build that made it (rebuild or disposal). Copies share one link.
class KeepAliveLink {
 public:
  KeepAliveLink() = default;
  void close();
  bool isOpen() const;

 private:
  friend class Ref;
  struct Link;
  explicit KeepAliveLink(std::shared_ptr<Link> link) : link_(std::move(link)) {}
  std::shared_ptr<Link> link_;
};

// What a provider's build uses to reach the container: watch (read and rebuild when it
// changes), read, listen, invalidate, and register clean-up. A Ref belongs to one build; after a
// rebuild or disposal it is unmounted and using it throws StateError (check mounted() after an
// await). It is a cheap handle: future and stream providers take it by value, so it lives in the
// coroutine or in the stream's callbacks.
class Ref {
 public:
  explicit Ref(std::shared_ptr<provider_detail::RefState> state) : state_(std::move(state)) {}

  // The provider's state (a value, an AsyncValue, a notifier's state); this provider rebuilds
  // when it changes. A failed plain provider throws ProviderException.
  template <class P>
  auto watch(const P& provider) const;
  // The state without depending on it.
  template <class P>
  auto read(const P& provider) const;
  // Calls `listener` on every change of `provider` until this build ends. `listener` takes
  // (const S* previous, const S& next) or (const S& next).
  template <class P, class F>
  void listen(const P& provider, F listener, bool fireImmediately = false,
              std::function<void(const CaughtError&)> onError = {}) const;
  template <class P>
  void invalidate(const P& provider) const;
  // Rebuilds this provider (as a refresh on request) when it is next needed.
  void invalidateSelf() const;
  template <class P>
  auto refresh(const P& provider) const;

  // Runs when this build ends: before a rebuild and on disposal.
  void onDispose(std::function<void()> action) const;
  KeepAliveLink keepAlive() const;

  bool mounted() const;
  ProviderContainer& container() const;
  // The name of the provider this Ref builds (for report contexts and stack texts).
  std::string providerName() const;

 private:
  provider_detail::ElementBase& element() const;
  std::shared_ptr<provider_detail::RefState> state_;
};

}  // namespace quorvel
