// The Staff tab's decisions: layout by width, member rows and menus per standing, the action
// texts, the role change question, the codes dialog, and the waiting invites in virtual time.
#include "core/platform/clock.h"
#include "features/settings/presentation/pending_invites_model.h"
#include "features/settings/presentation/settings_screen_rules.h"
#include "features/settings/presentation/staff_rows.h"
#include "support/member_fixtures.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Both limits are inclusive: at 600 the second flag turns on and at 900 the first joins it, while
// 599 and 899 pin the last width before each step.
TEST(StaffTabLayoutTest, BreaksAt600And900) {
  const struct {
    double width;
    StaffTabLayout layout;
  } rows[] = {{599, {false, false}}, {600, {false, true}}, {899, {false, true}}, {900, {true, true}}};
  for (const auto& row : rows) EXPECT_EQ(staffTabLayout(row.width), row.layout) << row.width;
}

// Reduces a row's menu to its titles in order, so one comparison catches a missing, extra or
// misplaced entry.
std::vector<QString> titlesOf(const MemberRow& row) {
  std::vector<QString> titles;
  for (const auto& entry : row.actions) titles.push_back(entry.title);
  return titles;
}

// Runs the four standings through memberRowOf. The owner has no menu and a chip that opens no role
// picker; the others can be renamed, removed and given a role whatever their status, and the
// status decides the remaining entry, if there is one.
TEST(MemberRowTest, EachStandingHasItsNoteDotAndMenu) {
  const struct {
    const char* what;
    MemberModel member;
    const char* note;
    const char* chip;
    bool picks;
    bool active;
    std::vector<QString> menu;
  } rows[] = {
      {"owner", testing::memberWith(true, "active"), "", "Owner", false, true, {}},
      {"active", testing::memberWith(false, "active"), "", "Staff", true, true,
       {"Rename", "Turn Off Account", "Remove"}},
      {"unverified", testing::memberWith(false, "unverified"), "Waiting for approval", "Staff", true, false,
       {"Approve", "Rename", "Remove"}},
      {"inactive", testing::memberWith(false, "inactive"), "Turned off", "Staff", true, false,
       {"Rename", "Turn Back On", "Remove"}},
  };
  for (const auto& row : rows) {
    const MemberRow made = memberRowOf(row.member);
    EXPECT_EQ(made.note, row.note) << row.what;
    EXPECT_EQ(made.chip, row.chip) << row.what;
    EXPECT_EQ(made.chipPicksRole, row.picks) << row.what;
    EXPECT_EQ(made.active, row.active) << row.what;
    EXPECT_EQ(titlesOf(made), row.menu) << row.what;
  }
  // Index 1 is "Turn Off Account" in the active member's menu checked above, so moving the entries
  // makes this line read another action's detail.
  EXPECT_EQ(memberRowOf(testing::memberWith(false, "active")).actions[1].detail, "Their sales keep their name");

  // The fields hold blanks instead of being empty, which proves that the row trims before it falls
  // back. The trimmed e-mail takes the place of the name and gives the initial "S", and the second
  // line stays empty.
  MemberModel nameless = testing::memberWith(false, "active");
  nameless.displayName = "  ";
  nameless.email = " sam@example.com ";
  nameless.role = " ";
  const MemberRow row = memberRowOf(nameless);
  EXPECT_EQ(row.shownName, "sam@example.com");
  EXPECT_EQ(row.secondLine, "");
  EXPECT_EQ(row.initial, "S");
  EXPECT_EQ(row.chip, "No role");
  // The two spaces are expected: one belongs to the sentence and one is the leading blank of the
  // stored e-mail. Its trailing blank likewise lands before the question mark.
  EXPECT_EQ(memberActionTexts(MemberAction::remove, nameless).questionTitle, "Remove  sam@example.com ?")
      << "the label keeps the e-mail as stored";
  EXPECT_EQ(roleChangeMessage(nameless, builtinRoles()[0]),
            "Change  sam@example.com  to Manager? Their permissions change immediately.")
      << "no from part for a blank role";
  // With the name blank and the e-mail gone there is nothing left to show, so the initial becomes
  // "?" and sentences speak of "this member".
  nameless.email.clear();
  EXPECT_EQ(memberRowOf(nameless).initial, "?");
  EXPECT_EQ(memberLabel(nameless), "this member");
}

TEST(MemberRowTest, ActionTextsNameTheMember) {
  const MemberModel sam = testing::memberWith(false, "unverified");
  EXPECT_EQ(memberActionTexts(MemberAction::approve, sam).questionMessage,
            "Approve only when Sam is with you and their screen says \"Waiting for approval\".");
  EXPECT_EQ(memberActionTexts(MemberAction::approve, sam).success, "Sam can use Quorvel now.");
  EXPECT_EQ(memberActionTexts(MemberAction::turnOff, sam).success, "Sam is turned off.");
  EXPECT_EQ(memberActionTexts(MemberAction::turnOn, sam).questionTitle, "") << "no question";
  EXPECT_EQ(memberActionTexts(MemberAction::turnOn, sam).success, "Sam can use Quorvel again.");
  EXPECT_EQ(roleChangeMessage(sam, builtinRoles()[0]),
            "Change Sam from Staff to Manager? Their permissions change immediately.");
}

// Builds a pending invite that lives 7200 seconds from its creation, so a test chooses the expiry
// by choosing the creation time.
InviteModel inviteAt(const std::string& code, Instant created) {
  InviteModel invite;
  invite.inviteCode = code;
  invite.name = "Sam";
  invite.email = "sam@example.com";
  invite.roleName = "Staff";
  invite.status = "pending";
  invite.createdAt = created;
  invite.expiresAt = created.plus(std::chrono::seconds(7200));
  return invite;
}

// Minutes are rounded down but never below one. After 30 seconds 7170 remain, which is 1h 59m;
// after 7180 seconds 20 remain and still read "1m left", as does an invite that ran out 100
// seconds ago.
TEST(InviteTextsTest, TimeLeftAndTheCodesDialog) {
  // A fixed instant keeps the expected texts independent of when the test runs.
  const Instant ten = Instant::fromMicrosSinceEpoch(1'700'000'000'000'000);
  const Instant expires = ten.plus(std::chrono::hours(2));
  const struct {
    std::chrono::seconds after;
    const char* text;
  } rows[] = {{std::chrono::seconds(30), "1h 59m left"},
              {std::chrono::seconds(0), "2h 0m left"},
              {std::chrono::seconds(3600 + 59 * 60 + 40), "1m left"},
              {std::chrono::seconds(3600 + 30 * 60), "30m left"},
              {std::chrono::seconds(7300), "1m left"}};
  for (const auto& row : rows) EXPECT_EQ(inviteTimeLeft(expires, ten.plus(row.after)), row.text) << row.after.count();

  const InviteCodesTexts texts = inviteCodesTexts(inviteAt("ABCD2345", ten));
  EXPECT_EQ(texts.message, "Share both codes with Sam. The invite code expires in 2 hours.");
  EXPECT_EQ(texts.inviteLine, "Valid for 2 hours \u00B7 Staff");
  EXPECT_EQ(texts.signInLine, "Sam signs in with sam@example.com.");
}

// Follows the waiting list from empty to filled and back. The timer has to run exactly while there
// are rows to expire, so shown() and timerRunning() are checked at both ends.
TEST(PendingInvitesTest, AnExpiredInviteLeavesTheListOneSecondAfterItsExpiry) {
  // The virtual clock is set up before the model and the invites, so their times and the model's
  // timer are measured on the same clock.
  ScopedVirtualClock clock;
  const Instant ten = clock->now();
  PendingInvitesModel model;
  EXPECT_FALSE(model.shown());
  EXPECT_FALSE(model.timerRunning());

  // An invite that is no longer pending is left out even though its time has not run out: three go
  // in and two rows come out.
  InviteModel used = inviteAt("USED2345", ten);
  used.status = "used";
  model.setInvites({inviteAt("AAAA2345", ten), inviteAt("BBBB2345", ten), used});
  ASSERT_EQ(model.rows()->rowCount(), 2);
  EXPECT_EQ(model.rows()->rows()[0].code, "AAAA2345");
  EXPECT_TRUE(model.timerRunning()) << "one timer for both";
  // The line is read from the clock as the row is shown.
  const auto lineOf = [&model](int row) {
    // Asks the list model for its "line" role, as a view would, and finds the role number by name.
    // Calling data() again after each advance gives the text for the new time without the rows
    // being rebuilt.
    return model.rows()->data(model.rows()->index(row), model.rows()->roleNames().key("line")).toString();
  };
  clock->advance(std::chrono::seconds(30));
  EXPECT_EQ(lineOf(0), "Staff \u00B7 1h 59m left");

  // Brings the total to 7180 seconds, so 20 are left and the one minute floor applies.
  clock->advance(std::chrono::seconds(7200 - 30 - 20));
  EXPECT_EQ(lineOf(0), "Staff \u00B7 1m left");
  clock->advance(std::chrono::seconds(20));  // the expiry instant: not yet rebuilt
  EXPECT_EQ(model.rows()->rowCount(), 2);
  // The total is now 7201 seconds. The rebuild comes one second after the expiry, so the rows
  // still counted at 7200 are gone here.
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(model.rows()->rowCount(), 0) << "both rows go at the same rebuild";
  EXPECT_FALSE(model.shown());
  EXPECT_FALSE(model.timerRunning());

  // A timer that fires late drops every invite past its expiry.
  model.setInvites({inviteAt("CCCC2345", clock->now()), inviteAt("DDDD2345", clock->now().plus(std::chrono::minutes(1)))});
  // The two expiries lie 2 hours and 2 hours 1 minute ahead. The jump takes the wall time past
  // both, and the advance then lets the timer fire, so the second invite must not linger because
  // its expiry is a minute later.
  clock->jumpWallClock(std::chrono::hours(3));
  clock->advance(std::chrono::hours(3));
  EXPECT_EQ(model.rows()->rowCount(), 0);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(SettingsTabsTest, TheBusinessTabFollowsTheMemberRecord) {
  MemberModel manager = testing::memberWith(false, "active");
  // The permission is set before the record is copied, so the inactive manager has it too and
  // differs in status alone. That shows that the switch opens no tab once the account is turned
  // off.
  manager.permissions.set("settingsWrite", true);
  MemberModel inactiveManager = manager;
  inactiveManager.status = "inactive";
  const struct {
    const char* what;
    MaybeMember member;
    SettingsTabs tabs;
  } rows[] = {
      {"owner", testing::memberWith(true, "active"), {true, true, true}},
      {"manager with the switch", manager, {true, false, true}},
      {"inactive with the switch", inactiveManager, {false, false, false}},
      {"staff", testing::memberWith(false, "active"), {false, false, false}},
      {"no record", std::nullopt, {false, false, false}},
  };
  for (const auto& row : rows) EXPECT_EQ(settingsTabsFor(row.member), row.tabs) << row.what;
}

// The rate is stored as a fraction, so 0.13 is shown as 13%. Without a province its comma goes as
// well, and the line starts with "Canada" followed directly by the separator.
TEST(SettingsTabsTest, TheAccountCardSummary) {
  BusinessSettings canada;
  canada.countryName = "Canada";
  canada.provinceName = "Ontario";
  canada.currencyCode = "CAD";
  canada.currencySymbol = "$";
  canada.taxRate = 0.13;
  EXPECT_EQ(businessAccountSummary(canada), QStringLiteral("Canada, Ontario  \u2022  CAD ($)  \u2022  13% tax"));
  canada.provinceName.reset();
  EXPECT_EQ(businessAccountSummary(canada), QStringLiteral("Canada  \u2022  CAD ($)  \u2022  13% tax"));
}

}  // namespace
}  // namespace quorvel
