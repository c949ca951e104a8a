/*
 * Checks which reads and writes the server's access rules allow for an owner, for staff with
 * different switches, for strangers and for signed-out devices. Documents that must exist
 * beforehand go in through adminCommit on the shared store, and Device objects then make the
 * requests under test against that same store. failureCode turns the outcome of a request into
 * text, empty for success and "permission-denied" for a refusal, so a table of cases can be
 * compared in one loop. Many checks run in order on the same documents, so a write allowed early
 * is part of the setting for later lines.
 */
#include "support/test_storage.h"
#include "cloud_fixture.h"

#include "core/platform/clock.h"

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

using namespace testing;

// Builds a member record with at most one switch on. memberRecord("active", "menuWrite") gives
// menuWrite true and the other four false; a name that matches none of the five, such as "",
// leaves them all off. The status is stored as given, so a test can vary it apart from the
// switches.
ValueMap memberRecord(std::string status, std::string onSwitch) {
  ValueMap permissions;
  // Every switch is written out, the ones that are off as false, so a refusal comes from a switch
  // that is off and not from a field that is absent.
  for (const char* key : {"menuWrite", "tablesWrite", "printersWrite", "closingTasksWrite", "settingsWrite"})
    permissions.set(key, onSwitch == key);
  return ValueMap{{"status", status}, {"roleId", "staff"}, {"permissions", permissions}};
}

// Holds the store and the two outsiders that most tests need. The server must stay declared before
// the devices, because members are initialised in order and both devices are built from it.
struct AccessRulesTest : ::testing::Test {
  std::shared_ptr<DocumentStore> server = quorvel::testing::testDocumentStore();
  // Has a signed-in user, but SetUp writes no member record for this uid; a test that adds one
  // would change what the refusals prove.
  Device stranger{server, user("stranger")};
  Device signedOut{server};

  // Seeds one restaurant, own1, with two members. The user with uid own1 gets no member record,
  // yet later tests expect that user to act as the owner, so ownership rests on the uid matching
  // the restaurant's id.
  void SetUp() override {
    WriteList seed;
    const auto put = [&](const std::string& path, ValueMap data) {
      seed.push_back(WriteOperation{WriteOperation::Kind::set, ResourcePath::parse(path), std::move(data)});
    };
    put("businesses/own1", ValueMap{{"name", "Golden"}});
    put("businesses/own1/members/menu1", memberRecord("active", "menuWrite"));
    // Has the same switch on as menu1 and differs only in status, so wherever menu1 is allowed and
    // idle1 refused, the status is what decided.
    put("businesses/own1/members/idle1", memberRecord("inactive", "menuWrite"));
    // Goes in as an admin commit, which also stores documents that the rules let no device write.
    server->adminCommit(seed);
  }
};

// Every kind of document of the tree: a stranger (signed in, no member record) may neither read
// nor write it; someone signed out neither.
TEST_F(AccessRulesTest, EveryRuleRefusesAStranger) {
  // Only businesses/own1 and members/menu1 exist at this point. The other paths are refused
  // without a document behind them, so the rules judge the path and the user, not what is stored.
  // The last entry lies outside the collections the other tests use and checks that an unlisted
  // path is closed as well.
  const char* documents[] = {"users/own1",
                             "businesses/own1",
                             "businesses/own1/settings/setup",
                             "businesses/own1/settings/closingTasks",
                             "businesses/own1/members/menu1",
                             "businesses/own1/members/menu1/prefs/favourites",
                             "businesses/own1/roles/r1",
                             "businesses/own1/printers/p1",
                             "businesses/own1/categories/c1",
                             "businesses/own1/menuItems/m1",
                             "businesses/own1/choices/c1",
                             "businesses/own1/menuCopies/x/chunks/0",
                             "businesses/own1/menuImportDrafts/i1",
                             "businesses/own1/rooms/r1",
                             "businesses/own1/tables/t1",
                             "businesses/own1/devices/device_ab",
                             "businesses/own1/addressLookupDays/2024-01-01",
                             "errorReports/own1/reports/r1",
                             "errorReports/own1/reportQuota/2024-01-01",
                             "signupReportQuota/own1/days/2024-01-01",
                             "somewhere/else"};
  for (const char* path : documents) {
    for (Device* device : {&stranger, &signedOut}) {
      const auto document = device->client->doc(path);
      // The server is named as the source, so that the answer checked is the server's own and not
      // something held on the device.
      EXPECT_EQ(failureCode(document.get(Source::server)), "permission-denied") << path;
      EXPECT_EQ(failureCode(document.set(ValueMap{{"x", 1}})), "permission-denied") << path;
      // The parent is the collection, so this is a list request. It needs its own check, because
      // being refused one document by id says nothing about listing its siblings.
      EXPECT_EQ(failureCode(document.parent().get(Source::server)), "permission-denied") << path;
    }
  }
}

// A day's count of address lookups is the lookup function's: the restaurant's active staff read
// it, nobody writes it from a device, not even the owner.
TEST_F(AccessRulesTest, TheAddressLookupCountIsReadByStaffAndWrittenByNoDevice) {
  // The count has to be put in by the admin commit, since the test goes on to show that even the
  // owner's device cannot write it.
  server->adminCommit({WriteOperation{WriteOperation::Kind::set,
                                      ResourcePath::parse("businesses/own1/addressLookupDays/2024-01-01"),
                                      ValueMap{{"count", 3}}}});
  Device owner{server, user("own1")};
  Device cook{server, user("menu1")};
  Device idle{server, user("idle1")};
  // The owner and an active member get the same four answers: reading the day and listing the days
  // succeed, while resetting the count and deleting it are refused.
  for (Device* device : {&owner, &cook}) {
    const auto day = device->client->doc("businesses/own1/addressLookupDays/2024-01-01");
    EXPECT_EQ(failureCode(day.get(Source::server)), "");
    EXPECT_EQ(failureCode(day.parent().get(Source::server)), "");
    EXPECT_EQ(failureCode(day.set(ValueMap{{"count", 0}})), "permission-denied");
    EXPECT_EQ(failureCode(day.remove()), "permission-denied");
  }
  // idle1 has a switch on but is inactive, so reading the count takes an active status and not
  // merely a member record.
  EXPECT_EQ(failureCode(idle.client->doc("businesses/own1/addressLookupDays/2024-01-01").get(Source::server)),
            "permission-denied");
}

// The documents anyone may read by their id (invites by their secret code, crash reports that
// anyone signed in may add) still refuse a stranger's other requests.
TEST_F(AccessRulesTest, OpenDocumentsStillRefuseStrangersTheRest) {
  // Pending and two hours from expiry, because a used or expired invite would be refused to these
  // devices and the first read below would fail.
  server->adminCommit({WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/invites/ABCD2345"),
                                      ValueMap{{"email", "new@example.com"},
                                               {"status", "pending"},
                                               {"expiresAt", Clock::current().now().plus(std::chrono::hours(2))}}}});
  for (Device* device : {&stranger, &signedOut}) {
    const auto invite = device->client->doc("businesses/own1/invites/ABCD2345");
    EXPECT_EQ(failureCode(invite.get(Source::server)), "");
    // Knowing the code gives the right to read, not to mark the invite as used; that belongs to
    // joining, which has its own test below.
    EXPECT_EQ(failureCode(invite.update(ValueMap{{"status", "used"}})), "permission-denied");
    EXPECT_EQ(failureCode(device->client->doc("businesses/own1/invites/NEW23456").set(ValueMap{{"x", 1}})),
              "permission-denied");
    // Listing must stay closed, since a list would hand out the codes that reading by id depends
    // on.
    EXPECT_EQ(failureCode(invite.parent().get(Source::server)), "permission-denied");
    // No report has been added yet. Reading one is refused all the same, so a caller cannot learn
    // from the answer whether it exists.
    EXPECT_EQ(failureCode(device->client->doc("signupErrorReports/r1").get(Source::server)), "permission-denied");
    EXPECT_EQ(failureCode(device->client->collection("signupErrorReports").get(Source::server)), "permission-denied");
  }
  EXPECT_EQ(failureCode(signedOut.client->doc("signupErrorReports/r1").set(ValueMap{{"x", 1}})), "permission-denied");
  // The order matters here: this first set creates r1, which makes the next set on the same id a
  // replacement and therefore refused.
  EXPECT_EQ(failureCode(stranger.client->doc("signupErrorReports/r1").set(ValueMap{{"x", 1}})), "");
  EXPECT_EQ(failureCode(stranger.client->doc("signupErrorReports/r1").set(ValueMap{{"x", 2}})),
            "permission-denied");  // added, never replaced
}

// A person's own record: made by that person; afterwards only the acceptance fields change, and
// the uid, e-mail and restaurant it names never do.
TEST_F(AccessRulesTest, AUserRecordChangesOnlyInItsAcceptance) {
  Device person{server, user("new1")};
  const auto mine = person.client->doc("users/new1");
  // Tried before the record exists, so this is a refused creation: the stranger's uid does not
  // match the document's id.
  EXPECT_EQ(failureCode(stranger.client->doc("users/new1").set(ValueMap{{"businessId", "own1"}})), "permission-denied");
  // The record's uid and businessId both equal the document's id and the signed-in user's uid.
  // This is also the state that the cases below try to change.
  EXPECT_EQ(failureCode(mine.set(ValueMap{{"uid", "new1"}, {"email", "new@example.com"}, {"businessId", "new1"}})), "");
  // The cases run in order on one document. Refused updates leave it alone, so each later case
  // still differs from the stored record only in the field it names, apart from the acceptance
  // fields already added.
  const struct {
    const char* name;
    ValueMap change;
    std::string code;
  } cases[] = {
      {"acceptance", ValueMap{{"acceptedPrivacyVersion", "2026-10-12"}, {"acceptedAt", FieldValue::serverTimestamp()}}, ""},
      {"terms", ValueMap{{"acceptedTermsVersion", "2026-10-12"}}, ""},
      {"another restaurant", ValueMap{{"businessId", "own1"}}, "permission-denied"},
      {"another address", ValueMap{{"email", "other@example.com"}}, "permission-denied"},
      {"another uid", ValueMap{{"uid", "own1"}}, "permission-denied"},
      {"a new field", ValueMap{{"role", "owner"}}, "permission-denied"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureCode(mine.update(c.change)), c.code) << c.name;
  // A full set is held to the same rule as an update: the uid and e-mail match what is stored, but
  // the restaurant moves from new1 to own1, which is enough to refuse it.
  EXPECT_EQ(failureCode(mine.set(ValueMap{{"uid", "new1"}, {"email", "new@example.com"}, {"businessId", "own1"}})),
            "permission-denied");
  EXPECT_EQ(failureCode(mine.remove()), "permission-denied");
  // Reads the record back to show that none of the refused attempts above left the other
  // restaurant's id behind.
  EXPECT_EQ(finish(mine.get(Source::server)).get("businessId"), Value("new1"));
}

// A member's switch opens only the documents it stands for, and only while the member is active;
// the owner needs no switch. The reads after the table depend on the documents its allowed rows
// have written.
TEST_F(AccessRulesTest, SwitchesDecideWhoChangesWhat) {
  Device menuStaff{server, user("menu1")};
  Device idleStaff{server, user("idle1")};
  Device owner{server, user("own1")};
  struct Case {
    Device* who;
    const char* path;
    std::string code;
  };
  // menu1 holds menuWrite alone, so the refused rows cover documents belonging to other switches
  // or to the owner. The owner's row on members/menu1 comes last and is a merge: it adds a field
  // but keeps the status and switches, so menu1 can still read the menu afterwards.
  const Case cases[] = {
      {&menuStaff, "businesses/own1/menuItems/m1", ""},
      {&menuStaff, "businesses/own1/settings/menuNames", ""},
      {&menuStaff, "businesses/own1/rooms/r1", "permission-denied"},
      {&menuStaff, "businesses/own1/printers/p1", "permission-denied"},
      {&menuStaff, "businesses/own1/settings/closingTasks", "permission-denied"},
      {&menuStaff, "businesses/own1/settings/setup", "permission-denied"},
      {&menuStaff, "businesses/own1/roles/r1", "permission-denied"},
      {&menuStaff, "businesses/own1/members/menu1", "permission-denied"},  // no raising oneself
      {&menuStaff, "businesses/own1", "permission-denied"},
      {&idleStaff, "businesses/own1/menuItems/m1", "permission-denied"},  // switches need an active member
      {&menuStaff, "businesses/own1/menuImportDrafts/import_1", ""},
      {&idleStaff, "businesses/own1/menuImportDrafts/import_1", "permission-denied"},
      {&owner, "businesses/own1/menuImportDrafts/import_1", ""},
      {&owner, "businesses/own1/settings/setup", ""},
      {&owner, "businesses/own1/members/menu1", ""},
  };
  // A merge works whether or not the document exists, so one call serves every row, and it leaves
  // fields already stored in place.
  for (const auto& c : cases)
    EXPECT_EQ(failureCode(c.who->client->doc(c.path).merge(ValueMap{{"x", 1}})), c.code) << c.path;
  EXPECT_EQ(failureCode(menuStaff.client->collection("businesses/own1/menuItems").get(Source::server)), "");
  // Inactive status closes reading too, not just writing.
  EXPECT_EQ(failureCode(idleStaff.client->collection("businesses/own1/menuItems").get(Source::server)),
            "permission-denied");
  // The exception is a member's own record, which stays readable while inactive; the same device
  // is refused the menu just above.
  EXPECT_EQ(failureCode(idleStaff.client->doc("businesses/own1/members/idle1").get(Source::server)), "");
  // The import history: read and listed by active members, neither by one who is not.
  EXPECT_EQ(failureCode(menuStaff.client->collection("businesses/own1/menuImportDrafts").get(Source::server)), "");
  // import_1 exists by now, written by the allowed rows of the table, so this reads a real
  // document.
  EXPECT_EQ(failureCode(menuStaff.client->doc("businesses/own1/menuImportDrafts/import_1").get(Source::server)), "");
  EXPECT_EQ(failureCode(idleStaff.client->collection("businesses/own1/menuImportDrafts").get(Source::server)),
            "permission-denied");
  EXPECT_EQ(failureCode(idleStaff.client->doc("businesses/own1/menuImportDrafts/import_1").get(Source::server)),
            "permission-denied");
}

// What a member may write follows their record from the commit that changes it: the server
// keeps the record between commits, and each change to it is what decides the next write.
TEST_F(AccessRulesTest, AChangedMemberRecordDecidesTheNextWriteAtOnce) {
  // One device stays signed in throughout, so a new answer can only come from the changed record
  // and not from signing in again.
  Device menuStaff{server, user("menu1")};
  const ResourcePath record = ResourcePath::parse("businesses/own1/members/menu1");
  // Repeats exactly the same request each time, on the same document with the same value, which
  // leaves the member record as the only thing that varies.
  const auto write = [&] {
    return failureCode(menuStaff.client->doc("businesses/own1/menuItems/m1").merge(ValueMap{{"x", 1}}));
  };
  struct Case {
    const char* what;
    // Empty means the record is removed; otherwise it replaces the stored record as a whole.
    std::optional<ValueMap> record;
    std::string code;
  };
  // Each expected answer is the opposite of the one before, starting from the allowed write below.
  // An answer carried over from the previous commit would therefore fail at every row. Keep that
  // alternation when adding rows.
  const Case cases[] = {
      {"its switch turned off", memberRecord("active", "tablesWrite"), "permission-denied"},
      {"its switch back on", memberRecord("active", "menuWrite"), ""},
      {"made inactive", memberRecord("inactive", "menuWrite"), "permission-denied"},
      {"active again", memberRecord("active", "menuWrite"), ""},
      {"removed", std::nullopt, "permission-denied"},
      {"added again", memberRecord("active", "menuWrite"), ""},
  };
  // Asserts the starting point, because the first refusal in the table means something only if
  // this write was allowed before it.
  ASSERT_EQ(write(), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Either branch is a single admin commit, and the write follows with nothing in between, so
    // the change must count from that commit on.
    server->adminCommit({c.record ? WriteOperation{WriteOperation::Kind::set, record, *c.record}
                                  : WriteOperation{WriteOperation::Kind::remove, record, {}}});
    EXPECT_EQ(write(), c.code);
  }
  // The owner's own change, made as a device, counts the same.
  Device owner{server, user("own1")};
  // Leaves the member active but moves the one switch from menuWrite to printersWrite. It is an
  // assertion because the refusal below would prove nothing if this change had failed.
  ASSERT_EQ(failureCode(owner.client->doc(record.toString()).set(memberRecord("active", "printersWrite"))), "");
  EXPECT_EQ(write(), "permission-denied");
}

// Kept menu-import drafts: every active member reads them (the history), only "menuWrite" marks
// or prunes them.
TEST_F(AccessRulesTest, OnlyMenuWritersMarkOrPruneImportDrafts) {
  // tables1 is active but lacks menuWrite, which separates the right to read drafts from the right
  // to change them; menu1 and idle1 alone could not show that difference.
  server->adminCommit({WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/members/tables1"),
                                      memberRecord("active", "tablesWrite")},
                       WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/menuImportDrafts/i1"),
                                      ValueMap{{"draft", ValueMap{}}}}});
  Device menuStaff{server, user("menu1")};
  Device tablesStaff{server, user("tables1")};
  Device idleStaff{server, user("idle1")};
  Device owner{server, user("own1")};
  const char* drafts = "businesses/own1/menuImportDrafts";
  const char* draft = "businesses/own1/menuImportDrafts/i1";
  // Each row holds the expected code for reading and for writing; only tables1 has the two apart.
  const struct {
    Device* who;
    std::string read;
    std::string write;
  } cases[] = {
      {&menuStaff, "", ""},
      {&owner, "", ""},
      {&tablesStaff, "", "permission-denied"},
      {&idleStaff, "permission-denied", "permission-denied"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureCode(c.who->client->collection(drafts).get(Source::server)), c.read);
    EXPECT_EQ(failureCode(c.who->client->doc(draft).update(ValueMap{{"status", "imported"}})), c.write);
    // Removes i2, which was never stored, rather than i1, so the draft that the update needs is
    // still there for the next row. The rules answer by permission even though there is nothing to
    // delete.
    EXPECT_EQ(failureCode(c.who->client->doc("businesses/own1/menuImportDrafts/i2").remove()), c.write);
  }
}

// An invite code opens its invite only while it can be used: once used or expired, only the
// owner still reads it (the Staff tab), not the person who joined, a stranger or anyone signed out.
TEST_F(AccessRulesTest, AnInviteIsReadableByItsCodeOnlyWhilePending) {
  // Must come before the invites are built, as their expiry times are reckoned from this clock and
  // the last check moves it forward.
  ScopedVirtualClock clock;
  const auto invite = [&](std::string status, Instant expiresAt) {
    return ValueMap{{"email", "new@example.com"}, {"status", std::move(status)}, {"expiresAt", expiresAt}};
  };
  const auto later = clock->now().plus(std::chrono::hours(2));
  // One second in the past is enough to count as expired, while the status still says pending, so
  // EXPIRED2 tests the time alone.
  const auto earlier = clock->now().minus(std::chrono::seconds(1));
  WriteList seed;
  const auto put = [&](const std::string& code, ValueMap data) {
    seed.push_back(WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/invites/" + code),
                                  std::move(data)});
  };
  put("PENDING2", invite("pending", later));
  put("USEDCODE", invite("used", later));
  put("EXPIRED2", invite("pending", earlier));
  // Pending but without an expiry time. It is treated as closed, so a missing field does not make
  // an invite open for good.
  put("NOEXPIRY", ValueMap{{"email", "new@example.com"}, {"status", "pending"}});
  // Makes the joined person an active member, so their refusals below show that neither membership
  // nor the matching e-mail opens a closed invite.
  seed.push_back(WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/members/new1"),
                                memberRecord("active", "settingsWrite")});
  server->adminCommit(seed);

  Device owner{server, user("own1")};
  Device joined{server, user("new1", "new@example.com")};
  // The last code is not seeded at all. Others get the same refusal for it as for a used or
  // expired invite, while the owner's read goes through without finding a document.
  const struct {
    const char* code;
    bool othersRead;
  } cases[] = {{"PENDING2", true}, {"USEDCODE", false}, {"EXPIRED2", false}, {"NOEXPIRY", false}, {"MISSING2", false}};
  for (const auto& c : cases) {
    const std::string path = std::string("businesses/own1/invites/") + c.code;
    EXPECT_EQ(failureCode(owner.client->doc(path).get(Source::server)), "") << c.code;
    for (Device* device : {&stranger, &signedOut, &joined})
      EXPECT_EQ(failureCode(device->client->doc(path).get(Source::server)), c.othersRead ? "" : "permission-denied")
          << c.code;
  }
  // The moment it expires, it closes.
  clock->advance(std::chrono::hours(2));
  // The invite was given two hours and the clock has moved by two hours, so this falls on the
  // expiry instant itself: an invite is open only strictly before that time.
  EXPECT_EQ(failureCode(stranger.client->doc("businesses/own1/invites/PENDING2").get(Source::server)),
            "permission-denied");
}

// The store hours in the settings are the owner's; settings staff change the rest of the document.
TEST_F(AccessRulesTest, OnlyTheOwnerWritesTheStoreHours) {
  // tue is stored as null, so the comparison of old and new hours also has to cope with a day that
  // has no times.
  const ValueMap hours{{"mon", ValueMap{{"open", 540}, {"close", 1320}}}, {"tue", nullptr}};
  server->adminCommit(
      {WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/members/set1"),
                      memberRecord("active", "settingsWrite")},
       WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/settings/setup"),
                      ValueMap{{"taxRate", 0.2}, {"storeHours", hours}}}});
  Device owner{server, user("own1")};
  Device settingsStaff{server, user("set1")};
  Device menuStaff{server, user("menu1")};
  const auto setup = [](Device& d) { return d.client->doc("businesses/own1/settings/setup"); };
  const ValueMap otherHours{{"mon", ValueMap{{"open", 600}, {"close", 1320}}}};

  EXPECT_EQ(failureCode(setup(settingsStaff).update(ValueMap{{"taxRate", 0.15}})), "");
  // The whole document is replaced, yet the save is allowed because the hours it carries equal the
  // stored ones. Sending the field is not a change; a different value is.
  EXPECT_EQ(failureCode(setup(settingsStaff).set(ValueMap{{"taxRate", 0.1}, {"storeHours", hours}})), "");
  EXPECT_EQ(failureCode(setup(settingsStaff).update(ValueMap{{"storeHours", otherHours}})), "permission-denied");
  // A set without the hours would erase them, and that counts as changing them.
  EXPECT_EQ(failureCode(setup(settingsStaff).set(ValueMap{{"taxRate", 0.1}})), "permission-denied");  // drops them
  EXPECT_EQ(failureCode(setup(settingsStaff).remove()), "permission-denied");
  EXPECT_EQ(failureCode(setup(menuStaff).update(ValueMap{{"storeHours", otherHours}})), "permission-denied");
  EXPECT_EQ(failureCode(setup(stranger).update(ValueMap{{"storeHours", otherHours}})), "permission-denied");
  // Runs after the refused attempts, so each of those was judged against the original hours and
  // not against ones the owner had already changed.
  EXPECT_EQ(failureCode(setup(owner).update(ValueMap{{"storeHours", otherHours}})), "");
  // The new hours have no tue, and the stored value equals them exactly, so the update replaced
  // the whole map instead of merging it day by day.
  EXPECT_EQ(finish(setup(owner).get(Source::server)).get("storeHours"), Value(otherHours));
}

// Each save of the setup document is judged by the fields it changes: the charges for settings
// staff, the store hours for the owner alone, the default delivery fee alone for anyone active.
TEST_F(AccessRulesTest, EachSetupSaveNeedsItsOwnPermission) {
  // The empty name leaves every switch off; the permissions are then replaced below with a map
  // that has all five on, which memberRecord cannot build itself.
  ValueMap manager = memberRecord("active", "");
  ValueMap all;
  for (const char* key : {"menuWrite", "tablesWrite", "printersWrite", "closingTasksWrite", "settingsWrite"})
    all.set(key, true);
  manager.set("permissions", all);
  // A copy that differs from the manager only in status, so that its refusals cannot be put down
  // to a switch.
  ValueMap idleManager = manager;
  idleManager.set("status", "inactive");
  // staff1 is active with no switch on, the least a member can have and still be active. The
  // stored fee of 2.5 differs from the fees saved below, so the first allowed save is a real
  // change.
  server->adminCommit(
      {WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/members/boss1"), manager},
       WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/members/idle2"), idleManager},
       WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/members/staff1"),
                      memberRecord("active", "")},
       WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/settings/setup"),
                      ValueMap{{"taxRate", 0.2}, {"deliveryFee", 2.5}}}});
  Device owner{server, user("own1")};
  Device managerDevice{server, user("boss1")};
  Device idleManagerDevice{server, user("idle2")};
  Device staff{server, user("staff1")};
  Device idleStaff{server, user("idle1")};
  const ValueMap charges{{"countryCode", "GB"},   {"countryName", "United Kingdom"},
                         {"provinceCode", nullptr}, {"provinceName", nullptr},
                         {"currencyCode", "GBP"},   {"currencySymbol", "\u00a3"},
                         {"taxRate", 0.2},          {"bagFeePerBag", 0.1},
                         {"updatedAt", FieldValue::serverTimestamp()}};
  const ValueMap hours{{"storeHours", ValueMap{{"mon", ValueMap{{"open", 540}, {"close", 1320}}}}},
                       {"updatedAt", FieldValue::serverTimestamp()}};
  // Carries nothing but the fee, unlike the two maps above, which also send updatedAt. The
  // allowance for staff holds for a save that changes this field alone.
  const ValueMap fee{{"deliveryFee", 3.75}};
  // The tax rate here differs from the stored 0.2, so for staff the second field turns an allowed
  // save into a refused one.
  const ValueMap feeAndTax{{"deliveryFee", 4.0}, {"taxRate", 0.05}};
  struct Case {
    const char* what;
    Device* who;
    const ValueMap* fields;
    const char* document;
    std::string code;
  };
  // The order decides the final values: the fee goes from 2.5 to 3.75 with the staff save, stays
  // there with the manager's, and reaches 4.0 with the manager's fee and tax. The two layout rows
  // send the same fee to another settings document, showing that the allowance belongs to the
  // setup document and not to the field's name.
  const Case cases[] = {
      {"charges, stranger", &stranger, &charges, "setup", "permission-denied"},
      {"charges, Staff", &staff, &charges, "setup", "permission-denied"},
      {"charges, inactive Manager", &idleManagerDevice, &charges, "setup", "permission-denied"},
      {"charges, Manager", &managerDevice, &charges, "setup", ""},
      {"charges, owner", &owner, &charges, "setup", ""},
      {"hours, stranger", &stranger, &hours, "setup", "permission-denied"},
      {"hours, Staff", &staff, &hours, "setup", "permission-denied"},
      {"hours, Manager", &managerDevice, &hours, "setup", "permission-denied"},
      {"hours, owner", &owner, &hours, "setup", ""},
      {"fee, stranger", &stranger, &fee, "setup", "permission-denied"},
      {"fee, signed out", &signedOut, &fee, "setup", "permission-denied"},
      {"fee, inactive Staff", &idleStaff, &fee, "setup", "permission-denied"},
      {"fee, Staff", &staff, &fee, "setup", ""},
      {"fee, Manager", &managerDevice, &fee, "setup", ""},
      {"fee and tax, Staff", &staff, &feeAndTax, "setup", "permission-denied"},
      {"fee and tax, Manager", &managerDevice, &feeAndTax, "setup", ""},
      {"layout, Staff", &staff, &fee, "receiptLayout", "permission-denied"},
      {"layout, Manager", &managerDevice, &fee, "receiptLayout", ""},
  };
  for (const auto& c : cases) {
    const auto path = std::string("businesses/own1/settings/") + c.document;
    EXPECT_EQ(failureCode(c.who->client->doc(path).merge(*c.fields)), c.code) << c.what;
  }
  // A refused save leaves the document as it was; an allowed one keeps the other fields.
  const auto stored = finish(owner.client->doc("businesses/own1/settings/setup").get(Source::server));
  // The manager's 4.0 was the last fee saved to this document. The country code and hours come
  // from earlier rows and have outlasted the later merges.
  EXPECT_EQ(stored.get("deliveryFee"), Value(4.0));
  EXPECT_EQ(stored.get("countryCode"), Value("GB"));
  EXPECT_TRUE(stored.get("storeHours")->isMap());
}

// A code is claimed by creating its document, and the claim must name the restaurant of the user
// who makes it. Once claimed, it can be looked up by id but not listed.
TEST_F(AccessRulesTest, AJoinCodeBelongsToOneRestaurant) {
  Device owner{server, user("own1")};
  Device otherOwner{server, user("own2")};
  const auto code = [](Device& d) { return d.client->doc("joinCodes/QRV-G-1234"); };
  EXPECT_EQ(failureCode(code(owner).set(ValueMap{{"businessId", "own1"}})), "");
  // Here the other owner names their own restaurant, so the refusal comes from the code already
  // belonging to own1.
  EXPECT_EQ(failureCode(code(otherOwner).set(ValueMap{{"businessId", "own2"}})), "permission-denied");
  // This code is still free; what is wrong is the claim, which names a restaurant that is not the
  // caller's.
  EXPECT_EQ(failureCode(otherOwner.client->doc("joinCodes/QRV-X-1").set(ValueMap{{"businessId", "own1"}})),
            "permission-denied");
  EXPECT_EQ(finish(code(signedOut).get()).get("businessId"), Value("own1"));  // looked up before signing in
  EXPECT_EQ(failureCode(signedOut.client->collection("joinCodes").get(Source::server)), "permission-denied");
}

// A joiner writes their own member record, so the rules have to hold it against the invite: the
// same rights, an existing code, and a document id equal to the joiner's uid.
TEST_F(AccessRulesTest, JoiningCreatesOnlyTheRecordThePendingInviteDescribes) {
  ScopedVirtualClock clock;
  // Borrows only the switches, so the invite and the new record hold the same map; the status
  // passed here is dropped.
  ValueMap permissions = memberRecord("x", "menuWrite").at("permissions").asMap();
  server->adminCommit({WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/own1/invites/ABCD2345"),
                                      ValueMap{{"email", "new@example.com"},
                                               {"roleName", "Staff"},
                                               {"roleId", "staff"},
                                               {"permissions", permissions},
                                               {"maxDiscountPercent", 10.0},
                                               {"status", "pending"},
                                               {"expiresAt", clock->now().plus(std::chrono::hours(2))}}}});
  // The account's address differs from the invite's in its capitals, and the join still succeeds,
  // so the two are matched without regard to case.
  Device joiner{server, user("new1", "New@Example.com")};
  // Only the code and the discount vary. The status is "unverified", so joining does not by itself
  // make an active member.
  const auto record = [&](std::string code, Value discount) {
    return ValueMap{{"uid", "new1"},         {"email", "new@example.com"}, {"roleId", "staff"},
                    {"role", "Staff"},       {"status", "unverified"},    {"permissions", permissions},
                    {"maxDiscountPercent", discount}, {"inviteCode", code}};
  };
  const auto member = joiner.client->doc("businesses/own1/members/new1");
  EXPECT_EQ(failureCode(member.set(record("ABCD2345", 100.0))), "permission-denied");  // more than invited
  EXPECT_EQ(failureCode(member.set(record("ZZZZ2345", 10.0))), "permission-denied");   // no such invite
  // The contents name uid new1, but the document's id is another person's, so a joiner cannot
  // create a record for someone else.
  EXPECT_EQ(failureCode(joiner.client->doc("businesses/own1/members/other").set(record("ABCD2345", 10.0))),
            "permission-denied");
  // The record and the used mark go in as one commit, so the invite cannot be spent without a
  // member being created, nor the member be created with the invite left open.
  auto batch = joiner.client->batch();
  batch.set(member, record("ABCD2345", 10.0));
  batch.update(joiner.client->doc("businesses/own1/invites/ABCD2345"),
               ValueMap{{"status", "used"}, {"usedByUid", "new1"}, {"usedAt", FieldValue::serverTimestamp()}});
  EXPECT_EQ(failureCode(batch.commit()), "");
  // The new record has menuWrite on, yet reading the menu is refused because its status is not
  // active.
  EXPECT_EQ(failureCode(joiner.client->doc("businesses/own1/menuItems/m1").get(Source::server)), "permission-denied");
}


// Deleted-menu copies: whoever may change the menu makes one (Delete Menu saves it first) and
// reads it back by id, but only the owner, who alone restores, lists or deletes them.
TEST_F(AccessRulesTest, OnlyTheOwnerListsDeletesOrOverwritesMenuCopies) {
  // The steps build on each other: the staff device creates the copy and a chunk, is refused
  // everything beyond that, and the owner then works on the same documents.
  Device menuStaff{server, user("menu1")};
  Device idleStaff{server, user("idle1")};
  Device owner{server, user("own1")};
  const ValueMap copy{{"itemCount", 0}};
  const auto staffCopy = menuStaff.client->doc("businesses/own1/menuCopies/c1");
  const auto staffChunk = menuStaff.client->doc("businesses/own1/menuCopies/c1/chunks/catalog");
  EXPECT_EQ(failureCode(staffCopy.set(copy)), "");
  EXPECT_EQ(failureCode(staffChunk.set(ValueMap{{"categories", ValueArray{}}})), "");
  EXPECT_EQ(failureCode(staffCopy.get(Source::server)), "");
  // Staff can read back a copy whose id they know, but not find out which others exist.
  EXPECT_EQ(failureCode(staffCopy.parent().get(Source::server)), "permission-denied");
  EXPECT_EQ(failureCode(staffChunk.parent().get(Source::server)), "permission-denied");
  EXPECT_EQ(failureCode(staffChunk.remove()), "permission-denied");
  EXPECT_EQ(failureCode(staffCopy.remove()), "permission-denied");
  // Overwriting a copy or a chunk destroys it as surely as deleting it: the owner's alone.
  for (const auto& existing : {staffCopy, staffChunk}) {
    // Names the document in a failure, since both pass through the same checks.
    SCOPED_TRACE(existing.pathText());
    EXPECT_EQ(failureCode(existing.set(ValueMap{})), "permission-denied");
    EXPECT_EQ(failureCode(existing.merge(ValueMap{{"itemCount", 9}})), "permission-denied");
  }
  EXPECT_EQ(failureCode(idleStaff.client->doc("businesses/own1/menuCopies/c2").set(copy)), "permission-denied");
  EXPECT_EQ(failureCode(idleStaff.client->doc("businesses/own1/menuCopies/c1/chunks/0").set(copy)), "permission-denied");
  // Adding a chunk that does not exist yet is still allowed, although the copy does; only existing
  // documents are closed to staff. The refused attempt just above left this id free.
  EXPECT_EQ(failureCode(menuStaff.client->doc("businesses/own1/menuCopies/c1/chunks/0").set(copy)), "");

  const auto ownerCopy = owner.client->doc("businesses/own1/menuCopies/c1");
  EXPECT_EQ(failureCode(ownerCopy.parent().get(Source::server)), "");
  EXPECT_EQ(failureCode(owner.client->doc("businesses/own1/menuCopies/c1/chunks/catalog").parent().get(Source::server)),
            "");
  // Overwrites the chunk the staff device has just added, the same kind of request that was
  // refused to staff in the loop above.
  EXPECT_EQ(failureCode(owner.client->doc("businesses/own1/menuCopies/c1/chunks/0").set(ValueMap{})), "");
  EXPECT_EQ(failureCode(ownerCopy.set(copy)), "");
  EXPECT_EQ(failureCode(owner.client->doc("businesses/own1/menuCopies/c1/chunks/catalog").remove()), "");
  EXPECT_EQ(failureCode(ownerCopy.remove()), "");
}

}  // namespace
}  // namespace quorvel::cloud
