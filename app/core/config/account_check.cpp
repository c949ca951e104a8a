/*
 * Races a reload of the user against a timer: both settle one shared Completer, and whichever
 * comes first ends the wait. The outcome is then sorted: a plain value ends the check, a gone
 * account leads to sign-out, another auth error is swallowed, and anything else goes to the
 * report.
 */
#include "core/config/account_check.h"

#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "core/providers/completer.h"

namespace quorvel {
namespace {

constexpr const char* context = "start-up account check";

// Runs the reload on its own so the time-out can finish the wait first; a late outcome is dropped.
QCoro::Task<> runReload(std::function<QCoro::Task<>()> reloadUser, Completer<bool> outcome) {
  try {
    co_await reloadUser();
    if (!outcome.isCompleted()) outcome.complete(true);
  } catch (...) {
    if (!outcome.isCompleted()) outcome.completeError(CaughtError::current("reload user"));
  }
}

bool meansAccountGone(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const AuthException& auth) {
    return auth.code() == "user-not-found" || auth.code() == "user-disabled";
  } catch (...) {
    return false;
  }
}

bool isAuthError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const AuthException&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

QCoro::Task<> checkAccountStillExists(std::function<QCoro::Task<>()> reloadUser,
                                      std::function<QCoro::Task<>()> signOut, StartupReport report) {
  Completer<bool> outcome;
  auto timeout = Clock::current().startTimer(accountCheckTimeout, [outcome]() mutable {
    if (!outcome.isCompleted()) outcome.complete(false);
  });
  // Not awaited: the task starts at once and its errors travel through the completer, since nobody
  // looks at the task itself.
  runReload(std::move(reloadUser), outcome);

  // Kept outside the handler because C++ forbids co_await inside a catch block, and signing out
  // has to be awaited.
  std::exception_ptr failure;
  try {
    co_await outcome.future();  // false after the time-out: the user stays signed in
  } catch (...) {
    failure = std::current_exception();
  }
  timeout.reset();
  if (!failure) co_return;
  // Tested before isAuthError, which matches these errors too and would return without signing
  // out.
  if (meansAccountGone(failure)) {
    try {
      co_await signOut();
    } catch (...) {
      report(std::current_exception(), "sign out", context, false);
    }
    co_return;
  }
  if (isAuthError(failure)) co_return;
  report(failure, "reload user", context, false);
}

}  // namespace quorvel
