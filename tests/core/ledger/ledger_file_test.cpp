#include "core/errors/error_types.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/ledger/ledger_file.h"
#include "core/platform/sqlite_database.h"
#include "ledger_test_files.h"

#include <QFile>

#include <gmock/gmock.h>

#include <functional>

using namespace quorvel;
using quorvel::testing::execOnFile;
using quorvel::testing::LedgerTestFolder;

namespace {

void createLedger(const QString& path, const std::string& businessId = "biz_1", bool training = false,
                  const std::vector<std::pair<std::string_view, std::string>>& events = {}) {
  auto db = LedgerDatabase::open(path, "2.2.0+21", businessId, "device_1", training);
  for (const auto& [kind, ref] : events)
    db->transaction([&] { db->appendEvent(std::string("uid_1"), kind, {{"dayId", ref}}, ref); });
  db->dispose();
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class Outcome { Opens, Damaged, Older, Newer, Mismatch };

}  // namespace

TEST(LedgerFile, OpeningGivesEachKindOfFileItsOutcome) {
  using fiscal_event_kind::kDayCashedIn;
  using fiscal_event_kind::kDayCashedOut;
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
         createLedger(p, "biz_1", false, {{kDayCashedOut, "soon"}, {kDayCashedOut, "2025-03-07"}});
       },
       false, Outcome::Opens, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerTestFolder folder;
    const QString path = folder.path();
    if (c.make) c.make(path);
    const QByteArray before = bytesOf(path);
    try {
      auto db = LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", c.training);
      EXPECT_EQ(c.outcome, Outcome::Opens) << "opened";
      EXPECT_GE(db->eventCount(), 1);
      continue;
    } catch (const DamagedLedgerFileException& e) {
      EXPECT_EQ(c.outcome, Outcome::Damaged);
      EXPECT_EQ(e.what(), c.message);
      if (c.message == "The sales file is damaged.") {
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
  EXPECT_EQ(ledgerFileSet(path), QStringList{path});
}
