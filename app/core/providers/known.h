#pragma once

// How every async value of a provider is read: the fact is known, still loading, or failed.
// Screens pick their views by it, actions insist on known facts (requireKnown), derived
// providers combine facts without states of their own (deriveKnown, bothKnown), and async work
// waits until a fact has answered (awaitAnswered, awaitKnown).

#include "core/errors/exceptions.h"
#include "core/providers/async_value.h"
#include "core/providers/completer.h"
#include "core/providers/provider_container.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>
#include <utility>

namespace quorvel {

enum class FactState { known, loading, failed };

// A kept value counts as known, unless it is being recomputed because something it depends on
// changed; an error counts as failed unless a read is in progress.
template <class T>
FactState factState(const AsyncValue<T>& value) {
  if (value.hasValue()) return value.isReloading() ? FactState::loading : FactState::known;
  if (value.hasError() && !value.isLoading()) return FactState::failed;
  return FactState::loading;
}

// The fact-state getters of an async value: knownFact(value).isKnown().
template <class T>
class KnownFact {
 public:
  explicit KnownFact(const AsyncValue<T>& value) : state_(factState(value)) {}
  FactState state() const { return state_; }
  bool isKnown() const { return state_ == FactState::known; }
  bool isFailed() const { return state_ == FactState::failed; }
  bool isStillLoading() const { return state_ == FactState::loading; }

 private:
  FactState state_;
};

template <class T>
KnownFact<T> knownFact(const AsyncValue<T>& value) {
  return KnownFact<T>(value);
}

// True whenever a read is in progress, whether or not an older value or error is kept.
template <class T>
bool isRereading(const AsyncValue<T>& value) {
  return value.isLoading();
}

inline constexpr const char* stillLoadingMessage = "Still loading. Try again.";

// The known value; "Still loading. Try again." while loading; the held error itself when failed.
template <class T>
T requireKnown(const AsyncValue<T>& value) {
  switch (factState(value)) {
    case FactState::known:
      return value.value();
    case FactState::failed:
      value.error().rethrow();
    case FactState::loading:
      break;
  }
  throw FriendlyMessageException(stillLoadingMessage);
}

// Failure and loading pass through (loading keeps nothing); a known value becomes
// derive(value), or an error holding what derive threw. Never throws itself.
template <class T, class F, class U = std::invoke_result_t<F, const T&>>
AsyncValue<U> deriveKnown(const AsyncValue<T>& value, F derive) {
  switch (factState(value)) {
    case FactState::failed:
      return AsyncValue<U>::error(value.error());
    case FactState::loading:
      return AsyncValue<U>::loading();
    case FactState::known:
      break;
  }
  try {
    return AsyncValue<U>::data(derive(value.value()));
  } catch (...) {
    return AsyncValue<U>::error(CaughtError::current("deriveKnown"));
  }
}

// Both facts together: a failure of either decides (the first's when both failed), else loading
// while either loads, else the pair of values.
template <class A, class B>
AsyncValue<std::pair<A, B>> bothKnown(const AsyncValue<A>& first, const AsyncValue<B>& second) {
  using Pair = std::pair<A, B>;
  if (factState(first) == FactState::failed) return AsyncValue<Pair>::error(first.error());
  if (factState(second) == FactState::failed) return AsyncValue<Pair>::error(second.error());
  if (factState(first) == FactState::loading || factState(second) == FactState::loading) {
    return AsyncValue<Pair>::loading();
  }
  return AsyncValue<Pair>::data(Pair(first.value(), second.value()));
}

// The connection-status stream ended before it answered once.
class ConnectionNeverKnownException : public std::runtime_error {
 public:
  ConnectionNeverKnownException()
      : std::runtime_error("ConnectionNeverKnownException: the connection fact ended before it answered") {}
};

// The provider waiting in awaitAnswered was rebuilt or disposed before the fact answered.
class FactNoLongerAwaitedException : public std::runtime_error {
 public:
  FactNoLongerAwaitedException()
      : std::runtime_error(
            "FactNoLongerAwaitedException: the provider awaiting the fact was rebuilt or disposed before it "
            "answered") {}
};

// The provider's first async value that is not loading (known or failed: a failure is an
// answer). Listens through `ref`; when the provider that owns `ref` is rebuilt or disposed
// first, fails with FactNoLongerAwaitedException. No time-out. The answer reaches the caller at
// its next suspension point, even when the provider has answered already.
template <class P>
auto awaitAnswered(const Ref& ref, const P& provider) -> QCoro::Task<typename P::State> {
  using S = typename P::State;
  struct Wait {
    Completer<S> answer;
    ProviderSubscription subscription;
  };
  auto wait = std::make_shared<Wait>();
  const std::string stack = "awaitAnswered " + provider.name() + " in " + ref.providerName();
  ref.onDispose([wait, stack] {
    if (!wait->answer.isCompleted()) wait->answer.completeError(CaughtError::of(FactNoLongerAwaitedException(), stack));
    wait->subscription.close();
  });
  std::weak_ptr<Wait> weakWait = wait;
  wait->subscription = ref.container().listen(
      provider,
      [weakWait](const S& next) {
        auto wait = weakWait.lock();
        if (!wait || wait->answer.isCompleted() || factState(next) == FactState::loading) return;
        wait->answer.complete(next);
        wait->subscription.close();
      },
      true);
  if (wait->answer.isCompleted()) wait->subscription.close();  // answered during listen()
  return wait->answer.future();
}

namespace known_detail {
template <class T>
QCoro::Task<T> requireKnownWhenAnswered(QCoro::Task<AsyncValue<T>> answer) {
  AsyncValue<T> value = co_await answer;
  co_return requireKnown(value);
}
}  // namespace known_detail

// awaitAnswered, then requireKnown: the value, or the provider's own error; never "Still
// loading. Try again.".
template <class P>
auto awaitKnown(const Ref& ref, const P& provider) -> QCoro::Task<typename P::State::ValueType> {
  return known_detail::requireKnownWhenAnswered(awaitAnswered(ref, provider));
}

}  // namespace quorvel
