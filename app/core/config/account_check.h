#pragma once

#include "core/config/startup_report.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace quorvel {

inline constexpr std::chrono::seconds accountCheckTimeout{5};

// Re-checks an account still signed in from an earlier run. Reloads the user, waiting at most
// 5 seconds (Clock::current()); "user-not-found" and "user-disabled" sign out. Other sign-in
// errors and the time-out leave the user signed in; any other error is reported, not fatal,
// as "start-up account check". Never fails.
QCoro::Task<> checkAccountStillExists(std::function<QCoro::Task<>()> reloadUser,
                                      std::function<QCoro::Task<>()> signOut, StartupReport report);

}  // namespace quorvel
