/*
 * Tests decideShell, which turns a ShellFacts into one ShellDecision: the gate that fills the
 * window and, once the gate is the workspace, what takes the page's place. Most cases are table
 * rows that start from ready(), where nothing stands in the way, and change only the facts they
 * are about. The remaining tests call decideShell several times with one ShellMemory, which
 * carries the last path sent to cash-out or turned away between calls. Those tests depend on the
 * order of their calls.
 */
#include "features/shell/models/shell_gates.h"

#include "core/errors/error_messages.h"
#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// The text comes back out of friendlyError unchanged, which is how the cases tell one failure from
// another.
std::exception_ptr failure(const char* text) { return std::make_exception_ptr(FriendlyMessageException(text)); }

// T can't be deduced from the text, so each caller names it, as in failed<MaybeMember>.
template <class T>
AsyncValue<T> failed(const char* text) {
  return AsyncValue<T>::error(failure(text));
}

// Its email differs from the user document's, so a test can see which of the two was used.
MemberModel member(bool owner = false) {
  MemberModel m;
  m.email = "staff@cafe.test";
  m.isOwner = owner;
  return m;
}

AuthUserModel userDocument() {
  AuthUserModel doc;
  doc.uid = "u1";
  doc.email = "doc@cafe.test";
  doc.businessId = "biz";
  return doc;
}

// Everything in place: the workspace on the dashboard.
ShellFacts ready(const char* path = "/dashboard") {
  // Only what must be present is filled in. The till, opening hours, records notice and the rest
  // keep their defaults, which the "Workspace" case shows to hold nothing up.
  ShellFacts facts;
  facts.path = QString::fromUtf8(path);
  facts.userDoc = AsyncValue<std::optional<AuthUserModel>>::data(userDocument());
  facts.businessId = "biz";
  facts.member = AsyncValue<MaybeMember>::data(member());
  facts.standing = MemberStanding::working;
  facts.uid = "u1";
  // The open day is held twice, as an id here and as the full day in openDay. Both must be cleared
  // for a day that isn't open; noOpenDay does that.
  facts.today.openDayId = "2026-12-14";
  facts.openDay = AsyncValue<std::optional<OpenDay>>::data(OpenDay{.id = "2026-12-14"});
  return facts;
}

// One row of the gate table: what to change in ready() and what must come out. The defaults at the
// end describe a decision with no loading text and no problem, so a row lists only what differs.
struct GateCase {
  const char* name;
  // Edits the facts in place, after ready() and before decideShell.
  std::function<void(ShellFacts&)> change;
  ShellGate gate;
  QString loadingMessage = {};
  WorkspaceLoadProblem problem = WorkspaceLoadProblem::none;
  QString problemText = {};  // the friendly text of the loading view's error
};

class GateTable : public ::testing::TestWithParam<GateCase> {};

// Compares the gate with what its loading view would say. The message and problem are compared for
// every row, so a gate without a loading view must leave them empty.
TEST_P(GateTable, ShowsTheFirstGateThatApplies) {
  const GateCase& c = GetParam();
  ShellFacts facts = ready();
  c.change(facts);
  // Fresh for each row, so no row depends on one that ran before.
  ShellMemory memory;
  const ShellDecision decision = decideShell(facts, memory);
  EXPECT_EQ(decision.gate, c.gate);
  EXPECT_EQ(decision.loading.message, c.loadingMessage);
  EXPECT_EQ(decision.loading.problem, c.problem);
  // A row without a problemText makes no claim about the error. With one, the assertion stops the
  // test before friendlyError is given a null error.
  if (!c.problemText.isEmpty()) {
    ASSERT_TRUE(decision.loading.error);
    EXPECT_EQ(friendlyError(decision.loading.error, QStringLiteral("Try again.")), c.problemText);
  }
}

// Pairs of rows pin the order of the gates by setting two obstacles or by changing one fact
// between neighbours. The last argument names each test after its row, so names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Gates, GateTable,
    ::testing::Values(
        GateCase{"Workspace", [](ShellFacts&) {}, ShellGate::workspace},
        GateCase{"StandingBeatsTerms",
                 [](ShellFacts& f) {
                   // Two gates apply at once, and the standing must win over the terms.
                   f.standing = MemberStanding::awaitingApproval;
                   f.termsRequired = true;
                 },
                 ShellGate::standing},
        GateCase{"StandingNeedsARestaurantId",
                 [](ShellFacts& f) {
                   // The same standing as in the row above, but with no business id. The loading
                   // view comes instead of the standing screen, so the id is needed before a
                   // standing counts.
                   f.standing = MemberStanding::awaitingApproval;
                   f.businessId.clear();
                 },
                 ShellGate::loadingRestaurant, QStringLiteral("Loading your restaurant...")},
        GateCase{"StandingUnknownGoesOn", [](ShellFacts& f) { f.standing.reset(); }, ShellGate::workspace},
        GateCase{"Terms", [](ShellFacts& f) { f.termsRequired = true; }, ShellGate::terms},
        GateCase{"UserDocumentLoading",
                 [](ShellFacts& f) { f.userDoc = AsyncValue<std::optional<AuthUserModel>>::loading(); },
                 ShellGate::loadingRestaurant, QStringLiteral("Loading your restaurant...")},
        GateCase{"MemberLoading", [](ShellFacts& f) { f.member = AsyncValue<MaybeMember>::loading(); },
                 ShellGate::loadingRestaurant, QStringLiteral("Loading your restaurant...")},
        GateCase{"MemberFailedShowsItsError",
                 [](ShellFacts& f) { f.member = failed<MaybeMember>("The member can't be read."); },
                 ShellGate::loadingRestaurant, QStringLiteral("Loading your restaurant..."),
                 WorkspaceLoadProblem::connection, QStringLiteral("The member can't be read.")},
        GateCase{"UserDocumentErrorComesFirst",
                 [](ShellFacts& f) {
                   // Both reads fail with different texts. The gate is the same either way, so
                   // only the expected text shows that the user document's error is the one told.
                   f.userDoc = failed<std::optional<AuthUserModel>>("The user can't be read.");
                   f.member = failed<MaybeMember>("The member can't be read.");
                 },
                 ShellGate::loadingRestaurant, QStringLiteral("Loading your restaurant..."),
                 WorkspaceLoadProblem::connection, QStringLiteral("The user can't be read.")},
        GateCase{"NoRestaurantId", [](ShellFacts& f) { f.businessId.clear(); }, ShellGate::loadingRestaurant,
                 QStringLiteral("Loading your restaurant...")},
        GateCase{"OtherRestaurantsDevice", [](ShellFacts& f) { f.till = TillOnAnotherRestaurantsDevice{}; },
                 ShellGate::otherRestaurant},
        GateCase{"TillCheckFailed",
                 [](ShellFacts& f) { f.till = TillCheckFailed{CaughtError{failure("Census failed."), {}}}; },
                 ShellGate::tillCheckFailed, QString(), WorkspaceLoadProblem::connection, QStringLiteral("Census failed.")},
        GateCase{"TillWaiting", [](ShellFacts& f) { f.till = TillWaiting{}; }, ShellGate::tillWaiting,
                 QStringLiteral("Opening sales records...")},
        GateCase{"ForcedUpdate", [](ShellFacts& f) { f.updateRequired = true; }, ShellGate::forcedUpdate},
        GateCase{"StoreHoursLoading", [](ShellFacts& f) { f.openingHours = OpeningHoursUnknown{}; },
                 ShellGate::storeHoursLoading, QStringLiteral("Loading store hours...")},
        GateCase{"StoreHoursFailed",
                 [](ShellFacts& f) { f.openingHours = OpeningHoursUnknown{CaughtError{failure("No settings."), {}}}; },
                 ShellGate::storeHoursLoading, QStringLiteral("Loading store hours..."), WorkspaceLoadProblem::connection,
                 QStringLiteral("No settings.")},
        GateCase{"StoreHoursMissingOwner",
                 [](ShellFacts& f) {
                   // Missing hours give two gates: the owner is asked to set them, and in the next
                   // row anyone else is told that they are required.
                   f.openingHours = OpeningHoursMissing{};
                   // The decision goes by this fact and not by the member's own isOwner, which
                   // ready() leaves false.
                   f.isOwner = true;
                 },
                 ShellGate::setStoreHours},
        GateCase{"StoreHoursMissingManager", [](ShellFacts& f) { f.openingHours = OpeningHoursMissing{}; },
                 ShellGate::storeHoursRequired},
        GateCase{"NoticeRequiredStopsEveryone",
                 [](ShellFacts& f) { f.recordsNotice = AsyncValue<RecordsNotice>::data(RecordsNotice::required); },
                 ShellGate::recordsNotice},
        GateCase{"NoticeOwedStopsTheOwner",
                 [](ShellFacts& f) {
                   // A notice owed by the owner stops only the owner: the same notice without
                   // isOwner, in the next row, leads to the workspace. RecordsNotice::required, in
                   // the row before, stops a member who is not the owner as well.
                   f.recordsNotice = AsyncValue<RecordsNotice>::data(RecordsNotice::owedByOwner);
                   f.isOwner = true;
                 },
                 ShellGate::recordsNotice},
        GateCase{"NoticeOwedLetsStaffThrough",
                 [](ShellFacts& f) { f.recordsNotice = AsyncValue<RecordsNotice>::data(RecordsNotice::owedByOwner); },
                 ShellGate::workspace},
        GateCase{"NoticeLoadingDoesNotStop",
                 [](ShellFacts& f) { f.recordsNotice = AsyncValue<RecordsNotice>::loading(); }, ShellGate::workspace,
                 QStringLiteral("Opening sales records...")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellGates, StandingScreenGetsTheMembersEmailElseTheDocuments) {
  ShellFacts facts = ready();
  facts.standing = MemberStanding::inactive;
  ShellMemory memory;
  ShellDecision decision = decideShell(facts, memory);
  EXPECT_EQ(decision.standing, MemberStanding::inactive);
  EXPECT_EQ(decision.standingEmail, QStringLiteral("staff@cafe.test"));
  // Loaded, with no member in it. A loading member would be a different case, since MemberLoading
  // has a gate of its own.
  facts.member = AsyncValue<MaybeMember>::data(std::nullopt);
  decision = decideShell(facts, memory);
  EXPECT_EQ(decision.standingEmail, QStringLiteral("doc@cafe.test"));
}

// Each wait has its own retry, so the button asks again for the thing that is missing. The facts
// are carried from step to step, and each step clears the obstacle before it.
TEST(ShellGates, LoadingViewsRetryWhatTheyWaitFor) {
  ShellMemory memory;
  ShellFacts facts = ready();
  // Waiting may be on the device check or on the sales files, so its retry covers both. A failed
  // check, next, repeats the device check alone.
  facts.till = TillWaiting{};
  ShellDecision decision = decideShell(facts, memory);
  EXPECT_EQ(decision.loading.retry, ShellRetry::recheckDeviceAndSales);
  EXPECT_EQ(decision.loading.stallMessage, kSalesStallText);
  facts.till = TillCheckFailed{CaughtError{failure("x"), {}}};
  decision = decideShell(facts, memory);
  EXPECT_EQ(decision.loading.retry, ShellRetry::recheckDevice);
  EXPECT_EQ(decision.loading.problemTitle, QStringLiteral("Couldn't check this device's sales records"));
  // The till opens again so that the opening hours are the only thing left to wait for.
  facts.till = TillOpen{};
  // No error is held here, yet the problem title is already filled in: the view has its heading
  // ready before anything fails.
  facts.openingHours = OpeningHoursUnknown{};
  decision = decideShell(facts, memory);
  EXPECT_EQ(decision.loading.retry, ShellRetry::reloadSettings);
  EXPECT_EQ(decision.loading.problemTitle, QStringLiteral("Couldn't load settings"));
  // Starts over, which also drops the unknown opening hours; the member is then the only thing
  // missing.
  facts = ready();
  facts.member = AsyncValue<MaybeMember>::loading();
  EXPECT_EQ(decideShell(facts, memory).loading.retry, ShellRetry::own);
}

// One row of the body table. The path is part of the row because the same trouble replaces the
// page on some routes and leaves it on others.
struct BodyCase {
  const char* name;
  const char* path;
  std::function<void(ShellFacts&)> change;
  ShellBody body;
  // Whether the decision carries a sales error, whatever the body is. A page can stay up and still
  // have one.
  bool salesError = false;
};

class BodyTable : public ::testing::TestWithParam<BodyCase> {};

// Every row has to pass the gates first; the body is compared only after that.
TEST_P(BodyTable, DecidesWhatTakesThePagesPlace) {
  const BodyCase& c = GetParam();
  ShellFacts facts = ready(c.path);
  c.change(facts);
  ShellMemory memory;
  const ShellDecision decision = decideShell(facts, memory);
  ASSERT_EQ(decision.gate, ShellGate::workspace);
  EXPECT_EQ(decision.body, c.body);
  // Checked apart from the body: on /settings a failed notice leaves the page in place, but the
  // error must still be reported.
  EXPECT_EQ(decision.salesError != nullptr, c.salesError);
  // The message and the retry belong to this body alone, so other rows skip them.
  if (c.body == ShellBody::openingSalesRecords) {
    EXPECT_EQ(decision.loading.message, kOpeningSalesRecordsText);
    EXPECT_EQ(decision.loading.retry, ShellRetry::reopenSalesFiles);
  }
}

// Clears both places that hold the open day. With one left, the facts would contradict each other
// and the rows would test a state that is neither open nor closed.
void noOpenDay(ShellFacts& f) {
  f.openDay = AsyncValue<std::optional<OpenDay>>::data(std::nullopt);
  f.today.openDayId.reset();
}

// Rows come in pairs with one trouble on two routes. A failed notice replaces /tables but not
// /settings, a loading one replaces /history but not /menu-management, and with no open day /order
// turns into cash-in while /takeout keeps its page. A forced cash-out empties /dashboard and
// leaves /history; one that is only asked for changes nothing on /order.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyTable,
    ::testing::Values(
        BodyCase{"PagePlain", "/dashboard", [](ShellFacts&) {}, ShellBody::page},
        BodyCase{"NoticeFailedOnSalesRoute", "/tables",
                 [](ShellFacts& f) { f.recordsNotice = failed<RecordsNotice>("Damaged."); }, ShellBody::recordsUnavailable,
                 true},
        BodyCase{"NoticeFailedOffSalesRouteKeepsPage", "/settings",
                 [](ShellFacts& f) { f.recordsNotice = failed<RecordsNotice>("Damaged."); }, ShellBody::page, true},
        BodyCase{"NoticeLoadingOnSalesRoute", "/history",
                 [](ShellFacts& f) { f.recordsNotice = AsyncValue<RecordsNotice>::loading(); },
                 ShellBody::openingSalesRecords},
        BodyCase{"NoticeLoadingOffSalesRoute", "/menu-management",
                 [](ShellFacts& f) { f.recordsNotice = AsyncValue<RecordsNotice>::loading(); }, ShellBody::page},
        BodyCase{"OpenDayFailed", "/dashboard",
                 [](ShellFacts& f) { f.openDay = failed<std::optional<OpenDay>>("Damaged."); },
                 ShellBody::recordsUnavailable, true},
        BodyCase{"OpenDayLoading", "/dashboard",
                 [](ShellFacts& f) { f.openDay = AsyncValue<std::optional<OpenDay>>::loading(); },
                 ShellBody::openingSalesRecords},
        BodyCase{"NoOpenDayOrderShowsCashIn", "/order", noOpenDay, ShellBody::cashIn},
        BodyCase{"NoOpenDayTakeoutShowsPage", "/takeout", noOpenDay, ShellBody::page},
        BodyCase{"CashOutForcedOnDashboard", "/dashboard", [](ShellFacts& f) { f.today.cashOut = CashOutDue::force; },
                 ShellBody::empty},
        BodyCase{"CashOutForcedNotOnHistory", "/history", [](ShellFacts& f) { f.today.cashOut = CashOutDue::force; },
                 ShellBody::page},
        BodyCase{"CashOutAskedKeepsPage", "/order", [](ShellFacts& f) { f.today.cashOut = CashOutDue::ask; },
                 ShellBody::page},
        BodyCase{"RepositoryFailedOnSettingsKeepsPage", "/settings",
                 [](ShellFacts& f) { f.salesRepositoryIsTraining = failed<bool>("No file."); }, ShellBody::page, true},
        BodyCase{"RepositoryLoadingOnTakeout", "/takeout",
                 [](ShellFacts& f) { f.salesRepositoryIsTraining = AsyncValue<bool>::loading(); },
                 ShellBody::openingSalesRecords},
        BodyCase{"TrainingFileFailed", "/payment",
                 [](ShellFacts& f) {
                   // Both facts are needed. A damaged training file matters only while the
                   // training repository is in use; the next row leaves this one at its default,
                   // and the page stays with no sales error.
                   f.salesRepositoryIsTraining = AsyncValue<bool>::data(true);
                   f.trainingSalesFile = failed<bool>("Training file damaged.");
                 },
                 ShellBody::recordsUnavailable, true},
        BodyCase{"TrainingFileFailedButRealRepository", "/payment",
                 [](ShellFacts& f) { f.trainingSalesFile = failed<bool>("Training file damaged."); }, ShellBody::page},
        BodyCase{"PermissionWinsOverEverything", "/receipt-layout",
                 [](ShellFacts& f) { f.recordsNotice = failed<RecordsNotice>("Damaged."); }, ShellBody::empty, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Forcing sends the user once for each path they arrive on, kept in memory.lastCashOutPath. The
// calls run in sequence on one memory: /dashboard sends, /dashboard again does not, /order sends,
// /cash-out does not and clears the memory, and so /order sends once more. Without that clearing,
// the last step would look like a rebuild on the same path.
TEST(ShellBody, CashOutIsForcedOncePerArrival) {
  ShellFacts facts = ready("/dashboard");
  facts.today.cashOut = CashOutDue::force;
  ShellMemory memory;
  EXPECT_TRUE(decideShell(facts, memory).sendToCashOut);
  // Sending again here would navigate on every rebuild.
  EXPECT_FALSE(decideShell(facts, memory).sendToCashOut);  // a rebuild on the same path
  facts.path = "/order";
  EXPECT_TRUE(decideShell(facts, memory).sendToCashOut);
  facts.path = "/cash-out";
  // Already on the page it would be sent to, even though the cash-out is still forced.
  EXPECT_FALSE(decideShell(facts, memory).sendToCashOut);
  EXPECT_FALSE(memory.lastCashOutPath);  // cleared by a build that does not force
  facts.path = "/order";
  // The same path as two steps before, but a new arrival, because /cash-out came between.
  EXPECT_TRUE(decideShell(facts, memory).sendToCashOut);
}

// A member without the permission gets an empty body, one toast and a way back to /settings. The
// memory keeps the path turned away, so a rebuild before the navigation is done does not repeat
// the toast.
TEST(ShellBody, MissingPermissionTurnsAwayOnceWithItsToast) {
  ShellFacts facts = ready("/receipt-layout");
  MemberModel staff = member();
  staff.status = "active";
  facts.member = AsyncValue<MaybeMember>::data(staff);
  ShellMemory memory;
  ShellDecision decision = decideShell(facts, memory);
  EXPECT_EQ(decision.body, ShellBody::empty);
  // Stops here when there is no turn-away, since the next two lines look inside it.
  ASSERT_TRUE(decision.turnAway);
  EXPECT_EQ(decision.turnAway->toast, QStringLiteral("You can't change the receipt layout any more. Ask the owner."));
  EXPECT_EQ(decision.turnAway->location, QStringLiteral("/settings"));
  // Same facts and same memory, so this counts as a rebuild and not as an arrival.
  EXPECT_FALSE(decideShell(facts, memory).turnAway);

  // The owner may: the page shows, and the memory clears for the next arrival.
  facts.member = AsyncValue<MaybeMember>::data(member(/*owner=*/true));
  // Only the member changed, so the page coming back is due to the owner's right and not to a new
  // path.
  decision = decideShell(facts, memory);
  EXPECT_EQ(decision.body, ShellBody::page);
  // With the path forgotten, losing the permission again on this same page would turn the member
  // away anew, toast included.
  EXPECT_FALSE(memory.lastTurnedAwayPath);
}

}  // namespace
}  // namespace quorvel
