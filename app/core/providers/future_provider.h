#pragma once

#include "core/providers/async_provider_base.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_family.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

namespace provider_detail {

template <class T>
class FutureElement final : public StateElement<AsyncValue<T>> {
 public:
  using Builder = std::function<QCoro::Task<T>(Ref)>;
  FutureElement(ProviderContainer& container, ProviderKey key, std::string name, bool autoDispose, Builder build,
                std::optional<AsyncValue<T>> fixed)
      : StateElement<AsyncValue<T>>(container, std::move(key), std::move(name), autoDispose),
        build_(std::move(build)),
        fixed_(std::move(fixed)) {}

 protected:
  void buildState(bool refresh) override {
    if (fixed_) {
      this->setBuilt(*fixed_);
      return;
    }
    const auto& previous = this->currentState();
    this->setBuilt(previous ? AsyncValue<T>::loading().copyWithPrevious(*previous, refresh) : AsyncValue<T>::loading());
    try {
      // The builder object lives in the task's keeping: a coroutine lambda's captures live in
      // the lambda, not in its frame, and this element may be rebuilt while the task runs.
      auto builder = std::make_shared<const Builder>(build_);
      QCoro::Task<T> task = (*builder)(Ref(this->refState()));
      drive(this->weak_from_this(), this->generation(), std::move(builder), std::move(task));
    } catch (...) {
      this->commit(AsyncValue<T>::error(CaughtError::currentUnwrapped(this->stackText())).copyWithPrevious(*this->currentState()));
    }
  }

 private:
  // Takes everything by value: the element may be rebuilt or disposed while the task runs, and
  // then the outcome is dropped.
  static QCoro::Task<> drive(std::weak_ptr<ElementBase> weakElement, std::uint64_t generation,
                             std::shared_ptr<const Builder> builder, QCoro::Task<T> task) {
    std::optional<AsyncValue<T>> outcome;
    std::string stack;
    if (auto element = weakElement.lock()) stack = "provider " + element->name();
    try {
      outcome = AsyncValue<T>::data(co_await task);
    } catch (...) {
      outcome = AsyncValue<T>::error(CaughtError::currentUnwrapped(stack));
    }
    auto element = std::static_pointer_cast<FutureElement>(weakElement.lock());
    if (!element || element->isDisposed() || element->generation() != generation) co_return;
    element->commit(outcome->copyWithPrevious(*element->currentState()));
  }

  Builder build_;
  std::optional<AsyncValue<T>> fixed_;
};

}  // namespace provider_detail

// A provider of a value computed by a coroutine. Its state is an AsyncValue<T>: loading until
// the task finishes, then data or error (the original error). A rebuild keeps the last outcome
// in a loading state; a failure is not retried until something invalidates it.
//
// The builder takes its Ref by value, so a capture-less coroutine lambda is safe across awaits:
//   FutureProvider<int>("answerProvider", [](Ref ref) -> QCoro::Task<int> { co_return 42; })
template <class T>
class FutureProvider : public provider_detail::AsyncProviderBase<T, provider_detail::FutureElement<T>> {
  using Base = provider_detail::AsyncProviderBase<T, provider_detail::FutureElement<T>>;

 public:
  using typename Base::Builder;
  template <class A>
  using FamilyBuilder = std::function<QCoro::Task<T>(Ref, A)>;

  FutureProvider(std::string name, Builder build, ProviderOptions options = {})
      : Base({provider_detail::newDefinition(), nullptr}, std::move(name), std::move(build), options) {}
  // Used by families.
  FutureProvider(provider_detail::ProviderKey key, std::string name, Builder build, ProviderOptions options)
      : Base(std::move(key), std::move(name), std::move(build), options) {}

  template <class A>
  static Builder bindArg(const FamilyBuilder<A>& build, const A& arg) {
    return [build, arg](Ref ref) { return build(std::move(ref), arg); };
  }
};

}  // namespace quorvel
