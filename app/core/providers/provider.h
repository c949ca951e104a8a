#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_family.h"

#include <functional>
#include <memory>
#include <string>

namespace quorvel {

namespace provider_detail {

template <class T>
class ValueElement final : public StateElement<T> {
 public:
  using Builder = std::function<T(Ref&)>;
  ValueElement(ProviderContainer& container, ProviderKey key, std::string name, bool autoDispose, Builder build)
      : StateElement<T>(container, std::move(key), std::move(name), autoDispose), build_(std::move(build)) {}

 protected:
  void buildState(bool) override {
    Ref ref(this->refState());
    try {
      this->setBuilt(build_(ref));
    } catch (...) {
      this->setFailed(CaughtError::currentUnwrapped(this->stackText()));
    }
  }

 private:
  Builder build_;
};

}  // namespace provider_detail

// A provider of a plain value computed from a Ref: objects that features share (repositories,
// services) and values derived from other providers. Rebuilt when something it watches changes;
// its watchers are told only when the new value differs (== when the type has it). A builder
// that throws leaves it failed: reads throw ProviderException until it is invalidated.
template <class T>
class Provider {
 public:
  using State = T;
  using Element = provider_detail::ValueElement<T>;
  using Builder = std::function<T(Ref&)>;
  template <class A>
  using FamilyBuilder = std::function<T(Ref&, const A&)>;

  Provider(std::string name, Builder build, ProviderOptions options = {})
      : Provider({provider_detail::newDefinition(), nullptr}, std::move(name), std::move(build), options) {}
  // Used by families.
  Provider(provider_detail::ProviderKey key, std::string name, Builder build, ProviderOptions options)
      : key_(std::move(key)), name_(std::move(name)), build_(std::move(build)), options_(options) {}

  ProviderOverride overrideWithValue(T value) const {
    return overrideWith([value = std::move(value)](Ref&) { return value; });
  }
  ProviderOverride overrideWith(Builder build) const {
    return provider_detail::overrideWithPayload(key_, std::move(build));
  }

  const provider_detail::ProviderKey& key() const { return key_; }
  const std::string& name() const { return name_; }

  // Internal, for the container.
  std::shared_ptr<provider_detail::ElementBase> createElement(ProviderContainer& container,
                                                              const ProviderOverride* override) const {
    Builder build = build_;
    if (override) build = provider_detail::overridePayload<Builder>(*override, key_);
    return std::make_shared<Element>(container, key_, name_, options_.autoDispose, std::move(build));
  }
  T readFrom(Element& element) const { return element.readState(); }
  template <class A>
  static Builder bindArg(const FamilyBuilder<A>& build, const A& arg) {
    return [build, arg](Ref& ref) { return build(ref, arg); };
  }

 private:
  provider_detail::ProviderKey key_;
  std::string name_;
  Builder build_;
  ProviderOptions options_;
};

}  // namespace quorvel
