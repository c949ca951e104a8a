/*
 * Checks how the sales file format is created and how existing files are recognised.
 * applyLedgerSchema is run on an empty database, a clashing one, a current one and an older one,
 * and the tests then read the result back from sqlite_master and the two identity marks,
 * application id and user version. ledgerFileRefusal is tested on its own with pairs of those
 * marks. The literal names, counts and version here have to be updated together with the schema.
 */
#include "core/errors/error_types.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/ledger/ledger_schema.h"
#include "core/platform/sqlite_database.h"
#include "ledger_test_files.h"

#include <gmock/gmock.h>

#include <set>

using namespace quorvel;
using quorvel::testing::LedgerTestFolder;
using ::testing::ElementsAreArray;

namespace {

// Lists the names of one kind of schema object in creation order, which is what sorting by rowid
// gives in a newly built database. ElementsAreArray compares order as well, so moving a CREATE
// statement fails the test. Names starting with sqlite_ are left out because SQLite makes those
// itself, for instance the automatic indexes behind primary keys.
std::vector<std::string> namesOf(SqliteDatabase& db, const char* type) {
  auto query = db.prepare("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  query.bindText(1, std::string_view(type));
  std::vector<std::string> names;
  while (query.step()) names.push_back(query.columnText(0));
  return names;
}

}  // namespace

TEST(LedgerSchema, AnEmptyFileGetsTheWholeFormat) {
  auto db = SqliteDatabase::open(":memory:");
  applyLedgerSchema(db);
  EXPECT_EQ(db.applicationId(), 1364350540);
  EXPECT_EQ(db.userVersion(), 5);
  EXPECT_EQ(ledgerSchemaVersion(), 5);
  EXPECT_THAT(namesOf(db, "table"), ElementsAreArray({"ledger_meta", "fiscal_events", "shifts", "orders", "sessions",
                                                      "bills", "table_reservations"}));
  EXPECT_THAT(namesOf(db, "index"),
              ElementsAreArray({"fiscal_events_by_kind", "orders_by_shift", "orders_by_print", "orders_by_session",
                                "orders_pending_print", "orders_by_submit_seq", "orders_by_paid_seq",
                                "orders_by_void_seq", "orders_by_status", "orders_by_fulfilment", "sessions_by_shift",
                                "sessions_by_status", "bills_by_shift", "bills_by_paid_seq"}));
  EXPECT_THAT(namesOf(db, "trigger"),
              ElementsAreArray({"ledger_meta_no_update", "ledger_meta_no_delete", "ledger_meta_no_replace",
                                "fiscal_events_no_update", "fiscal_events_no_delete", "fiscal_events_gapless",
                                "shifts_no_update", "shifts_no_delete", "shifts_no_replace",
                                "orders_identity_frozen", "orders_no_delete", "orders_no_replace",
                                "orders_insert_needs_events", "orders_status_moves", "orders_paid_needs_event",
                                "orders_void_needs_event", "orders_void_audit_frozen", "orders_paid_audit_frozen",
                                "orders_bill_link_frozen", "orders_cancelled_print_frozen", "orders_fulfilment_moves",
                                "sessions_identity_frozen", "sessions_no_delete", "sessions_no_replace",
                                "sessions_closed_frozen", "sessions_close_needs_time",
                                "sessions_close_needs_settlement", "bills_identity_frozen", "bills_paid_frozen",
                                "bills_no_delete", "bills_no_replace", "bills_insert_paid_needs_event",
                                "bills_paid_needs_event", "bills_insert_unpaid_clean"}));
  // SQLite keeps this setting per connection, not in the file, and has it off by default, so it
  // must have been switched on for this very connection.
  auto foreignKeys = db.prepare("PRAGMA foreign_keys");
  ASSERT_TRUE(foreignKeys.step());
  EXPECT_EQ(foreignKeys.columnInt64(0), 1);
}

// The clashing file has both marks at 0, so it passes as a new one and creation begins. Five
// tables come before bills in creation order, so without a rollback they would remain. The marks
// must stay 0 too, or the next opening would take a half-built file for a current one.
TEST(LedgerSchema, AFailedCreationLeavesTheFileAsItWas) {
  LedgerTestFolder folder;
  const QString path = folder.path();
  quorvel::testing::execOnFile(path, "CREATE TABLE bills (x)");  // clashes with the schema's own bills
  auto db = SqliteDatabase::open(path);
  EXPECT_THROW(applyLedgerSchema(db), SqliteException);
  EXPECT_THAT(namesOf(db, "table"), ElementsAreArray({"bills"}));
  EXPECT_EQ(db.applicationId(), 0);
  EXPECT_EQ(db.userVersion(), 0);
}

TEST(LedgerSchema, ReapplyingToACurrentFileChangesNothing) {
  LedgerTestFolder folder;
  const QString path = folder.path();
  {
    auto db = SqliteDatabase::open(path);
    applyLedgerSchema(db);
    db.exec("INSERT INTO table_reservations VALUES ('t1', 'now')");
  }
  const std::string before = quorvel::testing::dumpLedgerRows(path);
  auto db = SqliteDatabase::open(path);
  applyLedgerSchema(db);
  // The row dump doesn't cover triggers, so they are counted: 3 each for ledger_meta,
  // fiscal_events and shifts, 12 for orders, 6 for sessions and 7 for bills make 34.
  EXPECT_EQ(namesOf(db, "trigger").size(), 34u);
  EXPECT_EQ(quorvel::testing::dumpLedgerRows(path), before);
}

// The application id decides before the version does: 7/5 is foreign although 5 is the current
// version. Only 0/0 counts as a new file, so 0/5 is foreign as well. With the right id, 4 and 0
// are older and 6 is newer.
TEST(LedgerSchema, RefusesFilesByTheirIdentityMarks) {
  const std::string foreign = "This file is not an Quorvel sales file.";
  const std::string older = "These sales records were saved by an older version of Quorvel.";
  const std::string newer = "These sales records were saved by a newer version of Quorvel. Update the app.";
  const struct {
    std::int64_t applicationId, userVersion;
    std::string message;  // empty: no refusal
  } cases[] = {
      {0, 0, ""},           {1364350540, 5, ""},     {1364350540, 4, older},   {1364350540, 0, older},
      {1364350540, 6, newer}, {7, 5, foreign},        {0, 5, foreign},          {-1, 0, foreign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.applicationId) + "/" + std::to_string(c.userVersion));
    const auto refusal = ledgerFileRefusal(c.applicationId, c.userVersion);
    if (c.message.empty()) {
      EXPECT_FALSE(refusal);
      continue;
    }
    ASSERT_TRUE(refusal);
    try {
      std::rethrow_exception(refusal);
    } catch (const FriendlyMessageException& e) {
      EXPECT_EQ(e.what(), c.message);
      // The catch takes the shared base class, so the cast is what shows that each message comes
      // with its own exception type.
      const bool typeFits = c.message == foreign ? dynamic_cast<const DamagedLedgerFileException*>(&e) != nullptr
                            : c.message == older ? dynamic_cast<const OlderLedgerFormatException*>(&e) != nullptr
                                                 : dynamic_cast<const NewerLedgerFormatException*>(&e) != nullptr;
      EXPECT_TRUE(typeFits);
    }
  }
}

// The file gets only the marks of version 4 and no tables. An empty table list afterwards shows
// that the refusal comes before anything is created.
TEST(LedgerSchema, ARefusedFileIsNotTouched) {
  LedgerTestFolder folder;
  const QString path = folder.path();
  quorvel::testing::execOnFile(path, "PRAGMA user_version = 4; PRAGMA application_id = 1364350540;");
  auto db = SqliteDatabase::open(path);
  EXPECT_THROW(applyLedgerSchema(db), OlderLedgerFormatException);
  EXPECT_TRUE(namesOf(db, "table").empty());
  EXPECT_EQ(db.userVersion(), 4);
}
