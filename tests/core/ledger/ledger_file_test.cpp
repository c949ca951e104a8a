/*
 * Covers what happens when a ledger file is met on disk. Files are made by createLedger, by
 * createTradedLedger or by raw SQL, some are altered with execOnFile, and they are then handed to
 * LedgerDatabase::open, ledgerFileHoldsCashIn or ledgerFileSet. A refused open must throw the
 * right exception type and leave the file's bytes as they were, so they are read before the open
 * and compared after it. Such files are closed first: dispose() brings everything into the main
 * file, and until then recent events may sit in the write-ahead log beside it.
 */
#include "core/errors/error_types.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_event_hash.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/ledger/ledger_file.h"
#include "core/platform/sqlite_database.h"
#include "ledger_test_files.h"

#include <QFile>

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <memory>

using namespace quorvel;
using quorvel::testing::execOnFile;
using quorvel::testing::LedgerTestFolder;

namespace {

// Writes each event in a transaction of its own, with ref as both its ref_id and its dayId. The
// ref is not checked on the way in, which lets the cases below plant "soon" or 2025-02-30 as a
// day.
void createLedger(const QString& path, const std::string& businessId = "biz_1", bool training = false,
                  const std::vector<std::pair<std::string_view, std::string>>& events = {}) {
  auto db = LedgerDatabase::open(path, "2.2.0+21", businessId, "device_1", training);
  for (const auto& [kind, ref] : events)
    db->transaction([&] { db->appendEvent(std::string("uid_1"), kind, {{"dayId", ref}}, ref); });
  db->dispose();
}

// A file that is missing or cannot be opened gives an empty array, so two missing files compare
// equal; a test that needs a real file has to check for that.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class Outcome { Opens, Damaged, Older, Newer, Mismatch };

}  // namespace

TEST(LedgerFile, OpeningGivesEachKindOfFileItsOutcome) {
  using fiscal_event_kind::kDayCashedIn;
  using fiscal_event_kind::kDayCashedOut;
  // The older and newer files carry the same application_id and differ in user_version alone, 4
  // and 6 on either side of the current 5. The file with user_version 5 but another application_id
  // is refused as foreign, so a fitting version does not make up for a wrong id.
  const struct {
    const char* name;
    std::function<void(const QString&)> make;  // leaves nothing at the path when empty
    bool training;
    Outcome outcome;
    std::string message;
  } cases[] = {
      {"missing", nullptr, false, Outcome::Opens, ""},
      {"zero bytes", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); }, false, Outcome::Opens, ""},
      {"current", [](const QString& p) { createLedger(p, "biz_1", false, {{kDayCashedIn, "2025-03-07"}}); }, false,
       Outcome::Opens, ""},
      {"current training", [](const QString& p) { createLedger(p, "biz_1", true); }, true, Outcome::Opens, ""},
      {"another program's database", [](const QString& p) { execOnFile(p, "CREATE TABLE notes (x)"); }, false,
       Outcome::Damaged, "This file is not an Quorvel sales file."},
      {"another program's marks",
       [](const QString& p) { execOnFile(p, "PRAGMA application_id = 7; PRAGMA user_version = 5;"); }, false,
       Outcome::Damaged, "This file is not an Quorvel sales file."},
      {"not a database",
       [](const QString& p) {
         QFile f(p);
         f.open(QIODevice::WriteOnly);
         // Long enough to hold a database header but without one, so SQLite itself gives up on it
         // with code 26.
         f.write(QByteArray(8192, 'x'));
       },
       false, Outcome::Damaged, "The sales file is damaged."},
      {"older", [](const QString& p) { execOnFile(p, "PRAGMA application_id = 1364350540; PRAGMA user_version = 4;"); },
       false, Outcome::Older, "These sales records were saved by an older version of Quorvel."},
      {"newer", [](const QString& p) { execOnFile(p, "PRAGMA application_id = 1364350540; PRAGMA user_version = 6;"); },
       false, Outcome::Newer, "These sales records were saved by a newer version of Quorvel. Update the app."},
      {"missing tables",
       [](const QString& p) {
         createLedger(p);
         // Dropped in the opposite order to the message, which names bills before
         // table_reservations.
         execOnFile(p, "DROP TABLE table_reservations; DROP TABLE bills;");
       },
       false, Outcome::Damaged, "The sales file is missing its bills, table_reservations records."},
      {"no owner",
       [](const QString& p) {
         createLedger(p);
         execOnFile(p, "DROP TRIGGER ledger_meta_no_delete; DELETE FROM ledger_meta WHERE key = 'businessId';");
       },
       false, Outcome::Damaged, "The sales file does not say which restaurant it belongs to."},
      {"another restaurant", [](const QString& p) { createLedger(p, "biz_2"); }, false, Outcome::Mismatch,
       "These sales records belong to a different restaurant."},
      {"training in place of real", [](const QString& p) { createLedger(p, "biz_1", true); }, false, Outcome::Mismatch,
       "Training sales were found in place of the real sales records."},
      {"real in place of training", [](const QString& p) { createLedger(p); }, true, Outcome::Mismatch,
       "Real sales were found in place of the training sales."},
      {"cash out of no date",
       [](const QString& p) { createLedger(p, "biz_1", false, {{kDayCashedIn, "2025-03-07"}, {kDayCashedOut, "soon"}}); },
       false, Outcome::Damaged, "The sales file cannot say which day is open."},
      {"cash in of an impossible date",
       [](const QString& p) { createLedger(p, "biz_1", false, {{kDayCashedIn, "2025-02-30"}}); }, false,
       Outcome::Damaged, "The sales file cannot say which day is open."},
      {"an old bad cash out, a good latest one",
       [](const QString& p) {
         // Only the newest cash out has to name a real day; the bad one before it is passed over.
         createLedger(p, "biz_1", false, {{kDayCashedOut, "soon"}, {kDayCashedOut, "2025-03-07"}});
       },
       false, Outcome::Opens, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerTestFolder folder;
    const QString path = folder.path();
    // An empty function leaves no file, and open() then makes a new ledger.
    if (c.make) c.make(path);
    const QByteArray before = bytesOf(path);
    try {
      auto db = LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", c.training);
      EXPECT_EQ(c.outcome, Outcome::Opens) << "opened";
      EXPECT_GE(db->eventCount(), 1);
      // Skips the byte comparison below, since a file that opens may rightly change: a missing one
      // has just been created.
      continue;
    } catch (const DamagedLedgerFileException& e) {
      EXPECT_EQ(c.outcome, Outcome::Damaged);
      EXPECT_EQ(e.what(), c.message);
      if (c.message == "The sales file is damaged.") {
        // Here SQLite reports the damage, with code 26, SQLITE_NOTADB, and the exception must pass
        // that on as its cause. ASSERT leaves the test before a missing cause could be
        // dereferenced.
        ASSERT_TRUE(e.cause());
        EXPECT_EQ(e.cause()->primaryCode(), 26);
      }
    } catch (const OlderLedgerFormatException& e) {
      EXPECT_EQ(c.outcome, Outcome::Older);
      EXPECT_EQ(e.what(), c.message);
    } catch (const NewerLedgerFormatException& e) {
      EXPECT_EQ(c.outcome, Outcome::Newer);
      EXPECT_EQ(e.what(), c.message);
    } catch (const LedgerMismatchException& e) {
      EXPECT_EQ(c.outcome, Outcome::Mismatch);
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(bytesOf(path), before) << "a refused file was changed";
  }
}

TEST(LedgerFile, TellsWhetherAFileHoldsACashIn) {
  const struct {
    const char* name;
    std::function<void(const QString&)> make;
    // True takes a cash in, in a file of real sales, of the restaurant asked about. A training
    // file or one of biz_2 gives false although the event is there.
    bool holds;
  } cases[] = {
      {"missing", nullptr, false},
      {"empty", [](const QString& p) { execOnFile(p, "SELECT 1"); }, false},
      {"only its genesis", [](const QString& p) { createLedger(p); }, false},
      {"cashed in", [](const QString& p) { createLedger(p, "biz_1", false, {{fiscal_event_kind::kDayCashedIn, "2025-03-07"}}); },
       true},
      {"training, cashed in",
       [](const QString& p) { createLedger(p, "biz_1", true, {{fiscal_event_kind::kDayCashedIn, "2025-03-07"}}); }, false},
      {"another restaurant's",
       [](const QString& p) { createLedger(p, "biz_2", false, {{fiscal_event_kind::kDayCashedIn, "2025-03-07"}}); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerTestFolder folder;
    if (c.make) c.make(folder.path());
    EXPECT_EQ(ledgerFileHoldsCashIn(folder.path(), "biz_1"), c.holds);
  }
  LedgerTestFolder folder;
  execOnFile(folder.path(), "PRAGMA application_id = 1364350540; PRAGMA user_version = 9;");
  // A newer format is an error and not a false, because a false would say that the file holds no
  // cash in.
  EXPECT_THROW(ledgerFileHoldsCashIn(folder.path(), "biz_1"), NewerLedgerFormatException);
}

TEST(LedgerFile, TheFileSetFollowsTheWriteAheadSideFiles) {
  LedgerTestFolder folder;
  const QString path = folder.path();
  EXPECT_TRUE(ledgerFileSet(path).isEmpty());
  auto db = LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false);
  db->transaction([&] { db->appendEvent(std::nullopt, fiscal_event_kind::kExport, {{"days", {}}}, "biz_1"); });
  EXPECT_EQ(ledgerFileSet(path), (QStringList{path, path + "-wal", path + "-shm"}));
  db->dispose();
  // Closing the last connection folds the log into the main file and removes both side files, so
  // one path is left.
  EXPECT_EQ(ledgerFileSet(path), QStringList{path});
}

namespace {

// The SQL in the cases below has this seq written out as 10. The two have to change together, or
// rehashSql would seal another row than the one edited.
constexpr std::int64_t kEditedSeq = 10;

// A file of `days` cash ins, each with an amount, closed: everything in the main file.
void createTradedLedger(const QString& path, int days) {
  auto db = LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false);
  // One transaction for all days means one commit, not 45,000 of them for the large file.
  db->transaction([&] {
    // Day 0 becomes seq 2, after the genesis, so seq 10 is day 8 and a file of 200 days ends at
    // seq 201. The seq in the payload is the day number, not the event's own.
    for (int day = 0; day < days; ++day)
      db->appendEvent(std::string("uid_1"), fiscal_event_kind::kDayCashedIn,
                      {{"dayId", "2025-03-07"}, {"float", 150.5}, {"seq", day}}, "2025-03-07");
  });
  db->dispose();
}

// Recomputes the hash of event `seq` from its fields as they now stand, as a forger would.
std::string rehashSql(std::int64_t seq, const QString& path) {
  auto connection = SqliteDatabase::open(path, SqliteOpenMode::ReadOnly);
  auto row = connection.prepare(
      "SELECT kind, occurred_at, register_id, actor_uid, ref_id, payload, prev_hash FROM fiscal_events WHERE seq = ?");
  row.bindInt64(1, seq);
  row.step();
  // Uses the ledger's own hash function, so the edited event is consistent in itself. The event
  // after it still carries the old hash as its prev_hash, and that link is where the chain breaks.
  const std::string hash =
      ledgerEventHash(seq, row.columnText(0), row.columnText(1), row.columnText(2),
                      row.isNull(3) ? std::nullopt : std::optional(row.columnText(3)), row.columnText(4),
                      row.columnText(5), row.columnText(6));
  return "UPDATE fiscal_events SET hash = '" + hash + "' WHERE seq = " + std::to_string(seq);
}

}  // namespace

// Every event is read back at open, not only the newest: an old one changed is found however far
// back it lies, whether or not its own hash was made to match again. A large file is read in spans
// side by side; a break at a span's edge is found as well as one inside a span.
TEST(LedgerFile, AnEventOfTheHistoryThatNoLongerReadsBackAsSealedIsDamage) {
  // A file of 45,000 days holds 45,001 events with its genesis, and seq 22501 is the middle one.
  // If open() comes to divide a file differently, that case needs another seq to lie at an edge.
  const struct {
    const char* name;
    int days;
    std::int64_t seq;
    bool rehash;
    const char* sql;
  } cases[] = {
      {"an old amount edited, its hash recomputed", 200, kEditedSeq, true,
       "UPDATE fiscal_events SET payload = replace(payload, '150.5', '15.5') WHERE seq = 10"},
      {"an old amount edited", 200, kEditedSeq, false,
       "UPDATE fiscal_events SET payload = replace(payload, '150.5', '15.5') WHERE seq = 10"},
      {"an old text no longer UTF-8, its hash recomputed", 200, kEditedSeq, true,
       "UPDATE fiscal_events SET kind = kind || CAST(X'FF' AS TEXT) WHERE seq = 10"},
      {"an old event linked past the one before it, its hash recomputed", 200, kEditedSeq, true,
       "UPDATE fiscal_events SET prev_hash = (SELECT hash FROM fiscal_events WHERE seq = 8) WHERE seq = 10"},
      {"the genesis event removed", 200, 0, false, "DELETE FROM fiscal_events WHERE seq = 1"},
      {"an old event removed", 200, 0, false, "DELETE FROM fiscal_events WHERE seq = 10"},
      {"an event in the middle of a large file edited", 45'000, 30'000, true,
       "UPDATE fiscal_events SET payload = replace(payload, '150.5', '15.5') WHERE seq = 30000"},
      {"the last event of a span of a large file edited", 45'000, 22'501, true,
       "UPDATE fiscal_events SET payload = replace(payload, '150.5', '15.5') WHERE seq = 22501"},
  };
  // Each size is built once and the cases work on copies. The map owns the folders, so they last
  // until the test ends.
  std::map<int, std::pair<std::unique_ptr<LedgerTestFolder>, QByteArray>> sound;  // a file of each size
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& made = sound[c.days];
    if (!made.first) {
      made.first = std::make_unique<LedgerTestFolder>();
      createTradedLedger(made.first->path(), c.days);
      // The untouched file must open first, or the refusal of an edited copy would say nothing
      // about the edit.
      EXPECT_NO_THROW(LedgerDatabase::open(made.first->path(), "2.2.0+21", "biz_1", "device_1", false)->dispose())
          << "the sound file was refused";
      made.second = bytesOf(made.first->path());
    }
    LedgerTestFolder folder;
    const QString path = folder.path();
    // Copying the main file is enough: the ledger was closed, so no log lies beside it.
    QFile::copy(made.first->path(), path);
    execOnFile(path, "DROP TRIGGER fiscal_events_no_update; DROP TRIGGER fiscal_events_no_delete; " + std::string(c.sql));
    // Must follow the edit, since it hashes the fields as they stand in the file. rehashSql has
    // returned, and its connection is closed, before execOnFile starts.
    if (c.rehash) execOnFile(path, rehashSql(c.seq, path));
    const QByteArray before = bytesOf(path);
    EXPECT_THROW(
        {
          try {
            LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false);
          } catch (const DamagedLedgerFileException& e) {
            EXPECT_STREQ(e.what(), "The sales file is damaged.");
            // Thrown on so that EXPECT_THROW still sees the type; the inner catch is there only to
            // read the message.
            throw;
          }
        },
        DamagedLedgerFileException);
    EXPECT_EQ(bytesOf(path), before) << "a refused file was changed";
  }
}

// A write-ahead log applies to whatever file it lies beside. The log of another file of the same
// restaurant beside a file with its own history would show that file's history in place of this
// one's: it is damage, and neither the file nor the log is touched. The file's own log, with the
// main file already holding events, is taken as it always was.
TEST(LedgerFile, AWriteAheadLogOfAnotherFileIsDamage) {
  LedgerTestFolder folder;
  const QString path = folder.path();
  createTradedLedger(path, 162);

  const QString own = folder.path(QStringLiteral("own.sqlite"));
  const QString other = folder.path(QStringLiteral("other.sqlite"));
  {
    // This file's own log of a run that ended without closing: the main file and its log copied.
    auto db = LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false);
    db->transaction([&] { db->appendEvent(std::nullopt, fiscal_event_kind::kExport, {{"days", {}}}, "biz_1"); });
    // Copied while the ledger is open, before closing could move the export from the log into the
    // main file. The -shm file is left out, as SQLite rebuilds it from the log.
    ASSERT_TRUE(QFile::copy(path, own));
    ASSERT_TRUE(QFile::copy(path + "-wal", own + "-wal"));
    // Closing removes this file's own log, which clears the name for the other one below;
    // QFile::copy does not overwrite.
    db->dispose();
  }
  {
    // Another, newer file of the same restaurant, open with its events in its log.
    auto db = LedgerDatabase::open(other, "2.2.0+21", "biz_1", "device_1", false);
    // Makes 15 events with the genesis, against 163 in the file that this log is put beside.
    for (int i = 0; i < 14; ++i)
      db->transaction([&] { db->appendEvent(std::nullopt, fiscal_event_kind::kExport, {{"days", {}}}, "biz_1"); });
    ASSERT_TRUE(QFile::copy(other + "-wal", path + "-wal"));
    db->dispose();
  }

  const QByteArray file = bytesOf(path);
  const QByteArray log = bytesOf(path + "-wal");
  // bytesOf gives an empty array for a missing log, and the comparison after the open would then
  // prove nothing.
  ASSERT_FALSE(log.isEmpty());
  EXPECT_THROW(LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false), DamagedLedgerFileException);
  EXPECT_EQ(bytesOf(path), file);
  EXPECT_EQ(bytesOf(path + "-wal"), log);

  auto reopened = LedgerDatabase::open(own, "2.2.0+21", "biz_1", "device_1", false);
  // One genesis, 162 cash ins and the export from the log; 163 would mean that the log was
  // ignored.
  EXPECT_EQ(reopened->eventCount(), 164);
  reopened->dispose();
}
