#pragma once

// What the app shell shows, as one function of the values it watches: the first full-screen gate
// that applies, else the workspace with the body that takes the route's place. Effects it
// decides (a forced Cash Out, a permission turn-away) are returned for the view to run after the
// frame, while it is still there.

#include "core/data/business/auth_user_model.h"
#include "core/data/sales/open_day.h"
#include "core/data/sales/records_notice.h"
#include "core/providers/async_value.h"
#include "features/auth/models/member_model.h"
#include "features/auth/models/member_standing.h"
#include "features/shell/models/neighbour_states.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace quorvel {

enum class ShellGate {
  standing,              // AccountStandingScreen
  terms,                 // TermsUpdateScreen
  loadingRestaurant,     // loading view
  otherRestaurant,       // OtherRestaurantDeviceScreen
  tillCheckFailed,       // loading view with a problem
  tillWaiting,           // loading view
  forcedUpdate,          // ForcedUpdateScreen
  storeHoursLoading,     // loading view
  setStoreHours,         // the owner sets them
  storeHoursRequired,    // everybody else waits
  recordsNotice,         // RecordsNoticeScreen
  workspace,
};

enum class WorkspaceLoadProblem { none, noRestaurant, connection };

// What each loading view's "Try Again" runs.
enum class ShellRetry {
  own,                      // the loading view's own: re-read the user's document and the member
  recheckDevice,            // invalidate the device's restaurant check
  recheckDeviceAndSales,    // that, then reopen the sales files
  reloadSettings,           // invalidate the business settings
  reopenSalesFiles,         // reopen the sales files
};

struct LoadingViewSpec {
  QString message;
  WorkspaceLoadProblem problem = WorkspaceLoadProblem::none;
  std::exception_ptr error;
  QString problemTitle;
  QString stallMessage;
  ShellRetry retry = ShellRetry::own;
};

enum class ShellBody {
  page,                 // the route's own page
  empty,                // a forced leave or a turn-away is on its way
  cashIn,               // CashInScreen
  recordsUnavailable,   // RecordsUnavailableScreen
  openingSalesRecords,  // loading view
};

struct ShellFacts {
  QString path;
  AsyncValue<std::optional<AuthUserModel>> userDoc = AsyncValue<std::optional<AuthUserModel>>::loading();
  std::string businessId;
  AsyncValue<MaybeMember> member = AsyncValue<MaybeMember>::loading();
  std::optional<MemberStanding> standing;
  bool termsRequired = false;
  std::optional<std::string> uid;
  TillAccess till = TillOpen{};
  bool updateRequired = false;
  OpeningHours openingHours = OpeningHoursKnown{};
  bool isOwner = false;
  AsyncValue<RecordsNotice> recordsNotice = AsyncValue<RecordsNotice>::data(RecordsNotice::accepted);
  AsyncValue<std::optional<OpenDay>> openDay = AsyncValue<std::optional<OpenDay>>::data(std::nullopt);
  ShellToday today;
  // The sales repository: its state, and whether it is the training one.
  AsyncValue<bool> salesRepositoryIsTraining = AsyncValue<bool>::data(false);
  AsyncValue<bool> trainingSalesFile = AsyncValue<bool>::data(true);
};

// What the shell remembers between builds.
struct ShellMemory {
  std::optional<QString> lastCashOutPath;
  std::optional<QString> lastTurnedAwayPath;
};

struct ShellTurnAway {
  QString toast;
  QString location;
};

struct ShellDecision {
  ShellGate gate = ShellGate::workspace;
  LoadingViewSpec loading;               // for the loading gates and the sales-records body
  MemberStanding standing = MemberStanding::working;
  QString standingEmail;                 // for the standing screen
  ShellBody body = ShellBody::page;
  std::exception_ptr salesError;         // the body shows it on sales routes, a banner elsewhere
  bool sendToCashOut = false;            // after the frame: leaveForced("/cash-out")
  std::optional<ShellTurnAway> turnAway; // after the frame: toast, then leaveForced
};

inline const QString kOpeningSalesRecordsText = QStringLiteral("Opening sales records...");
inline const QString kSalesStallText =
    QStringLiteral("Sales records are taking longer than usual to open. Try again, or restart the app.");

// Decides the gate and body; updates `memory` (the last paths sent to Cash Out and turned away).
ShellDecision decideShell(const ShellFacts& facts, ShellMemory& memory);

}  // namespace quorvel
