/*
 * Tests the record of which rows changed since a given mark, first on LedgerRowChanges alone and
 * then through an open LedgerDatabase. A mark is taken, rows are written, and the question for one
 * table gives either the changed row ids or nullopt. An empty list means that nothing changed;
 * nullopt means that the log cannot tell, so a caller has to reckon with any change. Code that
 * treats the two alike would miss changes.
 */
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_row_changes.h"
#include "core/platform/sqlite_database.h"
#include "ledger_test_files.h"

#include <gmock/gmock.h>

using namespace quorvel;
using quorvel::testing::LedgerTestFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

namespace {

using Rows = std::vector<std::int64_t>;

TEST(LedgerRowChanges, TellsTheRowsOfATableChangedAfterAMark) {
  LedgerRowChanges log(4);
  const auto start = log.mark();
  log.record("orders", 7);
  log.record("bills", 1);
  const auto afterFirst = log.mark();
  log.record("orders", 3);
  log.record("orders", 7);

  // Recorded as 7, 3, 7 and told as 3, 7: in ascending order, with the repeat gone.
  EXPECT_THAT(log.changedSince("orders", start), Optional(ElementsAre(3, 7)));  // each row once
  EXPECT_THAT(log.changedSince("orders", afterFirst), Optional(ElementsAre(3, 7)));
  EXPECT_THAT(log.changedSince("bills", afterFirst), Optional(IsEmpty()));
  EXPECT_THAT(log.changedSince("sessions", start), Optional(IsEmpty()));  // never written
  EXPECT_THAT(log.changedSince("orders", log.mark()), Optional(IsEmpty()));
  EXPECT_EQ(log.changedSince("orders", log.mark() + 1), std::nullopt);  // a mark it never gave
}

TEST(LedgerRowChanges, CannotTellOnceItForgotOrNoLongerHoldsTheChanges) {
  // The limit of 3 holds for each table by itself, not for the log as a whole.
  LedgerRowChanges log(3);
  const auto start = log.mark();
  log.record("bills", 1);
  const auto beforeOrders = log.mark();
  for (std::int64_t row = 1; row <= 3; ++row) log.record("orders", row);
  EXPECT_THAT(log.changedSince("orders", beforeOrders), Optional(ElementsAre(1, 2, 3)));
  log.record("orders", 4);  // the first order change is let go
  EXPECT_EQ(log.changedSince("orders", beforeOrders), std::nullopt);
  // Each record moves the mark on by one, so this mark lies just after order 1, the change that
  // was let go, and what follows it is still complete.
  EXPECT_THAT(log.changedSince("orders", beforeOrders + 1), Optional(ElementsAre(2, 3, 4)));
  EXPECT_THAT(log.changedSince("bills", start), Optional(ElementsAre(1)));  // another table keeps its own

  const auto beforeForget = log.mark();
  log.forget();
  EXPECT_EQ(log.changedSince("bills", start), std::nullopt);
  // beforeForget was the newest mark, yet it no longer counts, while a mark taken now does.
  // forget() therefore has to move the mark on as well as drop the changes.
  EXPECT_EQ(log.changedSince("orders", beforeForget), std::nullopt);
  EXPECT_THAT(log.changedSince("orders", log.mark()), Optional(IsEmpty()));
}

std::unique_ptr<LedgerDatabase> openLedger(const QString& path) {
  return LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false);
}

// Gives the seq of the new event, which is also the row id that rowsChangedSince reports for
// fiscal_events.
std::int64_t appendExport(LedgerDatabase& db) {
  return db.transaction([&] {
    return db.appendEvent(std::nullopt, fiscal_event_kind::kExport, {{"days", nlohmann::ordered_json::array()}}, "biz_1");
  });
}

// Rows written through the file's own connection are told whether anyone listens; anything it
// cannot vouch for (a rollback, another connection, another file) reads as "cannot tell".
TEST(LedgerRowChanges, ASalesFileTellsWhatItsConnectionChangedAndNothingItCannotVouchFor) {
  LedgerTestFolder folder;
  auto db = openLedger(folder.path());
  db->rowsChangedSince("fiscal_events", db->rowChangeMark());  // the data version as of now

  auto mark = db->rowChangeMark();
  const auto seq = appendExport(*db);
  EXPECT_THAT(db->rowsChangedSince("fiscal_events", mark), Optional(ElementsAre(seq)));
  EXPECT_THAT(db->rowsChangedSince("orders", mark), Optional(IsEmpty()));

  mark = db->rowChangeMark();
  EXPECT_THROW(db->transaction([&] {
    db->appendEvent(std::nullopt, fiscal_event_kind::kExport, {{"days", nlohmann::ordered_json::array()}}, "biz_1");
    throw std::runtime_error("printer on fire");
  }),
               std::runtime_error);
  EXPECT_EQ(db->rowsChangedSince("fiscal_events", mark), std::nullopt);
  // The failed transaction did not write to orders, but after a rollback the answer is unknown for
  // this table too.
  EXPECT_EQ(db->rowsChangedSince("orders", mark), std::nullopt);

  mark = db->rowChangeMark();
  {
    auto other = SqliteDatabase::open(folder.path());
    other.exec("INSERT INTO table_reservations (table_id, reserved_at) VALUES ('t1', '2025-03-08T12:00:00.000000Z')");
  }
  EXPECT_EQ(db->rowsChangedSince("table_reservations", mark), std::nullopt);
  mark = db->rowChangeMark();
  // A mark taken after the outside write is good again: nothing has changed since, so the answer
  // is an empty list and not nullopt.
  EXPECT_THAT(db->rowsChangedSince("table_reservations", mark), Optional(IsEmpty()));

  LedgerTestFolder otherFolder;
  auto otherFile = openLedger(otherFolder.path());
  // A mark counts only in the file that gave it; asked about one from db, the other file cannot
  // tell.
  EXPECT_EQ(otherFile->rowsChangedSince("fiscal_events", mark), std::nullopt);
  otherFile->dispose();
  db->dispose();
}

}  // namespace
