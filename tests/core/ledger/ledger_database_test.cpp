/*
 * Exercises an open ledger through LedgerDatabase: what a new file contains, what reopening leaves
 * alone, which opens are refused, and how events, transactions and notices hang together. Each
 * test works in its own LedgerTestFolder, so in a new ledger seq 1 is the genesis event and the
 * first event a test appends is seq 2. Events go in through appendEvent inside transaction().
 * Event notices follow the commit directly, while table notices wait for the Qt event loop, which
 * is why some tests call processEvents before they look.
 */
#include "core/errors/error_types.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_event_hash.h"
#include "core/ledger/training_switch.h"
#include "core/platform/clock.h"
#include "core/platform/sqlite_database.h"
#include "ledger_test_files.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gmock/gmock.h>

using namespace quorvel;
using quorvel::testing::dumpLedgerRows;
using quorvel::testing::LedgerTestFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Fixes the app version, business and register id that the expected meta rows and genesis payloads
// below spell out; a change here has to be made there too.
std::unique_ptr<LedgerDatabase> openLedger(const QString& path, bool training = false,
                                           const std::optional<LedgerReplacement>& replaces = std::nullopt) {
  return LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_18c0a1b2c3d4e5f6a", training, replaces);
}

// Reads in rowid order, not by key, so a test can check the order of the entries and pick them by
// index.
std::vector<std::pair<std::string, std::string>> metaOf(LedgerDatabase& db) {
  std::vector<std::pair<std::string, std::string>> meta;
  for (const auto& row : db.select("SELECT key, value FROM ledger_meta ORDER BY rowid"))
    meta.emplace_back(row.text("key"), row.text("value"));
  return meta;
}

std::int64_t pragma(LedgerDatabase& db, const char* name) {
  auto statement = db.prepare(std::string("PRAGMA ") + name);
  EXPECT_TRUE(statement.step());
  return statement.columnInt64(0);
}

}  // namespace

TEST(LedgerDatabase, ANewFileGetsItsIdentityAndGenesisEvent) {
  // Leading zeros in the microseconds show that createdAt keeps all six digits.
  ScopedVirtualClock clock(Instant::parseLedgerText("2025-03-07T18:04:09.000250Z"));
  LedgerTestFolder folder;
  auto db = openLedger(folder.path());
  EXPECT_THAT(metaOf(*db), ElementsAre(std::pair<std::string, std::string>("businessId", "biz_1"),
                                       std::pair<std::string, std::string>("registerId", "device_18c0a1b2c3d4e5f6a"),
                                       std::pair<std::string, std::string>("createdAt", "2025-03-07T18:04:09.000250Z"),
                                       std::pair<std::string, std::string>("createdByAppVersion", "2.2.0+21"),
                                       std::pair<std::string, std::string>("schemaVersion", "5")));
  const auto events = db->select("SELECT * FROM fiscal_events");
  ASSERT_EQ(events.size(), 1u);
  const auto& genesis = events.front();
  EXPECT_EQ(genesis.integer("seq"), 1);
  EXPECT_EQ(genesis.text("kind"), "genesis");
  EXPECT_TRUE(genesis.isNull("actor_uid"));
  EXPECT_EQ(genesis.text("ref_id"), "biz_1");
  // The keys stand in alphabetical order, and the text has to match to the byte because the
  // payload goes into the event's hash. schemaVersion is a number here but text in ledger_meta.
  EXPECT_EQ(genesis.text("payload"),
            R"({"appVersion":"2.2.0+21","businessId":"biz_1","registerId":"device_18c0a1b2c3d4e5f6a","schemaVersion":5})");
  EXPECT_EQ(genesis.text("prev_hash"), std::string(64, '0'));
  EXPECT_EQ(db->genesisHash(), genesis.text("hash"));
  EXPECT_EQ(db->headHash(), genesis.text("hash"));
  EXPECT_EQ(db->lastSeq(), 1);
  EXPECT_EQ(db->eventCount(), 1);
  EXPECT_EQ(db->replacesFile(), std::nullopt);

  // The journal mode is kept in the file, but synchronous and foreign_keys belong to a connection
  // and start from defaults on a new one, so they are read through the ledger's own.
  auto journal = db->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(journal.step());
  EXPECT_EQ(journal.columnText(0), "wal");
  EXPECT_EQ(pragma(*db, "synchronous"), 2);  // FULL
  EXPECT_EQ(pragma(*db, "foreign_keys"), 1);
}

TEST(LedgerDatabase, ATrainingFileThatReplacesAHeldOneSaysSo) {
  LedgerTestFolder folder;
  auto db = openLedger(folder.path("training-ledger.sqlite"), true,
                       LedgerReplacement{"TRAINING-ledger-2025-03-07-090102.sqlite", "Ann Lee", "uid_ann"});
  const auto meta = metaOf(*db);
  ASSERT_EQ(meta.size(), 7u);
  // The five common entries come first, so mode and replaces are found at 5 and 6.
  EXPECT_EQ(meta[5], (std::pair<std::string, std::string>("mode", "training")));
  EXPECT_EQ(meta[6], (std::pair<std::string, std::string>("replaces", "TRAINING-ledger-2025-03-07-090102.sqlite")));
  EXPECT_EQ(db->replacesFile(), "TRAINING-ledger-2025-03-07-090102.sqlite");
  const auto genesis = db->select("SELECT actor_uid, payload FROM fiscal_events").front();
  // The user named in the LedgerReplacement becomes the actor of the genesis event; a plain new
  // file has null there.
  EXPECT_EQ(genesis.text("actor_uid"), "uid_ann");
  EXPECT_EQ(genesis.text("payload"),
            R"({"actorName":"Ann Lee","appVersion":"2.2.0+21","businessId":"biz_1","mode":"training",)"
            R"("registerId":"device_18c0a1b2c3d4e5f6a","replaces":"TRAINING-ledger-2025-03-07-090102.sqlite",)"
            R"("schemaVersion":5})");
}

TEST(LedgerDatabase, ReopeningChangesNoData) {
  LedgerTestFolder folder;
  openLedger(folder.path())->dispose();
  const std::string before = dumpLedgerRows(folder.path());
  auto db = openLedger(folder.path());
  EXPECT_EQ(db->eventCount(), 1);
  db->dispose();
  // A second genesis event or a rewritten meta row would show as a difference here.
  EXPECT_EQ(dumpLedgerRows(folder.path()), before);
}

TEST(LedgerDatabase, RefusesABusinessIdThatCannotNameAFolder) {
  LedgerTestFolder folder;
  // Empty, the parent folder, both path separators, a space, and a name too long at 129
  // characters.
  for (const std::string& id : std::vector<std::string>{"", "..", "a/b", "a\\b", "biz 1", std::string(129, 'a')}) {
    EXPECT_THROW(LedgerDatabase::open(folder.path(), "2.2.0+21", id, "device_1", false), StateError) << id;
  }
  // The id is checked before the file is made, so a refused call leaves nothing behind.
  EXPECT_FALSE(QFileInfo::exists(folder.path()));
}

TEST(LedgerDatabase, AFileLockedByAnotherProgramFailsAtOpen) {
  LedgerTestFolder folder;
  openLedger(folder.path())->dispose();
  auto other = SqliteDatabase::open(folder.path());
  // IMMEDIATE takes the write lock right away; a plain BEGIN would hold no lock until its first
  // statement, and the open below could succeed.
  other.exec("BEGIN IMMEDIATE");
  try {
    openLedger(folder.path());
    FAIL() << "opened a locked file";
  } catch (const SqliteException& e) {
    EXPECT_EQ(e.primaryCode(), 5);  // SQLITE_BUSY, at once: no busy wait
  }
  other.exec("ROLLBACK");
}

TEST(LedgerDatabase, EventNoticesFollowTheCommitInOrder) {
  LedgerTestFolder folder;
  auto db = openLedger(folder.path());
  std::vector<std::string> notices;
  auto subscription = db->listenChanges([&](const std::string& notice) { notices.push_back(notice); });

  // transaction() hands back what its body returns, here the two seqs, 2 and 3 after the genesis.
  const auto seqs = db->transaction([&] {
    const auto first = db->appendEvent(std::string("uid_1"), fiscal_event_kind::kDayCashedIn,
                                       {{"uid", "uid_1"}, {"dayId", "2025-03-07"}, {"actorName", "Ann"}}, "2025-03-07");
    EXPECT_TRUE(notices.empty());  // nothing is told before the commit
    const auto second = db->appendEvent(std::string("uid_1"), fiscal_event_kind::kExport,
                                        {{"days", {"2025-03-07"}}, {"eventCount", 2}}, "biz_1");
    return std::make_pair(first, second);
  });
  EXPECT_EQ(seqs, std::make_pair(std::int64_t(2), std::int64_t(3)));
  // Checked before the event loop runs: event notices have been delivered by the time
  // transaction() returns.
  EXPECT_THAT(notices, ElementsAre("event:day_cashed_in", "event:export"));

  QCoreApplication::processEvents();  // table notices come through the event loop
  // There is one table notice per inserted row, so fiscal_events comes twice.
  EXPECT_THAT(notices, ElementsAre("event:day_cashed_in", "event:export", "fiscal_events", "fiscal_events"));
}

TEST(LedgerDatabase, AFailedTransactionLeavesNoEventAndNoEventNotice) {
  LedgerTestFolder folder;
  auto db = openLedger(folder.path());
  std::vector<std::string> notices;
  auto subscription = db->listenChanges([&](const std::string& notice) { notices.push_back(notice); });
  const std::string before = dumpLedgerRows(folder.path());

  // Three ways to fail follow, each with an event already appended: an exception from the body, a
  // nested transaction, and a statement that SQLite refuses.
  EXPECT_THROW(db->transaction([&] {
    db->appendEvent(std::nullopt, fiscal_event_kind::kExport, {{"days", nlohmann::ordered_json::array()}}, "biz_1");
    throw std::runtime_error("printer on fire");
  }),
               std::runtime_error);
  // A transaction inside another fails, and so does the outer one.
  EXPECT_THROW(db->transaction([&] {
    db->appendEvent(std::nullopt, fiscal_event_kind::kExport, {{"days", nlohmann::ordered_json::array()}}, "biz_1");
    db->transaction([] {});
  }),
               StateError);
  // A rule that refuses an insert rolls back the event appended before it.
  EXPECT_THROW(db->transaction([&] {
    db->appendEvent(std::nullopt, fiscal_event_kind::kExport, {{"days", nlohmann::ordered_json::array()}}, "biz_1");
    db->prepare("DELETE FROM ledger_meta").run();
  }),
               SqliteException);

  QCoreApplication::processEvents();
  // Only event notices are ruled out. Table notices are let through, whether or not any came for
  // rows that were rolled back.
  for (const auto& notice : notices) EXPECT_THAT(notice, ::testing::Not(HasSubstr("event:")));
  EXPECT_EQ(dumpLedgerRows(folder.path()), before);
  // The rolled-back events used up no seq, so the next one appended would be 2.
  EXPECT_EQ(db->lastSeq(), 1);
}

TEST(LedgerDatabase, AppendingOutsideATransactionIsAStateError) {
  LedgerTestFolder folder;
  auto db = openLedger(folder.path());
  const nlohmann::ordered_json payload = {{"uid", "u"}};
  try {
    db->appendEvent(std::nullopt, fiscal_event_kind::kAcceptance, payload, "u");
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "appendEvent must run inside transaction()");
  }
  // Inside the bare transaction wrapper, which keeps no pending notices, it is refused too.
  EXPECT_THROW(runLedgerTransaction(db->connection(),
                                    [&] { db->appendEvent(std::nullopt, fiscal_event_kind::kAcceptance, payload, "u"); }),
               StateError);
  // The second try did run in a transaction, but not in one begun by transaction(), and that is
  // what appendEvent asks for.
  EXPECT_EQ(db->lastSeq(), 1);
}

TEST(LedgerDatabase, DisposeEndsTheChangeNoticesOnce) {
  LedgerTestFolder folder;
  auto db = openLedger(folder.path());
  int ended = 0;
  auto subscription = db->listenChanges([](const std::string&) {}, [&] { ++ended; });
  db->dispose();
  // A second dispose has no effect: the end callback has run once and is not run again.
  db->dispose();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(db->isDisposed());
  EXPECT_FALSE(subscription.isActive());
  EXPECT_THROW(db->lastSeq(), StateError);
}

TEST(LedgerDatabase, TrainingSwitchesAreRecordedOnlyWhenTheyChangeTheMode) {
  LedgerTestFolder folder;
  auto db = openLedger(folder.path());
  EXPECT_FALSE(readTrainingMode(*db));
  // A new file reads as not in training, so switching training off changes nothing and writes
  // nothing.
  recordTrainingSwitch(*db, "device_1", false, "uid_1");
  EXPECT_EQ(db->lastSeq(), 1);
  recordTrainingSwitch(*db, "device_1", true, "uid_1");
  // Already on, so no event is added. Of the four calls two write, as seq 2 and seq 3.
  recordTrainingSwitch(*db, "device_1", true, "uid_1");
  EXPECT_TRUE(readTrainingMode(*db));
  recordTrainingSwitch(*db, "device_1", false, "uid_2");
  EXPECT_FALSE(readTrainingMode(*db));
  std::vector<std::string> written;
  // seq > 1 leaves out the genesis event, which is no switch and has a null actor_uid.
  for (const auto& row : db->select("SELECT kind, actor_uid, ref_id, payload FROM fiscal_events WHERE seq > 1"))
    written.push_back(row.text("kind") + " " + row.text("actor_uid") + " " + row.text("ref_id") + " " + row.text("payload"));
  EXPECT_THAT(written, ElementsAre(R"(training_on uid_1 device_1 {"deviceId":"device_1","on":true,"uid":"uid_1"})",
                                   R"(training_off uid_2 device_1 {"deviceId":"device_1","on":false,"uid":"uid_2"})"));
}
