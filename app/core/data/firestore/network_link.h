#pragma once

// One device's connection to the cloud: the connectivity switch shared by its document client,
// its authentication client and its file storage, and the network's delivery. Every request and
// every answer crosses the event loop once, as it would over a network, so callers never see a
// result before their own code has yielded.

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>

namespace quorvel::cloud {

class NetworkLink {
 public:
  bool online() const { return online_; }
  // Changing the switch tells every watcher (the clients re-listen or fall back to cache).
  void setOnline(bool online);
  int watch(std::function<void(bool online)> watcher);
  void unwatch(int id);

  // Test hook: the next `count` writes (commits of batches, transactions, set/update/delete)
  // are applied by the server but their answer is lost: the caller gets "unavailable".
  void loseNextCommitAnswers(int count = 1) { lostCommitAnswers_ += count; }
  bool takeLostCommitAnswer();

  // Throws CloudException("unavailable") while offline.
  void requireOnline() const;

 private:
  bool online_ = true;
  int lostCommitAnswers_ = 0;
  int nextWatcher_ = 0;
  std::map<int, std::function<void(bool)>> watchers_;
};

// Awaiting this resumes the coroutine on a later turn of the event loop.
struct NetworkHop {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const;
  void await_resume() const noexcept {}
};

inline NetworkHop networkHop() { return {}; }

}  // namespace quorvel::cloud
