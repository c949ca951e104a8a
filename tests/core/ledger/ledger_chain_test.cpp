/*
 * Proves that a ledger file can be checked without the ledger's own code. writeADay appends a
 * short day through LedgerDatabase, the file is closed, and firstBrokenSeq then reads the rows
 * back and rebuilds the hash chain by itself. One test expects an unbroken chain; the other
 * changes a closed file with plain SQL and expects the break at a given seq. The hash recipe is
 * thus written out a second time here, and a change of it in the ledger has to be made here too.
 */
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/platform/clock.h"
#include "core/platform/sqlite_database.h"
#include "ledger_test_files.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::testing::LedgerTestFolder;

namespace {

// Walks a sales file's event rows with nothing but SQL and SHA-256: every hash must be the digest
// of the row's eight fields joined by NUL, every prev_hash the hash before it, seqs 1, 2, 3, ...
// Gives the first seq that breaks the chain, or 0 when it is intact.
std::int64_t firstBrokenSeq(const QString& path) {
  auto db = SqliteDatabase::open(path, SqliteOpenMode::ReadOnly);
  auto rows = db.prepare(
      "SELECT seq, kind, occurred_at, register_id, actor_uid, ref_id, payload, prev_hash, hash "
      "FROM fiscal_events ORDER BY seq");
  // The genesis event has nothing before it and stores 64 zeros as its prev_hash, so the walk
  // starts from the same value.
  QByteArray previous(64, '0');
  std::int64_t expectedSeq = 1;
  while (rows.step()) {
    const std::int64_t seq = rows.columnInt64(0);
    QByteArray input = QByteArray::number(qlonglong(seq));
    for (int column = 1; column <= 7; ++column) {
      // The NUL goes in even when the column is null, so a null actor_uid leaves two NULs side by
      // side and the later fields keep their places.
      input += '\0';
      if (!rows.isNull(column)) input += QByteArray::fromStdString(rows.columnText(column));
    }
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex();
    const QByteArray stored = QByteArray::fromStdString(rows.columnText(8));
    // A removed row shows here as a gap: with seq 3 gone, seq 4 arrives while 3 is expected, and 4
    // is returned.
    if (seq != expectedSeq || rows.columnText(7) != previous.toStdString() || digest != stored) return seq;
    previous = stored;
    ++expectedSeq;
  }
  return 0;
}

// Adds four events in three transactions, seq 2 to 5 after the genesis. Between them they hold a
// quote, a line feed, non-ASCII text, fractions and a null actor, which must come back from the
// file in the same bytes that were hashed.
void writeADay(LedgerDatabase& db, VirtualClock& clock) {
  const auto at = [&](std::int64_t minutes) {
    // The steps add up: 5, 1 and 30 minutes from 09:00 end at 09:36.
    clock.advance(std::chrono::minutes(minutes));
    return clock.now().toLedgerText();
  };
  db.transaction([&] {
    db.appendEvent(std::string("uid_ann"), fiscal_event_kind::kDayCashedIn,
                   {{"uid", "uid_ann"}, {"dayId", "2025-03-07"}, {"actorName", "Ann \"Lee\"\n"}}, "2025-03-07");
  });
  at(5);
  db.transaction([&] {
    const nlohmann::ordered_json order = {
        {"id", "order_1741370649000250"},
        {"items", {{{"name", "Caf\xC3\xA9 au lait"}, {"quantity", 2}, {"basePrice", 3.5}}}},
        {"discountPercent", 0},
        {"taxRate", 0.13},
        {"submittedAt", at(1)}};
    db.appendEvent(std::string("uid_ann"), fiscal_event_kind::kOrderSubmitted, order, "order_1741370649000250");
  });
  at(30);
  db.transaction([&] {
    db.appendEvent(std::nullopt, fiscal_event_kind::kTrainingOn, {{"deviceId", "device_1"}, {"on", true}, {"uid", "u"}},
                   "device_1");
    db.appendEvent(std::string("uid_ann"), fiscal_event_kind::kDayCashedOut,
                   {{"uid", "uid_ann"}, {"dayId", "2025-03-07"}, {"actorName", "Ann"}}, "2025-03-07");
  });
}

}  // namespace

TEST(LedgerChain, AWrittenFileRecomputesFromItsRowsAlone) {
  ScopedVirtualClock clock(Instant::parseLedgerText("2025-03-07T09:00:00.000000Z"));
  LedgerTestFolder folder;
  auto db = LedgerDatabase::open(folder.path(), "2.2.0+21", "biz_1", "device_1", false);
  writeADay(*db, *clock);
  EXPECT_EQ(db->lastSeq(), 5);
  db->dispose();
  EXPECT_EQ(firstBrokenSeq(folder.path()), 0);
}

TEST(LedgerChain, TamperingWithARowBreaksTheChainThere) {
  ScopedVirtualClock clock;
  const char* tampering[] = {
      // Another tool drops the rule and edits an amount.
      ("DROP TRIGGER fiscal_events_no_update; UPDATE fiscal_events SET payload = replace(payload, '3.5', '0.5') "
       "WHERE seq = 3"),
      // ...or removes a fact and renumbers nothing.
      "DROP TRIGGER fiscal_events_no_delete; DELETE FROM fiscal_events WHERE seq = 3",
      // ...or claims an event was made by someone else.
      "DROP TRIGGER fiscal_events_no_update; UPDATE fiscal_events SET actor_uid = 'uid_bob' WHERE seq = 3",
  };
  for (const char* sql : tampering) {
    SCOPED_TRACE(sql);
    LedgerTestFolder folder;
    auto db = LedgerDatabase::open(folder.path(), "2.2.0+21", "biz_1", "device_1", false);
    writeADay(*db, *clock);
    db->dispose();
    quorvel::testing::execOnFile(folder.path(), sql);
    // An edited row fails at its own seq, 3, because its stored hash no longer fits. After the
    // deletion the first row to fail is the next one, 4.
    EXPECT_EQ(firstBrokenSeq(folder.path()), 3 + (std::string(sql).find("DELETE") != std::string::npos ? 1 : 0));
  }
}
