// A sales file through crashes and damage: a file whose creation or whose writes were cut short
// opens again with every acknowledged write, and a damaged file is set aside and held, never
// written into.
#include "sales_test_support.h"
#include "sqlite_kill_switch.h"

#include "core/data/sales/local_sales_repository.h"
#include "core/data/sales/sales_file_exceptions.h"
#include "core/data/sales/unusable_sales_file.h"
#include "core/errors/error_types.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/sqlite_database.h"
#include "support/run_task.h"
#include "support/started_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <unistd.h>

namespace quorvel::testing {
namespace {

constexpr const char* kBusiness = "biz_1";
const QString kHeldText = QStringLiteral(
    "The sales records on this device could not be opened. A copy was saved to Documents › Quorvel Sales Data - "
    "Set Aside › unreadable.");
const QString kOlderSavedText =
    QStringLiteral("Sales from the older version were saved to Documents › Quorvel Sales Data - Set Aside › older-version.");

class SalesFileDurabilityTest : public ::testing::Test {
 public:
  QString path() const { return device_.filePath(QStringLiteral("ledger.sqlite")); }
  QString heldFolder() const { return device_.filePath(QStringLiteral("unreadable/held")); }

  // Copies into the test's Documents folder, as the device writer does (a copy kept refuses).
  SaveToDocuments saver() {
    const QString base = documents_.path();
    return [base, this](std::vector<ExportFile> files) -> QCoro::Task<void> {
      for (const auto& file : files) {
        const QString folder = base + QLatin1Char('/') + file.relativeFolder;
        QDir().mkpath(folder);
        const QString target = folder + QLatin1Char('/') + file.fileName;
        if (file.keepIfExistsMessage && QFileInfo::exists(target))
          throw ExportFileKeptException(file.keepIfExistsMessage->toStdString());
        if (!QFile::copy(*file.sourcePath, target)) throw FileSystemException("copy failed");
        saved_.push_back(file.fileName);
      }
      co_return;
    };
  }

  std::shared_ptr<LedgerDatabase> open(TellStaff tell = {}) {
    return runTask(
        openLedgerFile(path(), "1.0+1", kBusiness, "reg", std::move(tell), false, saver(), runningInProduction()));
  }
  void clearFolders() {
    for (const QString& folder : {device_.path(), documents_.path()}) {
      QDir(folder).removeRecursively();
      QDir().mkpath(folder);
    }
  }

  // The open's refusal text, or none when it opened (the database is then closed again).
  std::optional<std::string> openRefusal() {
    try {
      open()->dispose();
      return std::nullopt;
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  }

  // The held sales files (their side files aside).
  QStringList held() const { return QDir(heldFolder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name); }

  static void cashIn(LedgerDatabase& db, const std::string& day) {
    db.transaction([&] {
      db.appendEvent(std::string("uid_1"), fiscal_event_kind::kDayCashedIn,
                     {{"dayId", day}, {"uid", "uid_1"}, {"actorName", "Ann"}}, day);
    });
  }

  QTemporaryDir device_;
  QTemporaryDir documents_;
  std::vector<QString> saved_;
  ScopedVirtualClock clock_{Instant::fromQDateTime(QDateTime(QDate(2026, 1, 5), QTime(15, 4, 9)))};
};

// Every change SQLite makes to the files while a new sales file is created, in turn, is where the
// process dies; the next open through the recovery either finds the whole file or starts it
// fresh, and never refuses it.
TEST_F(SalesFileDurabilityTest, ACrashAtAnyStepOfCreationLeavesAFileThatOpens) {
  long step = 1;
  for (;; ++step) {
    SCOPED_TRACE("killed at change " + std::to_string(step));
    QFile::remove(path());
    QFile::remove(path() + "-wal");
    QFile::remove(path() + "-shm");
    QFile::remove(path() + "-journal");
    const ChildEnd end = runInChild([&] {
      armSqliteKillSwitch(step);
      LedgerDatabase::open(path(), "1.0+1", kBusiness, "reg", false)->dispose();
    });
    if (!end.killed) {
      ASSERT_EQ(end.exitCode, 0);
      break;  // the creation finished before this step
    }
    std::shared_ptr<LedgerDatabase> db;
    ASSERT_NO_THROW(db = open());
    EXPECT_EQ(db->eventCount(), 1);
    EXPECT_EQ(db->select("SELECT kind FROM fiscal_events WHERE seq = 1").front().text("kind"), "genesis");
    EXPECT_EQ(db->select("SELECT COUNT(*) AS n FROM ledger_meta").front().integer("n"), 5);
    db->dispose();
    EXPECT_FALSE(openRefusal()) << *openRefusal();  // and again
    EXPECT_TRUE(held().isEmpty());
    ASSERT_LT(step, 500);
  }
  EXPECT_GT(step, 5);  // the creation really was cut at several points
}

// A file left with a rollback journal (as an earlier version's interrupted creation left it)
// is recovered by a writer before the read-only check looks at it.
TEST_F(SalesFileDurabilityTest, AHotJournalFromAnInterruptedCreationIsRolledBack) {
  const ChildEnd end = runInChild([&] {
    auto connection = SqliteDatabase::open(path());
    connection.exec("PRAGMA journal_mode = DELETE");
    connection.exec("BEGIN IMMEDIATE; CREATE TABLE half (a); CREATE TABLE done (b);");
    connection.exec("PRAGMA cache_size = 1");
    connection.exec("INSERT INTO half VALUES (zeroblob(100000))");  // spills to the file, journal hot
    ::kill(::getpid(), SIGKILL);
  });
  ASSERT_TRUE(end.killed);
  ASSERT_TRUE(QFileInfo::exists(path() + "-journal"));
  std::shared_ptr<LedgerDatabase> db;
  ASSERT_NO_THROW(db = open());
  EXPECT_EQ(db->eventCount(), 1);
  EXPECT_TRUE(held().isEmpty());
}

// Writes cut at every change of a run of sales: each write acknowledged before the crash is there
// after it, the file opens and its chain still verifies.
TEST_F(SalesFileDurabilityTest, ACrashDuringWritesKeepsEveryAcknowledgedWrite) {
  {
    auto db = open();
    cashIn(*db, "2026-01-05");
    db->dispose();
  }
  constexpr int kWrites = 4;
  long step = 1;
  for (;; ++step) {
    SCOPED_TRACE("killed at change " + std::to_string(step));
    int acknowledged[2];
    ASSERT_EQ(::pipe(acknowledged), 0);
    const ChildEnd end = runInChild([&] {
      ::close(acknowledged[0]);
      armSqliteKillSwitch(step);
      auto db = LedgerDatabase::open(path(), "1.0+1", kBusiness, "reg", false);
      for (int i = 0; i < kWrites; ++i) {
        const std::int64_t seq = db->transaction([&] {
          return db->appendEvent(std::string("uid_1"), fiscal_event_kind::kTrainingOn,
                                 {{"deviceId", "reg"}, {"on", true}, {"uid", "uid_1"}}, "reg");
        });
        if (::write(acknowledged[1], &seq, sizeof seq) != sizeof seq) ::_exit(4);
      }
    });
    ::close(acknowledged[1]);
    std::int64_t seq = 0;
    std::int64_t lastAcknowledged = 0;
    while (::read(acknowledged[0], &seq, sizeof seq) == sizeof seq) lastAcknowledged = seq;
    ::close(acknowledged[0]);

    std::shared_ptr<LedgerDatabase> db;
    ASSERT_NO_THROW(db = open());
    EXPECT_GE(db->lastSeq(), lastAcknowledged);
    const std::int64_t before = db->lastSeq();
    cashIn(*db, "2026-01-06");  // and it takes the next write
    EXPECT_EQ(db->lastSeq(), before + 1);
    db->dispose();
    EXPECT_FALSE(openRefusal());
    if (!end.killed) {
      ASSERT_EQ(end.exitCode, 0);
      break;
    }
    ASSERT_LT(step, 500);
  }
  EXPECT_GT(step, kWrites);
}

// A sales file with enough in it to span many pages, closed (everything in the main file).
void fillFile(LedgerDatabase& db) {
  db.transaction([&] {
    db.appendEvent(std::string("uid_1"), fiscal_event_kind::kDayCashedIn,
                   {{"dayId", "2026-01-05"}, {"uid", "uid_1"}, {"actorName", "Ann"}}, "2026-01-05");
    for (int i = 0; i < 300; ++i) {
      db.appendEvent(std::string("uid_1"), fiscal_event_kind::kTrainingOff,
                     {{"deviceId", "reg"}, {"on", false}, {"uid", "uid_1"}, {"pad", std::string(200, 'p')}}, "reg");
    }
  });
}

QByteArray readAll(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  return in.readAll();
}

void writeAll(const QString& file, const QByteArray& bytes) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(bytes);
}

TEST_F(SalesFileDurabilityTest, ADamagedFileIsSetAsideAndHeldWithoutBeingWrittenInto) {
  struct Case {
    const char* name;
    std::function<void(QByteArray&)> damage;
  };
  const std::vector<Case> cases{
      {"truncated by one byte", [](QByteArray& bytes) { bytes.chop(1); }},
      {"truncated by half", [](QByteArray& bytes) { bytes.truncate(bytes.size() / 2); }},
      {"bytes flipped in a page",
       [](QByteArray& bytes) {
         const qsizetype page = (bytes.size() / 4096 / 2) * 4096;  // a page in the middle
         for (qsizetype i = page; i < page + 8; ++i) bytes[i] = char(~bytes[i]);
       }},
      {"zeroed header", [](QByteArray& bytes) { std::fill(bytes.begin(), bytes.begin() + 100, '\0'); }},
      {"a text file", [](QByteArray& bytes) { bytes = QByteArray("Table 4: 2 soups, 1 tea\n").repeated(400); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& folder : {device_.path(), documents_.path()}) {
      QDir(folder).removeRecursively();
      QDir().mkpath(folder);
    }
    {
      auto db = open();
      fillFile(*db);
      db->dispose();
    }
    ASSERT_FALSE(QFileInfo::exists(path() + "-wal"));
    QByteArray damaged = readAll(path());
    c.damage(damaged);
    writeAll(path(), damaged);

    EXPECT_EQ(openRefusal(), kHeldText.toStdString());
    ASSERT_EQ(held().size(), 1);
    const QString heldFile = heldFolder() + QLatin1Char('/') + held().front();
    EXPECT_EQ(readAll(heldFile), damaged);  // exactly as found
    EXPECT_EQ(QFileInfo(heldFile + "-wal").size(), 0);  // the check's reader may leave an empty log
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_EQ(openRefusal(), kHeldText.toStdString());  // held until new records are started
  }
}

TEST_F(SalesFileDurabilityTest, ABrokenEndOfTheChainIsDamage) {
  {
    auto db = open();
    fillFile(*db);
    db->dispose();
  }
  {
    auto raw = SqliteDatabase::open(path());
    raw.exec("DROP TRIGGER fiscal_events_no_update");
    raw.exec("UPDATE fiscal_events SET payload = '{\"on\":true}' WHERE seq = (SELECT MAX(seq) - 3 FROM fiscal_events)");
  }
  EXPECT_EQ(openRefusal(), kHeldText.toStdString());
  EXPECT_EQ(held().size(), 1);
}

// The log of another, newer file of the restaurant beside a file with its own history: held as
// damage, with the file and that log kept byte for byte, on the device and in Documents; neither
// file's history is written over.
TEST_F(SalesFileDurabilityTest, AWriteAheadLogOfAnotherFileIsHeldWithTheFile) {
  {
    auto db = open();
    fillFile(*db);
    db->dispose();
  }
  const QString other = device_.filePath(QStringLiteral("other.sqlite"));
  clock_->advance(std::chrono::hours(24));  // made a day later
  {
    auto db = LedgerDatabase::open(other, "1.0+1", kBusiness, "reg", false);
    cashIn(*db, "2026-01-06");
    ASSERT_TRUE(QFile::copy(other + "-wal", path() + "-wal"));
    db->dispose();
  }
  const QByteArray file = readAll(path());
  const QByteArray log = readAll(path() + "-wal");
  ASSERT_FALSE(log.isEmpty());

  EXPECT_EQ(openRefusal(), kHeldText.toStdString());
  ASSERT_EQ(held().size(), 1);
  const QString heldFile = heldFolder() + QLatin1Char('/') + held().front();
  EXPECT_EQ(readAll(heldFile), file);
  EXPECT_EQ(readAll(heldFile + "-wal"), log);
  QStringList copies;
  for (QDirIterator it(documents_.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) copies << it.next();
  ASSERT_EQ(copies.filter(QStringLiteral(".sqlite-wal")).size(), 1);
  EXPECT_EQ(readAll(copies.filter(QStringLiteral(".sqlite-wal")).front()), log);
  EXPECT_EQ(readAll(copies.filter(QRegularExpression(QStringLiteral("\\.sqlite$"))).front()), file);
}

// A write that finds the file corrupt fails with the damaged text, the file is closed and set
// aside, and every later open finds it held.
TEST_F(SalesFileDurabilityTest, AWriteThatFindsTheFileCorruptSetsItAside) {
  auto db = open();
  cashIn(*db, "2026-01-05");
  pointIndexAtShiftsPage(path(), "fiscal_events_by_kind");  // inserting an event now corrupts
  std::string message;
  try {
    cashIn(*db, "2026-01-06");
  } catch (const DamagedLedgerFileException& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "The sales file is damaged.");
  EXPECT_THROW(db->lastSeq(), DamagedLedgerFileException);  // never written into again
  for (int i = 0; i < 5 && held().isEmpty(); ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(db->isDisposed());
  EXPECT_EQ(held().size(), 1);
  EXPECT_EQ(openRefusal(), kHeldText.toStdString());
}

// Starting new sales records cut at every change SQLite makes and at every rename: the next open
// either still finds the file held (and starting again then works) or opens a new file that names
// the held one, which has left unreadable/held. Never a plain new file, never a held file stuck
// beside a working one, and the held file's bytes never change.
TEST_F(SalesFileDurabilityTest, ACrashAtAnyStepOfStartingNewRecordsKeepsTheLinkToTheHeldFile) {
  const QString heldName = QStringLiteral("ledger-2026-01-01-090000.sqlite");
  const QByteArray heldBytes = QByteArray("Table 4: 2 soups, 1 tea\n").repeated(200);
  const auto startNew = [&] { startNewLedgerFile(path(), "Ann", "1.0+1", kBusiness, "reg", false, "uid_1"); };
  long step = 1;
  for (;; ++step) {
    SCOPED_TRACE("killed at change " + std::to_string(step));
    clearFolders();
    QDir().mkpath(heldFolder());
    writeAll(heldFolder() + QLatin1Char('/') + heldName, heldBytes);
    const ChildEnd end = runInChild([&] {
      armSqliteKillSwitch(step);
      startNew();
    });
    if (!end.killed) {
      ASSERT_EQ(end.exitCode, 0);
    }

    const auto refusal = openRefusal();
    if (refusal) {
      ASSERT_EQ(*refusal, kHeldText.toStdString());  // still held: nothing changed from outside
      ASSERT_NO_THROW(startNew());
    }
    std::shared_ptr<LedgerDatabase> db;
    ASSERT_NO_THROW(db = open());
    EXPECT_EQ(db->replacesFile(), heldName.toStdString());
    EXPECT_EQ(db->eventCount(), 1);
    db->dispose();
    EXPECT_TRUE(held().isEmpty());
    EXPECT_EQ(readAll(device_.filePath(QStringLiteral("unreadable/") + heldName)), heldBytes);
    if (!end.killed) break;
    ASSERT_LT(step, 500);
  }
  EXPECT_GT(step, 5);
}

// Replacing a file of an older version cut at every change and rename: the next open finishes the
// work, the older file lies whole in older-version, and staff are told where it went exactly
// once, by the cut run or by the next open. A retry in the same second finds its earlier copy in
// Documents and takes the next free name.
TEST_F(SalesFileDurabilityTest, ACrashAtAnyStepOfReplacingAnOlderFileKeepsItAndItsNotice) {
  {
    auto db = LedgerDatabase::open(path(), "1.0+1", kBusiness, "reg", false);
    cashIn(*db, "2026-01-05");
    db->dispose();
    auto raw = SqliteDatabase::open(path());
    raw.setUserVersion(4);
  }
  ASSERT_FALSE(QFileInfo::exists(path() + "-wal"));
  const QByteArray older = readAll(path());
  long step = 1;
  for (;; ++step) {
    SCOPED_TRACE("killed at change " + std::to_string(step));
    clearFolders();
    writeAll(path(), older);
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const ChildEnd end = runInChild([&] {
      ::close(told[0]);
      armSqliteKillSwitch(step);
      open([&](const QString&) {
        if (::write(told[1], "n", 1) != 1) ::_exit(4);
      })->dispose();
    });
    ::close(told[1]);
    char mark = 0;
    int toldInChild = 0;
    while (::read(told[0], &mark, 1) == 1) ++toldInChild;
    ::close(told[0]);
    if (!end.killed) {
      ASSERT_EQ(end.exitCode, 0);
    }

    QStringList toldAfter;
    std::shared_ptr<LedgerDatabase> db;
    ASSERT_NO_THROW(db = open([&](const QString& text) { toldAfter << text; }));
    EXPECT_EQ(db->eventCount(), 1);  // a new file, the older one's cash in not carried over
    db->dispose();
    EXPECT_EQ(toldInChild + toldAfter.size(), 1);
    for (const QString& text : toldAfter) EXPECT_EQ(text, kOlderSavedText);
    QStringList toldLater;
    open([&](const QString& text) { toldLater << text; })->dispose();
    EXPECT_TRUE(toldLater.isEmpty());

    const QStringList moved =
        QDir(device_.filePath("older-version")).entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(readAll(device_.filePath("older-version/" + moved.front())), older);
    if (!end.killed) break;
    ASSERT_LT(step, 500);
  }
  EXPECT_GT(step, 5);
}

// The byte offset of `text` within the file's page `page` (1-based), or -1.
qsizetype offsetInPage(const QByteArray& bytes, std::int64_t page, std::int64_t pageSize, const QByteArray& text) {
  const qsizetype start = qsizetype((page - 1) * pageSize);
  const qsizetype found = bytes.mid(start, qsizetype(pageSize)).indexOf(text);
  return found < 0 ? -1 : start + found;
}

// An index that lost a row passes SQLite's quick check, yet every lookup by id misses the row: a
// takeout refund would find nothing to refund. The open refuses such a file and holds it as found.
TEST_F(SalesFileDurabilityTest, AnOrderIndexThatLostARowIsDamage) {
  {
    auto db = open();
    auto repo = std::make_shared<LocalSalesRepository>(kBusiness, false, LedgerFuture::of(db), LedgerFuture::of(db));
    runTask(repo->cashIn("2026-01-05", "Ann", "uid_1"));
    for (const char* id : {"order_1", "order_2", "order_3"}) runTask(repo->writeTakeoutOrder(takeoutTicket(id, {{"Tea", 1, 2.5}})));
    repo.reset();
    db->dispose();
  }
  ASSERT_FALSE(QFileInfo::exists(path() + "-wal"));
  std::int64_t indexPage = 0;
  std::int64_t pageSize = 0;
  {
    auto raw = SqliteDatabase::open(path(), SqliteOpenMode::ReadOnly);
    auto root = raw.prepare("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_orders_1'");
    ASSERT_TRUE(root.step());
    indexPage = root.columnInt64(0);
    auto size = raw.prepare("PRAGMA page_size");
    ASSERT_TRUE(size.step());
    pageSize = size.columnInt64(0);
  }
  QByteArray damaged = readAll(path());
  const qsizetype at = offsetInPage(damaged, indexPage, pageSize, "order_3");
  ASSERT_GE(at, 0);
  damaged[at + 6] = '4';  // the index now names "order_4": "order_3" can no longer be found by id
  writeAll(path(), damaged);
  {
    auto raw = SqliteDatabase::open(path(), SqliteOpenMode::ReadOnly);
    auto quick = raw.prepare("PRAGMA quick_check");
    ASSERT_TRUE(quick.step());
    EXPECT_EQ(quick.columnText(0), "ok");  // what the open checked before
    auto lookup = raw.prepare("SELECT COUNT(*) FROM orders WHERE id = 'order_3'");
    ASSERT_TRUE(lookup.step());
    EXPECT_EQ(lookup.columnInt64(0), 0);
  }

  EXPECT_EQ(openRefusal(), kHeldText.toStdString());
  ASSERT_EQ(held().size(), 1);
  EXPECT_EQ(readAll(heldFolder() + QLatin1Char('/') + held().front()), damaged);  // byte for byte as found
  EXPECT_FALSE(QFileInfo::exists(path()));
}

}  // namespace
}  // namespace quorvel::testing
