/*
 * Holds the online switch and tells watchers when it flips, and resumes awaiting coroutines
 * through the Qt event loop.
 */
#include "core/data/firestore/network_link.h"

#include "core/errors/error_types.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quorvel::cloud {

void NetworkLink::setOnline(bool online) {
  if (online_ == online) return;
  online_ = online;
  // Watchers may add or remove watchers while being called, so the loop walks a copy; the lookup
  // in the live map skips those removed meanwhile.
  const auto watchers = watchers_;
  for (const auto& [id, watcher] : watchers)
    if (watchers_.count(id)) watcher(online);
}

int NetworkLink::watch(std::function<void(bool)> watcher) {
  // Ids start at 1 and are not reused after unwatch(), so an old id cannot remove a newer watcher.
  watchers_.emplace(++nextWatcher_, std::move(watcher));
  return nextWatcher_;
}

void NetworkLink::unwatch(int id) { watchers_.erase(id); }

bool NetworkLink::takeLostCommitAnswer() {
  if (lostCommitAnswers_ == 0) return false;
  --lostCommitAnswers_;
  return true;
}

void NetworkLink::requireOnline() const {
  if (!online_) throw CloudException("unavailable", "The service is currently unavailable: this device is offline.");
}

// The queued connection is what delays the resume: a direct call would run the coroutine inside
// its own suspension.
void NetworkHop::await_suspend(std::coroutine_handle<> handle) const {
  // The application object outlives every coroutine of the app, so the resume always runs.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

}  // namespace quorvel::cloud
