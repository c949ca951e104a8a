#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_options.h"
#include "core/providers/provider_override.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvel::provider_detail {

// What future and stream providers share: the definition, the overrides that fix the state or
// swap the builder, and element creation. `ElementT` names its Builder type.
template <class T, class ElementT>
class AsyncProviderBase {
 public:
  using ValueType = T;
  using State = AsyncValue<T>;
  using Element = ElementT;
  using Builder = typename ElementT::Builder;

  AsyncProviderBase(ProviderKey key, std::string name, Builder build, ProviderOptions options)
      : key_(std::move(key)), name_(std::move(name)), build_(std::move(build)), options_(options) {}

  // Fixes the state (data, error or loading) without building anything.
  ProviderOverride overrideWithValue(AsyncValue<T> value) const {
    return overrideWithPayload(key_, std::move(value), /*fixedState=*/true);
  }
  ProviderOverride overrideWith(Builder build) const { return overrideWithPayload(key_, std::move(build)); }

  const ProviderKey& key() const { return key_; }
  const std::string& name() const { return name_; }

  // Internal, for the container.
  std::shared_ptr<ElementBase> createElement(ProviderContainer& container, const ProviderOverride* override) const {
    Builder build = build_;
    std::optional<AsyncValue<T>> fixed;
    if (override && override->fixedState) {
      fixed = overridePayload<AsyncValue<T>>(*override, key_);
    } else if (override) {
      build = overridePayload<Builder>(*override, key_);
    }
    return std::make_shared<Element>(container, key_, name_, options_.autoDispose, std::move(build), std::move(fixed));
  }
  State readFrom(Element& element) const { return element.readState(); }

 private:
  ProviderKey key_;
  std::string name_;
  Builder build_;
  ProviderOptions options_;
};

}  // namespace quorvel::provider_detail
