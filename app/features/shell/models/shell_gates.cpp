/*
 * Turns one set of ShellFacts into a ShellDecision. decideShell tries decideGate first, and only
 * when that finds no gate does decideBody choose what stands in the route's place. In decideBody
 * later checks overwrite the body set by earlier ones, so their order is their precedence.
 * ShellMemory is the one thing carried between calls: it keeps a forced move from being asked for
 * again while the path stays the same, so the caller must pass the same object each time.
 */
#include "features/shell/models/shell_gates.h"

#include "core/providers/known.h"
#include "core/routes/sales_routes.h"

namespace quorvel {

namespace {

LoadingViewSpec loadingView(QString message, WorkspaceLoadProblem problem, std::exception_ptr error,
                            QString problemTitle, QString stallMessage, ShellRetry retry) {
  LoadingViewSpec spec;
  spec.message = std::move(message);
  spec.problem = problem;
  spec.error = std::move(error);
  spec.problemTitle = std::move(problemTitle);
  spec.stallMessage = std::move(stallMessage);
  spec.retry = retry;
  return spec;
}

// Same texts as the tillWaiting gate, but the retry only reopens the files: by the time a body is
// chosen the device check has already passed.
LoadingViewSpec salesOpeningView() {
  return loadingView(kOpeningSalesRecordsText, WorkspaceLoadProblem::none, nullptr, {}, kSalesStallText,
                     ShellRetry::reopenSalesFiles);
}

// A sales-records failure or wait: the body on a sales route; the error is kept for the banner.
void salesProblem(ShellDecision& decision, const QString& path, std::exception_ptr error) {
  // A null error means still waiting. Off the sales routes a wait changes nothing, while a failure
  // still fills salesError and leaves the body alone.
  if (error) {
    decision.salesError = error;
    if (isSalesRoute(path)) decision.body = ShellBody::recordsUnavailable;
  } else if (isSalesRoute(path)) {
    decision.body = ShellBody::openingSalesRecords;
    decision.loading = salesOpeningView();
  }
}

// Returns true once a gate is set. The tests run in order of precedence, and later ones rely on
// earlier ones having returned.
bool decideGate(const ShellFacts& facts, ShellDecision& decision) {
  const FactState userDoc = factState(facts.userDoc);
  const FactState member = factState(facts.member);
  // Known is not enough: the document can be known and absent. The state is tested first because
  // value() is read only for known facts.
  const bool hasDocument = userDoc == FactState::known && facts.userDoc.value().has_value();

  // Tested before the loading gate, so a member record that is still loading or has failed can't
  // hide a lost standing.
  if (hasDocument && !facts.businessId.empty() && facts.standing && *facts.standing != MemberStanding::working) {
    decision.gate = ShellGate::standing;
    decision.standing = *facts.standing;
    // The member record's email is preferred; the user document's fills in when the record is
    // unknown, absent or has an empty email.
    const MemberModel* record = member == FactState::known && facts.member.value() ? &*facts.member.value() : nullptr;
    const std::string& email = record && !record->email.empty() ? record->email : facts.userDoc.value()->email;
    decision.standingEmail = QString::fromStdString(email);
    return true;
  }
  if (hasDocument && facts.termsRequired) {
    decision.gate = ShellGate::terms;
    return true;
  }
  // Past this block the document and member reads have succeeded and businessId is filled. If both
  // are known but businessId is empty, no error is found and the view is a plain wait.
  if (userDoc != FactState::known || member != FactState::known || facts.businessId.empty()) {
    decision.gate = ShellGate::loadingRestaurant;
    decision.loading.message = QStringLiteral("Loading your restaurant...");
    decision.loading.retry = ShellRetry::own;
    std::exception_ptr error;
    // When both reads failed, the document's error is the one shown.
    if (userDoc == FactState::failed) {
      error = facts.userDoc.error().error;
    } else if (member == FactState::failed) {
      error = facts.member.error().error;
    }
    if (error) {
      decision.loading.problem = WorkspaceLoadProblem::connection;
      decision.loading.error = error;
    }
    return true;
  }
  if (std::holds_alternative<TillOnAnotherRestaurantsDevice>(facts.till)) {
    decision.gate = ShellGate::otherRestaurant;
    return true;
  }
  if (const auto* failed = std::get_if<TillCheckFailed>(&facts.till)) {
    decision.gate = ShellGate::tillCheckFailed;
    decision.loading = loadingView({}, WorkspaceLoadProblem::connection, failed->error.error,
                                   QStringLiteral("Couldn't check this device's sales records"), {},
                                   ShellRetry::recheckDevice);
    return true;
  }
  if (std::holds_alternative<TillWaiting>(facts.till)) {
    decision.gate = ShellGate::tillWaiting;
    decision.loading = loadingView(kOpeningSalesRecordsText, WorkspaceLoadProblem::none, nullptr, {}, kSalesStallText,
                                   ShellRetry::recheckDeviceAndSales);
    return true;
  }
  if (facts.updateRequired) {
    decision.gate = ShellGate::forcedUpdate;
    return true;
  }
  if (const auto* unknown = std::get_if<OpeningHoursUnknown>(&facts.openingHours)) {
    decision.gate = ShellGate::storeHoursLoading;
    decision.loading = loadingView(QStringLiteral("Loading store hours..."), WorkspaceLoadProblem::none, nullptr,
                                   QStringLiteral("Couldn't load settings"), {}, ShellRetry::reloadSettings);
    // The problem title is already set above, but the view stays a plain wait until an error turns
    // the problem into a connection one.
    if (unknown->error) {
      decision.loading.problem = WorkspaceLoadProblem::connection;
      decision.loading.error = unknown->error->error;
    }
    return true;
  }
  if (std::holds_alternative<OpeningHoursMissing>(facts.openingHours)) {
    decision.gate = facts.isOwner ? ShellGate::setStoreHours : ShellGate::storeHoursRequired;
    return true;
  }
  // A notice that is loading or failed does not gate; decideBody handles it per route. With
  // owedByOwner the owner is stopped here and everybody else goes on to the workspace.
  if (factState(facts.recordsNotice) == FactState::known) {
    const RecordsNotice notice = facts.recordsNotice.value();
    if (notice == RecordsNotice::required || (notice == RecordsNotice::owedByOwner && facts.isOwner)) {
      decision.gate = ShellGate::recordsNotice;
      return true;
    }
  }
  return false;
}

void decideBody(const ShellFacts& facts, ShellDecision& decision, ShellMemory& memory) {
  const QString& path = facts.path;
  bool sentToCashOut = false;
  switch (factState(facts.recordsNotice)) {
    case FactState::failed:
      salesProblem(decision, path, facts.recordsNotice.error().error);
      break;
    case FactState::loading:
      salesProblem(decision, path, nullptr);
      break;
    case FactState::known:
      switch (factState(facts.openDay)) {
        case FactState::failed:
          salesProblem(decision, path, facts.openDay.error().error);
          break;
        case FactState::loading:
          salesProblem(decision, path, nullptr);
          break;
        case FactState::known:
          // No open day blocks only the routes that need one; others keep their page.
          if (!facts.today.openDayId) {
            if (needsOpenDay(path)) decision.body = ShellBody::cashIn;
          } else if (facts.today.cashOut == CashOutDue::force && forcedToCashOut(path)) {
            decision.body = ShellBody::empty;
            sentToCashOut = true;
            // The body stays empty on each call, but the move is asked for once per path: a second
            // call with the same path finds it in memory and leaves sendToCashOut false.
            if (memory.lastCashOutPath != path) {
              memory.lastCashOutPath = path;
              decision.sendToCashOut = true;
            }
          }
          break;
      }
      break;
  }
  // An earlier error is kept rather than replaced. Without one, a repository still loading
  // overrides even a cashIn body on a sales route.
  if (!decision.salesError) {
    switch (factState(facts.salesRepositoryIsTraining)) {
      case FactState::failed:
        salesProblem(decision, path, facts.salesRepositoryIsTraining.error().error);
        break;
      case FactState::loading:
        salesProblem(decision, path, nullptr);
        break;
      case FactState::known:
        if (facts.salesRepositoryIsTraining.value() && factState(facts.trainingSalesFile) == FactState::failed) {
          salesProblem(decision, path, facts.trainingSalesFile.error().error);
        }
        break;
    }
  }
  // Forgetting the path once Cash Out is no longer forced lets the same path be sent there again
  // later.
  if (!sentToCashOut) memory.lastCashOutPath.reset();

  if (const auto permission = RoutePermission::forRoute(path)) {
    // A known but absent member counts as not granted.
    const bool granted = factState(facts.member) == FactState::known && facts.member.value() &&
                         facts.member.value()->can(*permission);
    if (!granted) {
      decision.body = ShellBody::empty;
      if (memory.lastTurnedAwayPath != path) {
        memory.lastTurnedAwayPath = path;
        decision.turnAway = ShellTurnAway{QStringLiteral("You can't change the receipt layout any more. Ask the owner."),
                                          QStringLiteral("/settings")};
      }
      // Returning here skips the reset below, which would make the next call turn the same path
      // away again.
      return;
    }
  }
  memory.lastTurnedAwayPath.reset();
}

}  // namespace

ShellDecision decideShell(const ShellFacts& facts, ShellMemory& memory) {
  ShellDecision decision;
  // A gate leaves memory untouched, so a path already sent away is not sent again just because a
  // gate came and went.
  if (decideGate(facts, decision)) return decision;
  decision.gate = ShellGate::workspace;
  decideBody(facts, decision, memory);
  return decision;
}

}  // namespace quorvel
