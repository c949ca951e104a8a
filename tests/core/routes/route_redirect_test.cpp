/*
 * Checks the routing rules as plain functions, without a router. A table runs redirectFor once per
 * row with a location, the facts about the user and a starting state, then compares the target,
 * the welcome flag left in the state and whether drafts were let go. The state is passed by
 * reference and changed by the call, so what one redirect leaves behind decides the next. The
 * remaining tests pin location parsing and its text form, page matching, the sets of special paths
 * and the shell titles.
 */
#include "core/routes/route_redirect.h"
#include "core/routes/sales_routes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

struct RedirectCase {
  // Becomes the last part of the test name, so it must be unique and hold just letters, digits or
  // underscores, as GoogleTest requires.
  const char* name;
  const char* location;
  // None means signed out.
  std::optional<std::string> uid;
  // The state before the redirect: which user was last seen and whether the welcome page is still
  // owed to them.
  RedirectState before;
  // While this is set, a signed-in user may stay on /register or /join instead of being sent to
  // /welcome.
  bool setupHolds = false;
  // When false, a signed-in user asking for /records goes to /dashboard. Signed out, /login comes
  // first.
  bool recordsOpen = true;
  std::optional<const char*> expected;  // none: passes
  bool welcomePendingAfter;
  // True in the rows where a signed-out user is sent to /login. Signed-out pages that pass, and
  // /legal, leave the drafts alone.
  bool draftsLetGo = false;
};

class RedirectTable : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectTable, GoesWhereTheTableSays) {
  const RedirectCase& c = GetParam();
  // Copied because redirectFor changes it and the row itself is const.
  RedirectState state = c.before;
  bool letGo = false;
  // Just "terms" counts as a known document here, so /legal/nothing falls back to /legal.
  RedirectFacts facts{.uid = c.uid,
                      .accountSetupHolds = c.setupHolds,
                      .salesRecordsOpen = c.recordsOpen,
                      .isLegalDocument = [](const QString& slug) { return slug == QLatin1String("terms"); }};
  const auto next = redirectFor(RouteLocation::parse(QString::fromUtf8(c.location)), facts, state, [&] { letGo = true; });
  if (c.expected) {
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, QString::fromUtf8(*c.expected));
  } else {
    // The text after << is evaluated only when the check fails, and then next holds a value, so
    // the dereference is valid.
    EXPECT_FALSE(next.has_value()) << next->toStdString();
  }
  EXPECT_EQ(state.welcomePending, c.welcomePendingAfter);
  EXPECT_EQ(letGo, c.draftsLetGo);
}

const RedirectState kSeen{.lastUid = "u1", .welcomePending = false};
const RedirectState kFresh{};

// The state drives most rows. With u1 seen and u2 now signed in, /tables goes to /welcome and the
// flag becomes true. With the flag true, /dashboard goes back to /welcome, but
// /dashboard?welcomeComplete=true passes and clears it, as does visiting /welcome. An unknown path
// such as /nowhere passes for a signed-in user, so the error page can show it. The positional
// values follow the field order of RedirectCase, so a new field in the middle shifts every row.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectTable,
    ::testing::Values(
        RedirectCase{"SignedOutDashboardGoesToLogin", "/dashboard", std::nullopt, kSeen, false, true, "/login", true, true},
        RedirectCase{"SignedOutStartGoesToLogin", "/", std::nullopt, kFresh, false, true, "/login", true, true},
        RedirectCase{"SignedOutLoginStays", "/login", std::nullopt, kSeen, false, true, std::nullopt, true},
        RedirectCase{"SignedOutRegisterStays", "/register", std::nullopt, kSeen, false, true, std::nullopt, true},
        RedirectCase{"SignedOutJoinStays", "/join", std::nullopt, kSeen, false, true, std::nullopt, true},
        RedirectCase{"SignedOutLegalDocumentStays", "/legal/terms", std::nullopt, kSeen, false, true, std::nullopt, false},
        RedirectCase{"UnknownLegalDocumentGoesToLegal", "/legal/nothing", std::nullopt, kSeen, false, true, "/legal", false},
        RedirectCase{"SigningInOnLoginGoesToWelcome", "/login", "u1", kFresh, false, true, "/welcome", true},
        RedirectCase{"WelcomeClearsThePendingFlag", "/welcome", "u1", {.lastUid = "u1", .welcomePending = true}, false, true,
                     std::nullopt, false},
        RedirectCase{"WelcomeHandOffStaysOnTheDashboard", "/dashboard?welcomeComplete=true", "u1",
                     {.lastUid = "u1", .welcomePending = true}, false, true, std::nullopt, false},
        RedirectCase{"DashboardBeforeWelcomeGoesBack", "/dashboard", "u1", {.lastUid = "u1", .welcomePending = true}, false,
                     true, "/welcome", true},
        RedirectCase{"AppStartWithUserShowsWelcome", "/", "u1", kFresh, false, true, "/welcome", true},
        RedirectCase{"AnotherUserShowsWelcomeAgain", "/tables", "u2", kSeen, false, true, "/welcome", true},
        RedirectCase{"SignedInRegisterGoesToWelcome", "/register", "u1", kSeen, false, true, "/welcome", false},
        RedirectCase{"SetUpHoldsRegister", "/register", "u1", kSeen, true, true, std::nullopt, false},
        RedirectCase{"SetUpHoldsJoin", "/join", "u1", kFresh, true, true, std::nullopt, false},
        RedirectCase{"SignedInJoinAfterWelcomePasses", "/join", "u1", kSeen, false, true, std::nullopt, false},
        RedirectCase{"SeenUserPassesAnywhere", "/settings", "u1", kSeen, false, true, std::nullopt, false},
        RedirectCase{"UnknownLocationPassesToTheErrorPage", "/nowhere", "u1", kSeen, false, true, std::nullopt, false},
        RedirectCase{"RecordsOpenPasses", "/records", "u1", kSeen, false, true, std::nullopt, false},
        RedirectCase{"RecordsClosedGoesToDashboard", "/records", "u1", kSeen, false, false, "/dashboard", false},
        RedirectCase{"RecordsSignedOutGoesToLogin", "/records", std::nullopt, kSeen, false, false, "/login", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One state runs through all three calls. The signed-out step makes the welcome due again even
// though the uid is the same, and it stays due because /welcome itself is not visited in between.
// The empty callback must be accepted, since this first redirect is one that lets go of drafts.
TEST(RedirectTable, SigningOutAndInAsTheSameUserShowsWelcomeAgain) {
  RedirectState state = kSeen;
  RedirectFacts signedOut{};
  EXPECT_EQ(redirectFor(RouteLocation::parse("/dashboard"), signedOut, state, {}), QStringLiteral("/login"));
  RedirectFacts signedIn{.uid = "u1"};
  EXPECT_EQ(redirectFor(RouteLocation::parse("/login"), signedIn, state, {}), QStringLiteral("/welcome"));
  EXPECT_EQ(redirectFor(RouteLocation::parse("/dashboard"), signedIn, state, {}), QStringLiteral("/welcome"));
}

TEST(RouteTable, MatchesPagesAndQueryParameters) {
  const RouteMatch pay = matchRoute(RouteLocation::parse("/tables?tableId=t1&action=pay"));
  EXPECT_EQ(pay.page, RoutePage::tables);
  EXPECT_TRUE(pay.inShell);
  EXPECT_EQ(pay.tableId, QStringLiteral("t1"));
  EXPECT_TRUE(pay.autoStartPayment);
  // The comparison is exact.
  EXPECT_FALSE(matchRoute(RouteLocation::parse("/tables?tableId=t1&action=PAY")).autoStartPayment);
  EXPECT_EQ(matchRoute(RouteLocation::parse("/tables")).tableId, QString());
  const RouteMatch records = matchRoute(RouteLocation::parse("/records"));
  EXPECT_EQ(records.page, RoutePage::records);
  // Records lie outside the shell and are read-only, while /history is not read-only.
  EXPECT_FALSE(records.inShell);
  EXPECT_TRUE(records.readOnly);
  EXPECT_EQ(matchRoute(RouteLocation::parse("/history")).readOnly, false);
  // Page matching is case-sensitive, so a capital letter makes the location unknown.
  EXPECT_EQ(matchRoute(RouteLocation::parse("/Dashboard")).page, RoutePage::unknown);
  EXPECT_EQ(matchRoute(RouteLocation::parse("/legal/privacy")).legalDocument, QStringLiteral("privacy"));
  // The value arrives decoded, with %20 turned into a space.
  EXPECT_EQ(matchRoute(RouteLocation::parse("/tables?tableId=a%20b")).tableId, QStringLiteral("a b"));
}

// A location written as text reads back as the same location, delimiters and escapes included
// (a decoded '?' in a path once came back as the start of a query).
TEST(RouteLocationText, ReadsBackAsTheSameLocation) {
  for (const char* text : {"/tables?tableId=t1&action=pay", "/order%3Fx", "/tables?tableId=a%26b%3Dc&action=pay",
                           "/t?k=100%25", "/t?k=a+b", "/a%20b?x=%C2%A3", "/t?k", "/", "/t?a=1&a=2"}) {
    SCOPED_TRACE(text);
    const RouteLocation location = RouteLocation::parse(QString::fromUtf8(text));
    // Compares parsed forms, so the text may be spelled differently as long as it means the same.
    // The two checks after the loop pin the text itself and the decoded path.
    EXPECT_EQ(RouteLocation::parse(location.text()), location);
  }
  EXPECT_EQ(RouteLocation::parse("/tables?tableId=t1&action=pay").text(), QStringLiteral("/tables?tableId=t1&action=pay"));
  EXPECT_EQ(RouteLocation::parse("/order%3Fx").path, QStringLiteral("/order?x"));
}

TEST(RouteSets, ExactCaseSensitiveMatches) {
  struct Row {
    const char* path;
    // What each of the four lookups should say about the path, in the order they are checked
    // below.
    bool sales, openDay, cashOut, permission;
  };
  // /order is the one path here that also needs an open day, and it shares the forced cash out
  // with /dashboard. The last two rows show that a capital letter or a trailing slash is enough to
  // miss every set.
  const std::vector<Row> rows = {
      {"/dashboard", true, false, true, false},  {"/takeout", true, false, false, false},
      {"/tables", true, false, false, false},    {"/order", true, true, true, false},
      {"/history", true, false, false, false},   {"/print-queue", true, false, false, false},
      {"/payment", true, false, false, false},   {"/end-of-day", true, false, false, false},
      {"/cash-out", true, false, false, false},  {"/records", true, false, false, false},
      {"/settings", false, false, false, false}, {"/menu-management", false, false, false, false},
      {"/receipt-layout", false, false, false, true}, {"/Dashboard", false, false, false, false},
      {"/order/", false, false, false, false},
  };
  for (const Row& row : rows) {
    const QString path = QString::fromUtf8(row.path);
    EXPECT_EQ(isSalesRoute(path), row.sales) << row.path;
    EXPECT_EQ(needsOpenDay(path), row.openDay) << row.path;
    EXPECT_EQ(forcedToCashOut(path), row.cashOut) << row.path;
    EXPECT_EQ(RoutePermission::forRoute(path).has_value(), row.permission) << row.path;
  }
  EXPECT_EQ(RoutePermission::forRoute("/receipt-layout"), std::string("settingsWrite"));
  EXPECT_TRUE(isLegalRoute("/legal"));
  EXPECT_TRUE(isLegalRoute("/legal/terms"));
  // A shared prefix is not enough: after /legal the path must end or go on with a slash.
  EXPECT_FALSE(isLegalRoute("/legalese"));
}

TEST(ShellTitle, ByPath) {
  EXPECT_EQ(shellTitleFor("/order"), QStringLiteral("Orders"));
  EXPECT_EQ(shellTitleFor("/cash-out"), QStringLiteral("Cash out"));
  EXPECT_EQ(shellTitleFor("/payment"), QStringLiteral("Payments"));
  // Paths without a title of their own get the general one, even when they are sales routes.
  EXPECT_EQ(shellTitleFor("/print-queue"), QStringLiteral("Quorvel"));
  EXPECT_EQ(shellTitleFor("/receipt-layout"), QStringLiteral("Quorvel"));
}

}  // namespace
}  // namespace quorvel
