#pragma once

// Fake account services for the sign-in pages' view models: each call is recorded, may fail
// with a chosen error, and may wait until the test lets it finish.

#include "features/auth/presentation/account_actions.h"
#include "shared/widgets/app_notify.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCoroTimer>

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::testing {

// Runs the event loop for a little real time: held calls poll every millisecond.
inline void settleScreens(int millis = 30) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < millis) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct FakeAccounts {
  std::vector<std::string> calls;
  std::exception_ptr failure;        // the next calls fail with it
  bool confirmed = false;            // confirmIfVerified's answer
  std::shared_ptr<bool> hold;        // when set, calls wait until release()
  std::vector<OwnerRegistration> registrations;

  void holdCalls() {
    hold = std::make_shared<bool>(false);
  }
  void release() {
    if (hold) *hold = true;
  }

  static QCoro::Task<void> step(std::shared_ptr<bool> hold, std::exception_ptr failure) {
    while (hold && !*hold) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (failure) std::rethrow_exception(failure);
  }
  static QCoro::Task<bool> answer(std::shared_ptr<bool> hold, std::exception_ptr failure, bool value) {
    co_await step(std::move(hold), std::move(failure));
    co_return value;
  }

  AccountActions actions() {
    AccountActions a;
    a.signIn = [this](std::string email, std::string password) {
      calls.push_back("signIn:" + email + "|" + password);
      return step(hold, failure);
    };
    a.sendPasswordReset = [this](std::string email) {
      calls.push_back("reset:" + email);
      return step(hold, failure);
    };
    a.registerOwner = [this](OwnerRegistration registration) {
      calls.push_back("register:" + registration.email);
      registrations.push_back(std::move(registration));
      return step(hold, failure);
    };
    a.finishRegistration = [this](std::string businessId) {
      calls.push_back("finish:" + businessId);
      return step(hold, failure);
    };
    a.sendVerification = [this] {
      calls.push_back("sendVerification");
      return step(hold, failure);
    };
    a.confirmIfVerified = [this] {
      calls.push_back("confirm");
      return answer(hold, failure, confirmed);
    };
    a.acceptTerms = [this](bool owner) {
      calls.push_back(owner ? "accept:owner" : "accept:staff");
      return step(hold, failure);
    };
    return a;
  }
};

struct RecordedToasts {
  std::vector<std::pair<NotifyKind::Value, QString>> shown;
  std::function<void(NotifyKind::Value, const QString&)> sink() {
    return [this](NotifyKind::Value kind, const QString& text) { shown.emplace_back(kind, text); };
  }
  QStringList texts() const {
    QStringList list;
    for (const auto& [kind, text] : shown) list << text;
    return list;
  }
};

}  // namespace quorvel::testing
