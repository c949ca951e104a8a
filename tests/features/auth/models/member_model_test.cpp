// The member record read strictly, what a member may do, and the standing that opens (or not)
// the workspace.
#include "core/errors/error_types.h"
#include "features/auth/models/member_model.h"
#include "features/auth/models/member_standing.h"
#include "features/auth/models/permission_switches.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Reads member records built from plain maps and checks the trimmed texts, the order of the
// switches, the exact message for an unreadable record, what a member may do and the standing that
// follows. record() gives one complete record and switches() its five permissions, and the tests
// change single fields of them so that a failure points at one cause. memberOf() builds its
// members through the same strict fromMap. With no arguments switches() turns on menuWrite alone,
// and several expectations rest on that default.
ValueMap switches(bool menu = true, bool tables = false, bool printers = false, bool closing = false,
                  bool settings = false) {
  return ValueMap{{"menuWrite", menu},
                  {"tablesWrite", tables},
                  {"printersWrite", printers},
                  {"closingTasksWrite", closing},
                  {"settingsWrite", settings}};
}

// Returned fresh on each call, so one case's edits can't reach another. The stored uid differs
// from the document id used below, and the spaces around the email and the name give the trimming
// something to remove.
ValueMap record() {
  return ValueMap{{"status", "active"},   {"uid", "stored_uid"},       {"email", " sam@example.com "},
                  {"roleId", "staff"},    {"role", "Staff"},           {"permissions", switches()},
                  {"maxDiscountPercent", 10}, {"displayName", " Sam "}};
}

// The message fromMap fails with, or "" when it reads.
std::string failureOf(const ValueMap& data) {
  // Only MissingFieldException is turned into text. Another kind of exception leaves this function
  // and fails the calling test, so it can't be mistaken for a refusal.
  try {
    MemberModel::fromMap(data, false);
    return "";
  } catch (const MissingFieldException& error) {
    return error.what();
  }
}

TEST(MemberModel, ReadsTrimmedTextsAndTheSwitchesInTheirOrder) {
  ValueMap data = record();
  // The switches go in with settingsWrite first, so the order expected below can't simply be the
  // order of the stored map.
  data.set("permissions", ValueMap{{"settingsWrite", true},
                                   {"menuWrite", false},
                                   {"tablesWrite", true},
                                   {"printersWrite", false},
                                   {"closingTasksWrite", false}});
  const MaybeMember member = memberFromDocument("doc_uid", data, true, false);
  ASSERT_TRUE(member);
  EXPECT_EQ(member->uid, "doc_uid");  // the document id wins over a stored uid
  EXPECT_EQ(member->email, "sam@example.com");
  EXPECT_EQ(member->displayName, "Sam");
  // The limit is stored as the integer 10 and read as a double.
  EXPECT_EQ(member->maxDiscountPercent, 10.0);
  std::vector<std::string> order;
  for (const auto& entry : member->permissions) order.push_back(entry.key);
  EXPECT_EQ(order, (std::vector<std::string>{"menuWrite", "tablesWrite", "printersWrite", "closingTasksWrite",
                                             "settingsWrite"}));
  // No stored data gives no member and doesn't throw. An empty map is different: the next test
  // shows it failing on its status.
  EXPECT_EQ(memberFromDocument("doc_uid", std::nullopt, false, false), std::nullopt);
}

TEST(MemberModel, UnreadableRecordsNameTheFirstBadField) {
  // Both helpers start from a new record(), so a row holds a single fault and its message can be
  // tied to that field.
  const auto with = [](std::string key, Value value) { return record().with(std::move(key), std::move(value)); };
  const auto without = [](std::string_view key) {
    ValueMap data = record();
    data.erase(key);
    return data;
  };
  // All five known switches are still there, so the two extra ones are the only reason to refuse,
  // and the message must list both. An extra switch is refused whether it is on or off.
  ValueMap extraSwitch = switches();
  extraSwitch.set("cashOut", true);
  extraSwitch.set("refunds", false);
  ValueMap noSettings = switches();
  noSettings.erase("settingsWrite");
  // Messages are compared in full, including how the bad value is written: text in quotes, numbers
  // and null bare. An empty map reports its status although every other field is missing too,
  // which shows that status is checked first. Both ends of the limit, 0 and 100, read without
  // error, as an integer or a double, while 100.5 and the text "50" are refused. An empty expected
  // message marks a record that reads.
  const struct {
    const char* name;
    ValueMap data;
    std::string message;
  } cases[] = {
      {"status first, even with nothing stored", ValueMap{},
       "unreadable field \"status\": not a member status: null"},
      {"status is case-sensitive", with("status", "Active"), "unreadable field \"status\": not a member status: \"Active\""},
      {"blank email", with("email", "   "), "missing required field \"email\""},
      {"role name missing", without("role"), "missing required field \"role\""},
      {"permissions not a map", with("permissions", "all"), "unreadable field \"permissions\": not a map"},
      {"unknown switches even with all five", with("permissions", extraSwitch),
       "unreadable field \"permissions\": unknown switches: cashOut, refunds"},
      {"a missing switch", with("permissions", noSettings),
       "unreadable field \"permissions\": switch settingsWrite is not a yes/no: null"},
      {"a switch that is not a bool", with("permissions", switches().with("tablesWrite", 1)),
       "unreadable field \"permissions\": switch tablesWrite is not a yes/no: 1"},
      {"limit above 100", with("maxDiscountPercent", 100.5),
       "unreadable field \"maxDiscountPercent\": not a discount limit from 0 to 100: 100.5"},
      {"limit as text", with("maxDiscountPercent", "50"),
       "unreadable field \"maxDiscountPercent\": not a discount limit from 0 to 100: \"50\""},
      {"limit 100", with("maxDiscountPercent", 100), ""},
      {"limit 0", with("maxDiscountPercent", 0.0), ""},
      {"display name last", with("displayName", ""), "missing required field \"displayName\""},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.data), c.message) << c.name;
}

// The values pass through fromMap, so they must be valid ones. Being the owner is handed over
// beside the record, not stored in it.
MemberModel memberOf(bool owner, const std::string& status, ValueMap permissions, double limit) {
  ValueMap data = record();
  data.set("status", status);
  data.set("permissions", std::move(permissions));
  data.set("maxDiscountPercent", limit);
  return MemberModel::fromMap(data, owner);
}

TEST(MemberModel, WhatEachMemberMayDo) {
  const ValueMap allOn = switches(true, true, true, true, true);
  // Turning the menu switch off is enough for all five, since the other four are off by default.
  const ValueMap allOff = switches(false);
  // An owner is held back by neither the status nor the switches: with everything off and a limit
  // of 0, can() is still true and the discount limit is 100, while isActive() keeps reporting the
  // stored status. Other members need the active status first. An inactive one with every switch
  // on and a limit of 50 may do nothing and gets a limit of 0.
  const struct {
    const char* name;
    MemberModel member;
    bool canMenu, canSettings, canWork, isActive;
    double limit;
  } cases[] = {
      {"inactive owner", memberOf(true, "inactive", allOff, 0), true, true, true, false, 100},
      {"active member with menu only", memberOf(false, "active", switches(), 12.5), true, false, true, true, 12.5},
      {"inactive member with every switch", memberOf(false, "inactive", allOn, 50), false, false, false, false, 0},
      {"unverified member", memberOf(false, "unverified", allOn, 50), false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    // The menu and settings switches are the pair to compare, because the defaults turn the first
    // on and leave the second off.
    EXPECT_EQ(c.member.can("menuWrite"), c.canMenu) << c.name;
    EXPECT_EQ(c.member.can("settingsWrite"), c.canSettings) << c.name;
    EXPECT_EQ(c.member.canWork(), c.canWork) << c.name;
    EXPECT_EQ(c.member.isActive(), c.isActive) << c.name;
    EXPECT_EQ(c.member.discountLimit(), c.limit) << c.name;
  }
}

TEST(MemberStanding, TheFirstRuleThatMatches) {
  const MemberModel owner = memberOf(true, "inactive", switches(false), 0);
  const MemberModel active = memberOf(false, "active", switches(), 5);
  const MemberModel unverified = memberOf(false, "unverified", switches(), 5);
  const MemberModel inactive = memberOf(false, "inactive", switches(), 5);
  // Without a record there is no member to ask, so ownerAccount decides between unfinished set-up
  // and not being on the staff. An owner's unconfirmed e-mail comes before working, and the stored
  // inactive status is ignored. For staff the stored status leads: unverified splits on
  // staffEmailConfirmed, but inactive stays inactive even with that flag set.
  const struct {
    const char* name;
    MaybeMember member;
    bool ownerAccount;
    // An empty {} leaves the flags at their defaults, so a row names only the flag it turns on.
    StandingFlags flags;
    MemberStanding standing;
  } cases[] = {
      {"owner without a record", std::nullopt, true, {}, MemberStanding::setUpUnfinished},
      {"staff without a record", std::nullopt, false, {}, MemberStanding::notOnStaff},
      {"owner, e-mail not confirmed", owner, true, {.ownerEmailUnconfirmed = true}, MemberStanding::unverified},
      {"inactive owner once confirmed", owner, true, {}, MemberStanding::working},
      {"active staff", active, false, {}, MemberStanding::working},
      {"new staff, e-mail not confirmed", unverified, false, {}, MemberStanding::unverified},
      {"new staff, e-mail confirmed", unverified, false, {.staffEmailConfirmed = true},
       MemberStanding::awaitingApproval},
      {"turned off", inactive, false, {.staffEmailConfirmed = true}, MemberStanding::inactive},
  };
  // Comparing names and not enum values makes a failing row print words.
  for (const auto& c : cases)
    EXPECT_EQ(memberStandingName(memberStandingOf(c.member, c.ownerAccount, c.flags)), memberStandingName(c.standing))
        << c.name;
}

TEST(PermissionSwitches, RefusalTexts) {
  const struct {
    const char* key;
    const char* refusal;
  } cases[] = {
      {"menuWrite", "You can't change the menu. Ask the owner for the \"Edit the menu\" permission."},
      {"tablesWrite", "You can't change the floor plan. Ask the owner for the \"Set up tables\" permission."},
      {"printersWrite", "You can't change the printers. Ask the owner for the \"Set up printers\" permission."},
      {"closingTasksWrite",
       "You can't change the closing checklist. Ask the owner for the \"Edit the closing checklist\" permission."},
      {"settingsWrite",
       "You can't access the business settings. Ask the owner for the \"Access Business Settings\" permission."},
  };
  for (const auto& c : cases) EXPECT_EQ(setupRefusal(c.key), c.refusal);
  // An unknown key throws and gets no general text, so a new switch needs its own refusal before
  // callers can ask for one.
  EXPECT_THROW(setupRefusal("cashOut"), ArgumentError);
}

}  // namespace
}  // namespace quorvel
