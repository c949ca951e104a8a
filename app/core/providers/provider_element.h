#pragma once

// The container's entry for one provider: its state, who depends on it, who listens, and the
// clean-up of its current build. Internal to the container; features use Ref and the container.

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/providers/caught_error.h"
#include "core/providers/provider_key.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class ProviderContainer;
class ProviderSubscription;

namespace provider_detail {

class ElementBase;

// What one build of a provider registered: dispose actions, listen subscriptions, keep-alive
// links. A Ref points here; once the build is over (rebuilt or disposed) the Ref is unmounted.
struct RefState {
  std::weak_ptr<ElementBase> element;
  bool mounted = true;
  std::vector<std::function<void()>> onDispose;
  std::vector<std::unique_ptr<ProviderSubscription>> subscriptions;
  int openKeepAliveLinks = 0;
};

template <class S>
bool sameState(const S& a, const S& b) {
  if constexpr (std::equality_comparable<S>) {
    return a == b;
  } else {
    return false;
  }
}

class ElementBase : public std::enable_shared_from_this<ElementBase> {
 public:
  ElementBase(ProviderContainer& container, ProviderKey key, std::string name, bool autoDispose);
  virtual ~ElementBase();
  ElementBase(const ElementBase&) = delete;
  ElementBase& operator=(const ElementBase&) = delete;

  const ProviderKey& key() const { return key_; }
  const std::string& name() const { return name_; }
  bool autoDispose() const { return autoDispose_; }
  bool isDisposed() const { return container_ == nullptr; }
  ProviderContainer& container() const;
  bool isBuilding() const { return building_; }
  bool needsBuild() const { return !built_ || rebuildPending_; }
  // More than every provider it watches, so watchers rebuild after what they watch.
  int depth() const { return depth_; }

  // Builds the provider when it has never been built or a rebuild is pending. What it watches
  // is brought up to date first, so it builds once, with consistent inputs.
  void ensureBuilt();
  // Something it watches changed (refresh false) or it was invalidated (refresh true). Everything
  // downstream is marked to check its inputs before it is next used.
  void markNeedsRebuild(bool refresh);
  // Listeners, watching providers or open keep-alive links keep an auto-dispose entry alive.
  bool isInUse() const;
  // Listened to or watched: rebuilt as soon as it is marked, not only when read again.
  bool isActive() const { return listenerCount() > 0 || !dependents_.empty(); }

  void addDependency(ElementBase& dependency);
  void dispose();

  virtual int listenerCount() const = 0;
  virtual void removeListener(std::uint64_t id) = 0;

 protected:
  virtual void performBuild(bool refresh) = 0;
  // Stops what the last build started (stream subscriptions, pending futures).
  virtual void stopCurrentBuild() {}
  // The entry was disposed for good.
  virtual void disposed() {}
  // The state changed: whoever watches this entry is marked for a rebuild (not yet run).
  void markDependents();
  // Runs the rebuilds that are due (after the listeners of a change have heard of it).
  void flushRebuilds();
  // A build has ended (the entry is no longer marked building): tell who listens and watches.
  virtual void buildFinished() {}
  // A listener left: an unused auto-dispose entry goes soon.
  void listenerRemoved();
  std::shared_ptr<RefState> refState() const { return refState_; }
  std::uint64_t generation() const { return generation_; }
  // Text used as the stack of errors caught in this provider.
  std::string stackText() const { return "provider " + name_; }

 private:
  friend class quorvel::ProviderContainer;
  void build();
  void tearDownBuild();
  void detachDependencies();
  void markInputsStale();
  void raiseDependentsAbove(int depth);

  ProviderContainer* container_;
  ProviderKey key_;
  std::string name_;
  bool autoDispose_;
  bool built_ = false;
  bool building_ = false;
  bool rebuildPending_ = false;
  bool refreshPending_ = false;
  bool checkPending_ = false;  // something upstream may have changed
  int depth_ = 0;
  std::uint64_t generation_ = 0;
  std::shared_ptr<RefState> refState_;
  std::set<ElementBase*> dependencies_;
  std::set<ElementBase*> dependents_;
};

// An entry whose state is an S: listeners get (previous or null, next); a builder that threw
// leaves the entry failed, and synchronous reads then throw ProviderException.
template <class S>
class StateElement : public ElementBase {
 public:
  using ElementBase::ElementBase;
  using Listener = std::function<void(const S* previous, const S& next)>;
  using ErrorListener = std::function<void(const CaughtError&)>;

  std::uint64_t addListener(Listener listener, ErrorListener onError) {
    const auto id = nextListenerId_++;
    listeners_.emplace(id, Entry{std::move(listener), std::move(onError)});
    return id;
  }
  void removeListener(std::uint64_t id) override {
    if (listeners_.erase(id) > 0) listenerRemoved();
  }
  int listenerCount() const override { return int(listeners_.size()); }

  // The current state, built first when needed; throws ProviderException when the build failed.
  const S& readState() {
    ensureBuilt();
    if (failure_) throw ProviderException(failure_->error, failure_->message());
    if (!state_) throw StateError("Provider " + name() + " was read while it builds.");
    return *state_;
  }
  const std::optional<S>& currentState() const { return state_; }
  const std::optional<CaughtError>& failure() const { return failure_; }

  // Sets the state outside a build (stream events, finished futures, notifiers).
  void commit(S next) {
    if (isDisposed()) return;
    std::optional<S> previous = std::move(state_);
    const bool wasFailed = failure_.has_value();
    state_ = std::move(next);
    failure_.reset();
    if (isBuilding()) return;  // the build reports the change when it ends
    if (previous && !wasFailed && sameState(*previous, *state_)) return;
    announce(std::move(previous));
  }

  // Calls one listener with the current outcome (for fireImmediately).
  void fireCurrent(std::uint64_t id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    if (failure_) {
      if (it->second.onError) it->second.onError(*failure_);
    } else if (state_) {
      auto listener = it->second.listener;
      listener(nullptr, *state_);
    }
  }

 protected:
  void setBuilt(S value) {
    state_ = std::move(value);
    failure_.reset();
  }
  void setFailed(CaughtError error) { failure_ = std::move(error); }

  void performBuild(bool refresh) final {
    std::optional<S> before = state_;
    const bool wasFailed = failure_.has_value();
    const bool firstBuild = !before && !wasFailed;
    notice_.reset();
    buildState(refresh);
    if (firstBuild) return;
    const bool changed = failure_ || wasFailed || !before || !state_ || !sameState(*before, *state_);
    if (!changed) return;
    notice_ = Notice{wasFailed ? std::nullopt : std::move(before)};
  }
  void buildFinished() final {
    if (!notice_) return;
    Notice notice = std::move(*notice_);
    notice_.reset();
    announce(std::move(notice.previous));
  }
  // Computes the state for a (re)build: setBuilt, setFailed or commit.
  virtual void buildState(bool refresh) = 0;

 private:
  struct Entry {
    Listener listener;
    ErrorListener onError;
  };
  // A change found by a build, told once the build has ended.
  struct Notice {
    std::optional<S> previous;
  };

  // Watchers are marked first, so a listener that reads one gets it rebuilt from the new state;
  // then the listeners hear; then the watchers that are in use rebuild. A listener may dispose
  // this entry or the whole container: the entry stays alive until the end of the call.
  void announce(std::optional<S> previous) {
    auto self = this->shared_from_this();
    markDependents();
    notifyListeners(previous ? &*previous : nullptr);
    flushRebuilds();
  }

  void notifyListeners(const S* previous) {
    // Listeners may close themselves or others, or change this state; each is checked again.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : listeners_) ids.push_back(id);
    for (auto id : ids) {
      if (isDisposed()) return;
      auto it = listeners_.find(id);
      if (it == listeners_.end()) continue;
      if (failure_) {
        if (auto onError = it->second.onError) onError(*failure_);
      } else if (state_) {
        auto listener = it->second.listener;
        const S next = *state_;
        listener(previous, next);
      }
    }
  }

  std::optional<S> state_;
  std::optional<CaughtError> failure_;
  std::optional<Notice> notice_;
  std::map<std::uint64_t, Entry> listeners_;
  std::uint64_t nextListenerId_ = 1;
};

}  // namespace provider_detail
}  // namespace quorvel
