#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quorvel {

class LedgerChanges;

// A listener's hold on a change channel; cancelling it (or destroying it) stops the notices.
class LedgerChangeSubscription {
 public:
  LedgerChangeSubscription() = default;
  LedgerChangeSubscription(LedgerChangeSubscription&& other) noexcept;
  LedgerChangeSubscription& operator=(LedgerChangeSubscription&& other) noexcept;
  LedgerChangeSubscription(const LedgerChangeSubscription&) = delete;
  LedgerChangeSubscription& operator=(const LedgerChangeSubscription&) = delete;
  ~LedgerChangeSubscription() { cancel(); }

  void cancel();
  bool isActive() const;

 private:
  friend class LedgerChanges;
  struct State;
  LedgerChangeSubscription(std::weak_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
  std::weak_ptr<State> state_;
  int id_ = 0;
};

// The broadcast channel of a sales file's change notices: any number of listeners, each told
// every notice in order. The owner learns when the first listener arrives and the last one
// leaves, so it watches SQLite's update hook only while someone listens.
class LedgerChanges {
 public:
  using Listener = std::function<void(const std::string& notice)>;
  using EndListener = std::function<void()>;

  explicit LedgerChanges(std::function<void(bool listening)> onListeningChanged);
  ~LedgerChanges();
  LedgerChanges(const LedgerChanges&) = delete;
  LedgerChanges& operator=(const LedgerChanges&) = delete;

  // On a closed channel the listener is told of the end at once.
  LedgerChangeSubscription listen(Listener onNotice, EndListener onEnd = {});
  void send(const std::string& notice);
  // Ends the channel: every listener's onEnd runs once and no notice follows.
  void close();
  bool isClosed() const;
  int listenerCount() const;

 private:
  std::shared_ptr<LedgerChangeSubscription::State> state_;
};

}  // namespace quorvel
