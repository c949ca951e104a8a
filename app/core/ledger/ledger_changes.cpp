/*
 * Delivers notices to listeners through a State that the channel owns and subscriptions reach by
 * weak pointer and id. A subscription may therefore outlive its channel, and cancelling it then
 * does nothing. The owner's callback runs when the listener map stops being empty and when it
 * becomes empty again.
 */
#include "core/ledger/ledger_changes.h"

#include <map>
#include <utility>
#include <vector>

namespace quorvel {

struct LedgerChangeSubscription::State {
  struct Entry {
    LedgerChanges::Listener onNotice;
    LedgerChanges::EndListener onEnd;
  };
  std::map<int, Entry> listeners;  // by id, so delivery keeps subscription order
  int nextId = 1;
  bool closed = false;
  std::function<void(bool)> onListeningChanged;

  void remove(int id) {
    // Reports only when an entry was really removed, so a repeated cancel, or id 0, which is never
    // handed out, stays silent.
    if (listeners.erase(id) && listeners.empty() && onListeningChanged) onListeningChanged(false);
  }
};

LedgerChangeSubscription::LedgerChangeSubscription(LedgerChangeSubscription&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

LedgerChangeSubscription& LedgerChangeSubscription::operator=(LedgerChangeSubscription&& other) noexcept {
  if (this != &other) {
    // The old listener must go first; once the id is overwritten, this object could no longer
    // remove it.
    cancel();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void LedgerChangeSubscription::cancel() {
  if (const auto state = state_.lock()) state->remove(id_);
  state_.reset();
  id_ = 0;
}

bool LedgerChangeSubscription::isActive() const {
  const auto state = state_.lock();
  return state && state->listeners.count(id_) > 0;
}

LedgerChanges::LedgerChanges(std::function<void(bool)> onListeningChanged)
    : state_(std::make_shared<LedgerChangeSubscription::State>()) {
  state_->onListeningChanged = std::move(onListeningChanged);
}

LedgerChanges::~LedgerChanges() { close(); }

LedgerChangeSubscription LedgerChanges::listen(Listener onNotice, EndListener onEnd) {
  if (state_->closed) {
    if (onEnd) onEnd();
    return {};
  }
  const int id = state_->nextId++;
  const bool first = state_->listeners.empty();
  state_->listeners.emplace(id, LedgerChangeSubscription::State::Entry{std::move(onNotice), std::move(onEnd)});
  if (first && state_->onListeningChanged) state_->onListeningChanged(true);
  return LedgerChangeSubscription(state_, id);
}

void LedgerChanges::send(const std::string& notice) {
  if (state_->closed) return;
  // A listener may cancel itself or others while being told; only those still listening hear it.
  const auto state = state_;
  // The ids are a snapshot: a listener added during delivery first hears the next notice, and a
  // close midway leaves none to be found.
  std::vector<int> ids;
  for (const auto& [id, entry] : state->listeners) ids.push_back(id);
  for (const int id : ids) {
    const auto it = state->listeners.find(id);
    if (it == state->listeners.end()) continue;
    // Copied because a listener that cancels itself erases its entry, which would destroy the
    // function while it runs.
    const auto onNotice = it->second.onNotice;
    if (onNotice) onNotice(notice);
  }
}

void LedgerChanges::close() {
  if (state_->closed) return;
  // Set before any callback, so a listen made from one is ended at once and a second close
  // returns.
  state_->closed = true;
  // The entries move to a local map, so a cancel made inside an onEnd cannot disturb the loop
  // below.
  auto listeners = std::move(state_->listeners);
  state_->listeners.clear();
  const auto onListeningChanged = std::move(state_->onListeningChanged);
  state_->onListeningChanged = nullptr;
  if (!listeners.empty() && onListeningChanged) onListeningChanged(false);
  for (auto& [id, entry] : listeners)
    if (entry.onEnd) entry.onEnd();
}

bool LedgerChanges::isClosed() const { return state_->closed; }

int LedgerChanges::listenerCount() const { return int(state_->listeners.size()); }

}  // namespace quorvel
