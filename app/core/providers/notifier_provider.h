#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_family.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

namespace provider_detail {
template <class N>
class NotifierElement;
}

// An object holding state that screens watch, with the operations that change it. Subclass it,
// compute the first state in build() (watching other providers through the Ref; build runs again
// when they change, on the same object), and call setState() from operations.
//
//   class Counter : public Notifier<int> {
//    public:
//     int build(Ref&) override { return 0; }
//     void increment() { setState(state() + 1); }
//   };
//   inline const NotifierProvider<Counter> counterProvider{"counterProvider"};
//   container.read(counterProvider.notifier())->increment();
template <class S>
class Notifier {
 public:
  using State = S;
  virtual ~Notifier() = default;
  virtual S build(Ref& ref) = 0;

  // False once the provider is disposed; an operation that awaited something checks it.
  bool mounted() const { return host_ != nullptr; }

 protected:
  Notifier() = default;
  // The current state (after disposal, the last one); throws ProviderException when the last
  // build failed.
  const S& state() const {
    if (!host_ && finalState_) return *finalState_;
    if (!host_) throw StateError("A notifier's state was read after its provider was disposed.");
    if (host_->failure()) throw ProviderException(host_->failure()->error, host_->failure()->message());
    if (!host_->currentState()) throw StateError("A notifier's state was read before its first build ended.");
    return *host_->currentState();
  }
  // Replaces the state and tells watchers when it differs. After disposal it does nothing:
  // the work that finished late has nobody left to tell.
  void setState(S next) {
    if (host_) host_->commit(std::move(next));
  }
  // The Ref of the current build (for reads and invalidations from operations).
  const Ref& ref() const {
    if (!ref_) throw StateError("A notifier's Ref was used before its first build.");
    return *ref_;
  }

 private:
  template <class N>
  friend class provider_detail::NotifierElement;
  provider_detail::StateElement<S>* host_ = nullptr;
  std::optional<Ref> ref_;
  std::optional<S> finalState_;
};

namespace provider_detail {

template <class N>
class NotifierElement final : public StateElement<typename N::State> {
 public:
  using S = typename N::State;
  using Factory = std::function<std::shared_ptr<N>()>;
  NotifierElement(ProviderContainer& container, ProviderKey key, std::string name, bool autoDispose, Factory factory)
      : StateElement<S>(container, std::move(key), std::move(name), autoDispose), factory_(std::move(factory)) {}

  const std::shared_ptr<N>& notifier() {
    this->readState();  // builds, and throws ProviderException when the build failed
    return notifier_;
  }

 protected:
  void buildState(bool) override {
    try {
      if (!notifier_) {
        notifier_ = factory_();
        static_cast<Notifier<S>&>(*notifier_).host_ = this;
      }
      Ref ref(this->refState());
      static_cast<Notifier<S>&>(*notifier_).ref_ = ref;
      this->setBuilt(notifier_->build(ref));
    } catch (...) {
      this->setFailed(CaughtError::currentUnwrapped(this->stackText()));
    }
  }
  void disposed() override {
    if (!notifier_) return;
    auto& notifier = static_cast<Notifier<S>&>(*notifier_);
    notifier.finalState_ = this->currentState();
    notifier.host_ = nullptr;
  }

 private:
  Factory factory_;
  std::shared_ptr<N> notifier_;
};

}  // namespace provider_detail

// Reads a notifier object itself: container.read(provider.notifier()) gives std::shared_ptr<N>,
// which stays valid across awaits (check mounted() after one).
template <class N>
class NotifierHandle {
 public:
  using Element = provider_detail::NotifierElement<N>;
  using State = typename N::State;
  NotifierHandle(provider_detail::ProviderKey key, std::function<std::shared_ptr<provider_detail::ElementBase>(
                                                       ProviderContainer&, const ProviderOverride*)> create)
      : key_(std::move(key)), create_(std::move(create)) {}
  const provider_detail::ProviderKey& key() const { return key_; }
  std::shared_ptr<provider_detail::ElementBase> createElement(ProviderContainer& container,
                                                              const ProviderOverride* override) const {
    return create_(container, override);
  }
  std::shared_ptr<N> readFrom(Element& element) const { return element.notifier(); }

 private:
  provider_detail::ProviderKey key_;
  std::function<std::shared_ptr<provider_detail::ElementBase>(ProviderContainer&, const ProviderOverride*)> create_;
};

// A provider of a notifier: watching it gives the notifier's state, notifier() the object.
template <class N>
class NotifierProvider {
 public:
  using State = typename N::State;
  using Element = provider_detail::NotifierElement<N>;
  using Builder = std::function<std::shared_ptr<N>()>;  // makes the notifier object
  template <class A>
  using FamilyBuilder = std::function<std::shared_ptr<N>(const A&)>;

  explicit NotifierProvider(std::string name, Builder make = [] { return std::make_shared<N>(); },
                            ProviderOptions options = {})
      : NotifierProvider({provider_detail::newDefinition(), nullptr}, std::move(name), std::move(make), options) {}
  // Used by families.
  NotifierProvider(provider_detail::ProviderKey key, std::string name, Builder make, ProviderOptions options)
      : key_(std::move(key)), name_(std::move(name)), make_(std::move(make)), options_(options) {}

  NotifierHandle<N> notifier() const {
    auto self = *this;
    return NotifierHandle<N>(key_, [self](ProviderContainer& container, const ProviderOverride* override) {
      return self.createElement(container, override);
    });
  }

  // Replaces the notifier object (a test double of N, or N set up differently).
  ProviderOverride overrideWith(Builder make) const {
    return provider_detail::overrideWithPayload(key_, std::move(make));
  }

  const provider_detail::ProviderKey& key() const { return key_; }
  const std::string& name() const { return name_; }

  // Internal, for the container.
  std::shared_ptr<provider_detail::ElementBase> createElement(ProviderContainer& container,
                                                              const ProviderOverride* override) const {
    Builder make = make_;
    if (override) make = provider_detail::overridePayload<Builder>(*override, key_);
    return std::make_shared<Element>(container, key_, name_, options_.autoDispose, std::move(make));
  }
  State readFrom(Element& element) const { return element.readState(); }
  template <class A>
  static Builder bindArg(const FamilyBuilder<A>& make, const A& arg) {
    return [make, arg] { return make(arg); };
  }

 private:
  provider_detail::ProviderKey key_;
  std::string name_;
  Builder make_;
  ProviderOptions options_;
};

}  // namespace quorvel
