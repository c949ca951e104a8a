#pragma once

// One device's connection to the cloud: the connectivity switch shared by its document client,
// its authentication client and its file storage, and the network's delivery. Every request and
// every answer crosses the event loop once, as it would over a network, so callers never see a
// result before their own code has yielded. Over a real connection the network does that
// itself, and the clients' hops are skipped.

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>

namespace quorvel::cloud {

struct NetworkHop;

class NetworkLink {
 public:
  enum class Delivery {
    simulated,  // an in-process cloud: each hop is a turn of the event loop
    connection  // a real connection, whose answers already come on a later turn
  };
  explicit NetworkLink(Delivery delivery = Delivery::simulated) : delivery_(delivery) {}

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

  // Awaited where a request leaves the device and where its answer arrives.
  NetworkHop hop() const;

 private:
  Delivery delivery_;
  bool online_ = true;
  int lostCommitAnswers_ = 0;
  int nextWatcher_ = 0;
  std::map<int, std::function<void(bool)>> watchers_;
};

// Awaiting this resumes the coroutine on a later turn of the event loop, unless it is a hop the
// network makes itself.
struct NetworkHop {
  bool crossesLoop = true;
  bool await_ready() const noexcept { return !crossesLoop; }
  void await_suspend(std::coroutine_handle<> handle) const;
  void await_resume() const noexcept {}
};

inline NetworkHop NetworkLink::hop() const { return NetworkHop{delivery_ == Delivery::simulated}; }

}  // namespace quorvel::cloud
