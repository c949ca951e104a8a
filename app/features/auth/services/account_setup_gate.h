#pragma once

// The state of account set-ups, parts of the ProcessState (they outlive the container's rebuild):
// the count of registrations and joinings in flight, which the router asks before redirecting,
// and the flag of the one menu-import offer after a registration.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel {

class AccountSetupGate : public QObject {
  Q_OBJECT
 public:
  AccountSetupGate() = default;

  int count() const { return count_; }

  // Raises the count (and tells), runs the work, lowers the count (and tells) whatever the
  // outcome; gives the work's result or passes its error on.
  template <class T>
  QCoro::Task<T> hold(std::function<QCoro::Task<T>()> work);

  // While a set-up runs, "/register" and "/join" are left where they are.
  bool holds(const QString& path) const;

 Q_SIGNALS:
  void changed();

 private:
  void raise();
  void lower();

  int count_ = 0;
};

template <class T>
QCoro::Task<T> AccountSetupGate::hold(std::function<QCoro::Task<T>()> work) {
  AccountSetupGate& gate = *this;
  gate.raise();
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    try {
      auto running = work();
      co_await std::move(running);
    } catch (...) {
      failure = std::current_exception();
    }
    gate.lower();
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> result;
    try {
      auto running = work();
      result.emplace(co_await std::move(running));
    } catch (...) {
      failure = std::current_exception();
    }
    gate.lower();
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
  }
}

// Set by a registration, cleared by the app shell's one offer, a failed registration and every
// sign-out.
class PostRegistrationMenuPrompt {
 public:
  bool isSet() const { return set_; }
  void set() { set_ = true; }
  void clear() { set_ = false; }

 private:
  bool set_ = false;
};

}  // namespace quorvel
