/*
 * Keeps a graph of lazily built entries, where each knows what it watches and what watches it, and
 * brings it up to date in depth order. A change marks direct watchers for a rebuild and those
 * further downstream for a check. flushRebuilds then builds the marked entries that are in active
 * use, while the others wait until ensureBuilt is called by a read. Every build has its own
 * RefState, which is unmounted when the next build or disposal tears it down. Callbacks may
 * dispose entries or the container midway, so owning or weak pointers are held across them.
 */
#include "core/providers/provider_container.h"

#include "core/errors/exceptions.h"

#include <QMetaObject>

#include <algorithm>

namespace quorvel {

namespace provider_detail {

ElementBase::ElementBase(ProviderContainer& container, ProviderKey key, std::string name, bool autoDispose)
    : container_(&container), key_(std::move(key)), name_(std::move(name)), autoDispose_(autoDispose) {}

ElementBase::~ElementBase() = default;

ProviderContainer& ElementBase::container() const {
  if (!container_) throw StateError("Provider " + name_ + " was used after it was disposed.");
  return *container_;
}

void ElementBase::ensureBuilt() {
  if (isDisposed()) throw StateError("Provider " + name_ + " was used after it was disposed.");
  // Reached when a builder reads its own provider, directly or through others; without it the
  // builds would recurse.
  if (building_) throw StateError("Provider " + name_ + " depends on itself.");
  if (!built_) {
    build();
    return;
  }
  if (!rebuildPending_ && !checkPending_) return;
  auto self = shared_from_this();  // bringing the inputs up to date may dispose things
  if (checkPending_) {
    // Something upstream changed: what this watches rebuilds first (shallowest first), and
    // marks this entry when its own value changed. Unchanged inputs leave it as it is.
    checkPending_ = false;
    std::vector<ElementBase*> inputs(dependencies_.begin(), dependencies_.end());
    std::sort(inputs.begin(), inputs.end(), [](auto* a, auto* b) { return a->depth_ < b->depth_; });
    // Building one input may dispose another, so the raw pointers are used for sorting only and
    // each input is locked again at its turn.
    std::vector<std::weak_ptr<ElementBase>> weakInputs;
    for (auto* input : inputs) weakInputs.push_back(input->weak_from_this());
    for (const auto& weak : weakInputs) {
      auto input = weak.lock();
      if (!input || input->isDisposed() || input->building_ || !dependencies_.contains(input.get())) continue;
      input->ensureBuilt();
      if (isDisposed()) return;
    }
  }
  // Example: A changes, B watches A and C watches B. Reading C builds B here first; if B's value
  // differs, B marks C and this line builds it, else C keeps its state. The flag may also be clear
  // because a flush during B's build has already rebuilt C.
  if (rebuildPending_ && !building_) build();
}

void ElementBase::markNeedsRebuild(bool refresh) {
  // An entry never built has nothing outdated: its first build reads the current inputs.
  if (isDisposed() || !built_) return;
  // Merged marks count as a refresh only if all of them were: an invalidation followed by a
  // changed input gives false, and so does the reverse order.
  refreshPending_ = rebuildPending_ ? (refreshPending_ && refresh) : refresh;
  rebuildPending_ = true;
  container_->scheduleRebuild(*this);
  markInputsStale();
}

void ElementBase::markInputsStale() {
  // Marks everything downstream; an entry already marked has had its own watchers marked.
  std::vector<ElementBase*> todo(dependents_.begin(), dependents_.end());
  while (!todo.empty()) {
    auto* dependent = todo.back();
    todo.pop_back();
    if (dependent->checkPending_) continue;
    dependent->checkPending_ = true;
    todo.insert(todo.end(), dependent->dependents_.begin(), dependent->dependents_.end());
  }
}

bool ElementBase::isInUse() const {
  return listenerCount() > 0 || !dependents_.empty() || (refState_ && refState_->openKeepAliveLinks > 0);
}

void ElementBase::addDependency(ElementBase& dependency) {
  if (&dependency == this || dependency.building_) {
    throw StateError("Provider " + name_ + " depends on itself through " + dependency.name_ + ".");
  }
  dependencies_.insert(&dependency);
  // Linked before the build below, so the dependency already counts as in use while it builds.
  dependency.dependents_.insert(this);
  dependency.ensureBuilt();
  // Watching entries at depths 0 and 2 gives 1 and then 3.
  depth_ = std::max(depth_, dependency.depth_ + 1);
}

void ElementBase::raiseDependentsAbove(int depth) {
  // Depth is known only after a build; watchers built earlier are raised with it, so a rebuild
  // never runs before something it watches.
  std::vector<std::pair<ElementBase*, int>> todo;
  for (auto* dependent : dependents_) todo.emplace_back(dependent, depth);
  while (!todo.empty()) {
    auto [dependent, above] = todo.back();
    todo.pop_back();
    // A watcher already deep enough ends the walk on its path. Example: an entry now at 2 lifts
    // its watcher from 1 to 3, and that one's watcher from 2 to 4.
    if (dependent->depth_ > above) continue;
    dependent->depth_ = above + 1;
    for (auto* next : dependent->dependents_) todo.emplace_back(next, dependent->depth_);
  }
}

void ElementBase::build() {
  auto self = shared_from_this();  // a build may dispose things that point here
  // Read before the flags are cleared below, or every rebuild would look like an ordinary one.
  const bool refresh = rebuildPending_ && refreshPending_;
  if (built_) tearDownBuild();
  rebuildPending_ = false;
  refreshPending_ = false;
  checkPending_ = false;
  // Set before the builder runs, so a mark arriving during the build is kept for another rebuild
  // instead of being ignored by markNeedsRebuild.
  built_ = true;
  depth_ = 0;
  refState_ = std::make_shared<RefState>();
  refState_->element = weak_from_this();
  building_ = true;
  try {
    performBuild(refresh);
  } catch (...) {
    building_ = false;
    throw;
  }
  building_ = false;
  if (isDisposed()) return;
  raiseDependentsAbove(depth_);
  // Listeners hear of a change only now: one that reads a watcher of this entry gets it rebuilt
  // rather than refused as a provider that depends on itself.
  buildFinished();
}

void ElementBase::tearDownBuild() {
  ++generation_;
  stopCurrentBuild();
  // The state is unmounted and its lists moved out before any action runs, so an action that uses
  // its old Ref gets a StateError and cannot change the list being walked. Sources are detached
  // last and still count as in use meanwhile.
  if (auto state = std::move(refState_)) {
    state->mounted = false;
    state->openKeepAliveLinks = 0;
    auto actions = std::move(state->onDispose);
    auto subscriptions = std::move(state->subscriptions);
    for (auto& action : actions) action();
    subscriptions.clear();
  }
  detachDependencies();
}

void ElementBase::detachDependencies() {
  auto dependencies = std::move(dependencies_);
  dependencies_.clear();
  for (auto* dependency : dependencies) {
    dependency->dependents_.erase(this);
    // Only scheduled: a rebuild usually watches the same sources again, and disposing them here
    // would lose their state.
    if (container_ && !dependency->isInUse()) container_->scheduleDisposeCheck(*dependency);
  }
}

void ElementBase::markDependents() {
  if (isDisposed()) return;
  auto dependents = dependents_;
  for (auto* dependent : dependents) dependent->markNeedsRebuild(false);
}

void ElementBase::flushRebuilds() {
  if (!isDisposed()) container_->flushRebuilds();
}

void ElementBase::listenerRemoved() {
  if (container_ && !isInUse()) container_->scheduleDisposeCheck(*this);
}

void ElementBase::dispose() {
  if (isDisposed()) return;
  auto self = shared_from_this();
  if (built_) tearDownBuild();
  // Those watching this entry lose it; they read it anew when they rebuild.
  auto dependents = std::move(dependents_);
  dependents_.clear();
  // These sets hold raw pointers, so one left behind would dangle once this entry is freed.
  for (auto* dependent : dependents) dependent->dependencies_.erase(this);
  // Cleared after the teardown, because detachDependencies needs the container to schedule checks
  // for the released sources.
  container_ = nullptr;
  disposed();
}

}  // namespace provider_detail

// ---- KeepAliveLink ----

struct KeepAliveLink::Link {
  std::weak_ptr<provider_detail::RefState> state;
  bool open = true;
};

void KeepAliveLink::close() {
  if (!link_ || !link_->open) return;
  link_->open = false;
  auto state = link_->state.lock();
  // Teardown has already zeroed the count of an ended build, so a late close must not lower it.
  if (!state || !state->mounted) return;
  --state->openKeepAliveLinks;
  if (auto element = state->element.lock(); element && !element->isDisposed() && !element->isInUse()) {
    element->container().scheduleDisposeCheck(*element);
  }
}

bool KeepAliveLink::isOpen() const {
  if (!link_ || !link_->open) return false;
  auto state = link_->state.lock();
  return state && state->mounted;
}

// ---- Ref ----

provider_detail::ElementBase& Ref::element() const {
  auto element = state_->element.lock();
  if (!state_->mounted || !element || element->isDisposed()) {
    throw StateError("A provider's Ref was used after the provider was rebuilt or disposed.");
  }
  return *element;
}

void Ref::invalidateSelf() const {
  auto& self = element();
  // During the provider's own build this only leaves a mark: the flush passes over building
  // entries, and a later flush or read does the rebuild.
  self.markNeedsRebuild(true);
  self.container().flushRebuilds();
}

void Ref::onDispose(std::function<void()> action) const {
  // Called for its check alone: an action added to an ended build would never run.
  element();
  state_->onDispose.push_back(std::move(action));
}

KeepAliveLink Ref::keepAlive() const {
  element();
  ++state_->openKeepAliveLinks;
  auto link = std::make_shared<KeepAliveLink::Link>();
  link->state = state_;
  return KeepAliveLink(std::move(link));
}

bool Ref::mounted() const {
  auto element = state_->element.lock();
  return state_->mounted && element && !element->isDisposed();
}

ProviderContainer& Ref::container() const { return element().container(); }

std::string Ref::providerName() const {
  auto element = state_->element.lock();
  return element ? element->name() : std::string();
}

// ---- ProviderSubscription ----

void ProviderSubscription::close() {
  const auto id = std::exchange(id_, 0);
  auto element = element_.lock();
  element_.reset();
  if (id != 0 && element && !element->isDisposed()) element->removeListener(id);
}

// ---- ProviderContainer ----

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides) : overrides_(std::move(overrides)) {}

ProviderContainer::~ProviderContainer() {
  dispose();
  // An action destroying the container ends the run that dispose() started: the rest run here.
  runDisposeActions();
}

void DisposeSubscription::close() {
  const auto id = std::exchange(id_, 0);
  // The weak token expires with the container, so the raw pointer is followed only while it is
  // valid. Erasing an id whose action already ran does nothing.
  if (id != 0 && !alive_.expired()) container_->disposeActions_.erase(id);
  container_ = nullptr;
  alive_.reset();
}

DisposeSubscription ProviderContainer::onDisposed(std::function<void()> action) {
  requireNotDisposed();
  // Ids start at 1, since 0 means closed, and they grow, so the map runs actions in the order they
  // were added.
  const auto id = ++lastDisposeAction_;
  disposeActions_.emplace(id, std::move(action));
  return DisposeSubscription(this, alive_, id);
}

void ProviderContainer::runDisposeActions() {
  // Each is taken out before it runs: an action may close others, dispose again or destroy this.
  const std::weak_ptr<const bool> alive = alive_;
  while (!alive.expired() && !disposeActions_.empty()) {
    auto action = std::move(disposeActions_.begin()->second);
    disposeActions_.erase(disposeActions_.begin());
    if (action) action();
  }
}

void ProviderContainer::requireNotDisposed() const {
  if (disposed_) throw StateError("The provider container was used after it was disposed.");
}

// An exact override beats a family-wide one wherever it stands. Among family-wide ones the last
// wins, among exact ones the first.
const ProviderOverride* ProviderContainer::findOverride(const provider_detail::ProviderKey& key) const {
  const ProviderOverride* familyWide = nullptr;
  for (const auto& candidate : overrides_) {
    if (candidate.key.definition.get() != key.definition.get()) continue;
    if (candidate.wholeFamily) {
      familyWide = &candidate;
    } else if (candidate.key == key) {
      return &candidate;
    }
  }
  return familyWide;
}

provider_detail::ElementBase* ProviderContainer::findElement(const provider_detail::ProviderKey& key) const {
  auto it = elements_.find(key);
  return it == elements_.end() ? nullptr : it->second.get();
}

void ProviderContainer::scheduleRebuild(provider_detail::ElementBase& element) { pendingRebuilds_.insert(&element); }

void ProviderContainer::flushRebuilds() {
  // A nested call returns at once; the outer loop rescans the set each round and picks up the new
  // marks.
  if (flushing_ || disposed_) return;
  flushing_ = true;
  // A rebuild's listener may destroy this container; then nothing here is touched again.
  const std::weak_ptr<const bool> alive = alive_;
  // Shallowest first, so an entry that watches several changed ones rebuilds once, after them.
  // Entries nobody listens to or watches wait until they are read.
  try {
    while (true) {
      provider_detail::ElementBase* next = nullptr;
      // Example: B at depth 1 watches A, and C at depth 2 watches both. When A changes, B builds
      // first and C then builds once.
      for (auto it = pendingRebuilds_.begin(); it != pendingRebuilds_.end();) {
        auto* element = *it;
        if (element->isDisposed() || !element->needsBuild()) {
          it = pendingRebuilds_.erase(it);
          continue;
        }
        if (element->isActive() && !element->isBuilding() && (!next || element->depth() < next->depth())) next = element;
        ++it;
      }
      if (!next) break;
      // Taken out before building, so a mark made during the build can put it back.
      pendingRebuilds_.erase(next);
      next->ensureBuilt();
      if (alive.expired()) return;
    }
  } catch (...) {
    // Left set, the flag would turn every later flush into a no-op.
    if (!alive.expired()) flushing_ = false;
    throw;
  }
  flushing_ = false;
}

void ProviderContainer::scheduleDisposeCheck(provider_detail::ElementBase& element) {
  if (disposed_ || !element.autoDispose()) return;
  // Stored by key, since the entry may be gone or replaced when the check runs.
  disposeCandidates_.insert(element.key());
  if (disposeCheckPosted_) return;
  disposeCheckPosted_ = true;
  // Queued, so an entry that is read and then listened to before control returns to the event loop
  // survives.
  QMetaObject::invokeMethod(
      &eventContext_,
      [this] {
        disposeCheckPosted_ = false;
        disposeUnused();
      },
      Qt::QueuedConnection);
}

void ProviderContainer::disposeUnused() {
  // Removing a watcher can add its sources to the set, so a whole unused chain goes in one call.
  while (!disposeCandidates_.empty() && !disposed_) {
    auto key = *disposeCandidates_.begin();
    disposeCandidates_.erase(disposeCandidates_.begin());
    auto it = elements_.find(key);
    if (it == elements_.end()) continue;
    auto element = it->second;
    // Tested again because the entry may have gained a user since it was scheduled.
    if (!element->autoDispose() || element->isInUse() || element->isBuilding()) continue;
    removeElement(*element);
  }
}

void ProviderContainer::removeElement(provider_detail::ElementBase& element) {
  auto keep = element.shared_from_this();
  pendingRebuilds_.erase(&element);
  // Erased before disposal, so a dispose action that reads this provider gets a new entry, not the
  // dying one.
  elements_.erase(element.key());
  element.dispose();
}

void ProviderContainer::dispose() {
  if (disposed_) return;
  // Watchers go before what they watch, so their dispose actions still see their sources.
  while (!elements_.empty()) {
    auto deepest = std::max_element(elements_.begin(), elements_.end(), [](const auto& a, const auto& b) {
      return a.second->depth() < b.second->depth();
    });
    removeElement(*deepest->second);
  }
  // Set after the loop, so dispose actions can still read providers; entries they create are
  // removed by later rounds.
  disposed_ = true;
  pendingRebuilds_.clear();
  disposeCandidates_.clear();
  runDisposeActions();
}

}  // namespace quorvel
