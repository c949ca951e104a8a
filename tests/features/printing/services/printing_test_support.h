#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <exception>
#include <functional>
#include <memory>

namespace quorvel::testing {

// A task followed to its end while the test drives the event loop and the clock itself.
struct Followed {
  bool done = false;
  std::exception_ptr error;
};

inline QCoro::Task<void> followTask(QCoro::Task<void> task, std::shared_ptr<Followed> outcome) {
  try {
    co_await std::move(task);
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
}

// Turns the event loop until `until` holds or `ms` of real time pass.
inline void spinUntil(const std::function<bool()>& until, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!until() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

template <class E>
const E* errorAs(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const E& e) {
    return &e;
  } catch (...) {
  }
  return nullptr;
}

}  // namespace quorvel::testing
