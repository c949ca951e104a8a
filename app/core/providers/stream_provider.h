#pragma once

#include "core/providers/async_provider_base.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

namespace provider_detail {

template <class T>
class StreamElement final : public StateElement<AsyncValue<T>> {
 public:
  using Builder = std::function<Stream<T>(Ref)>;
  StreamElement(ProviderContainer& container, ProviderKey key, std::string name, bool autoDispose, Builder build,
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
      Stream<T> stream = build_(Ref(this->refState()));
      std::weak_ptr<ElementBase> weak = this->weak_from_this();
      const auto generation = this->generation();
      const std::string stack = this->stackText();
      auto current = [weak, generation]() -> std::shared_ptr<StreamElement> {
        auto element = std::static_pointer_cast<StreamElement>(weak.lock());
        if (!element || element->isDisposed() || element->generation() != generation) return nullptr;
        return element;
      };
      subscription_ = stream.listen(
          [current](const T& value) {
            if (auto element = current()) element->commit(AsyncValue<T>::data(value));
          },
          [current](const CaughtError& error) {
            // An error after data keeps the last value, so readers go on seeing it.
            if (auto element = current()) {
              element->commit(AsyncValue<T>::error(error).copyWithPrevious(*element->currentState()));
            }
          });
    } catch (...) {
      this->commit(AsyncValue<T>::error(CaughtError::currentUnwrapped(this->stackText())).copyWithPrevious(*this->currentState()));
    }
  }
  void stopCurrentBuild() override { subscription_.cancel(); }

 private:
  Builder build_;
  std::optional<AsyncValue<T>> fixed_;
  StreamSubscription<T> subscription_;
};

}  // namespace provider_detail

// A provider that listens to a stream while it lives. The builder takes its Ref by value, so
// the stream's callbacks may keep a copy (check mounted() before using it). Its state is an AsyncValue<T>: loading
// until the first event, then data for each value; an error keeps the last value and the stream
// goes on; a stream that ends keeps the last state (one that ends at once stays loading).
template <class T>
class StreamProvider : public provider_detail::AsyncProviderBase<T, provider_detail::StreamElement<T>> {
  using Base = provider_detail::AsyncProviderBase<T, provider_detail::StreamElement<T>>;

 public:
  using typename Base::Builder;
  template <class A>
  using FamilyBuilder = std::function<Stream<T>(Ref, const A&)>;

  StreamProvider(std::string name, Builder build, ProviderOptions options = {})
      : Base({provider_detail::newDefinition(), nullptr}, std::move(name), std::move(build), options) {}
  // Used by families.
  StreamProvider(provider_detail::ProviderKey key, std::string name, Builder build, ProviderOptions options)
      : Base(std::move(key), std::move(name), std::move(build), options) {}

  template <class A>
  static Builder bindArg(const FamilyBuilder<A>& build, const A& arg) {
    return [build, arg](Ref ref) { return build(std::move(ref), arg); };
  }
};

}  // namespace quorvel
