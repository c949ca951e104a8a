#pragma once

#include "core/providers/caught_error.h"
#include "core/errors/exceptions.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// A one-shot outcome that coroutines can wait for: complete() or completeError() once, and
// every future() finishes with it. Waiters resume from the event loop, never inside complete(),
// so whoever completes it finishes its own work first.
template <class T>
class Completer {
 public:
  Completer() : state_(std::make_shared<State>()) {}

  void complete(T value) {
    if (state_->completed) throw StateError("The outcome was already given.");
    state_->value = std::move(value);
    finish();
  }
  void completeError(CaughtError error) {
    if (state_->completed) throw StateError("The outcome was already given.");
    state_->error = std::move(error);
    finish();
  }
  bool isCompleted() const { return state_->completed; }

  QCoro::Task<T> future() const { return wait(state_); }

 private:
  struct State {
    bool completed = false;
    std::optional<T> value;
    std::optional<CaughtError> error;
    std::vector<std::coroutine_handle<>> waiters;
  };
  // Holds a plain pointer: the waiting frame owns the state.
  struct Awaiter {
    State* state;
    bool await_ready() const noexcept { return state->completed; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
  };

  static QCoro::Task<T> wait(std::shared_ptr<State> state) {
    Awaiter awaiter{state.get()};
    co_await awaiter;
    if (state->error) state->error->rethrow();
    // A copy for each waiter: QCoro's return_value moves from an lvalue it is given, which would
    // leave the next waiter an emptied value.
    co_return T(*state->value);
  }

  void finish() {
    state_->completed = true;
    auto waiters = std::move(state_->waiters);
    state_->waiters.clear();
    for (auto waiter : waiters) {
      QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace quorvel
