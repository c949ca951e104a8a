/*
 * Checks where a business's ledger file is placed and which business folders count as tying the
 * device to their records. Both tests work in temporary folders of their own: the first hands them
 * to ledgerFileFor through a ProcessState, the second passes them straight to
 * restaurantsTiedToDevice. The census test first builds a tree of readable, damaged and misplaced
 * files with the two writers below, then compares the returned folder names and the errors that
 * reached its report callback.
 */
#include "core/data/sales/sales_file_census.h"
#include "core/data/sales/sales_file_location.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/platform/device_preferences.h"
#include "core/platform/folder_roots.h"
#include "core/platform/sqlite_database.h"
#include "core/providers/process_state.h"
#include "support/temporary_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

using namespace quorvel;
using ::testing::ElementsAre;

namespace {

// Leaves a closed ledger at the path. Without cashIn the file is a valid ledger that holds no
// cash-in event, the case the census has to pass over.
void writeLedger(const QString& path, const std::string& businessId, bool training, bool cashIn) {
  QDir().mkpath(QFileInfo(path).path());
  auto db = LedgerDatabase::open(path, "2.2.0+21", businessId, "device_1", training);
  // The event is appended inside a transaction, as the sales code does it, and dispose then closes
  // the file before the census opens it.
  if (cashIn)
    db->transaction([&] {
      db->appendEvent(std::string("u"), fiscal_event_kind::kDayCashedIn, {{"dayId", "2025-03-07"}}, "2025-03-07");
    });
  db->dispose();
}

// ASSERT_TRUE returns from this helper alone: a failed open marks the test as failed, but the
// calling test runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

TEST(SalesFileLocation, AFirstStartCreatesTheRestaurantFolder) {
  quorvel::testing::TemporaryFolders roots;
  ProcessState process;
  process.part<FolderRoots>() = roots.roots();
  const auto real = ledgerFileFor(process, "biz_1", false);
  EXPECT_EQ(real.path, roots.applicationSupport() + "/quorvel/biz_1/ledger.sqlite");
  EXPECT_TRUE(QFileInfo(roots.applicationSupport() + "/quorvel/biz_1").isDir());
  // Locating the ledger makes its folder but not the file; the file comes into being when a ledger
  // is opened at this path.
  EXPECT_FALSE(QFileInfo::exists(real.path));
  EXPECT_THAT(real.registerId, ::testing::MatchesRegex("device_[0-9a-f]+"));
  EXPECT_EQ(real.appVersion, std::string(QUORVEL_VERSION) + "+" + QUORVEL_BUILD_NUMBER);

  const auto training = ledgerFileFor(process, "biz_1", true);
  EXPECT_EQ(training.path, roots.applicationSupport() + "/quorvel/biz_1/training-ledger.sqlite");
  // The register id belongs to the device, not to the mode, so the second call has to find the id
  // the first one gave.
  EXPECT_EQ(training.registerId, real.registerId);

  // The id becomes a folder name, so an empty one, one that climbs or splits the path, and one
  // with a space are refused.
  for (const char* bad : {"", "..", "../biz_2", "biz/1", "biz 1"})
    EXPECT_THROW(ledgerFileFor(process, bad, false), StateError) << bad;
  // A refused id must leave no folder behind either.
  EXPECT_THAT(QDir(roots.applicationSupport() + "/quorvel").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              ElementsAre("biz_1"));
}

TEST(SalesFileCensus, CountsRestaurantsWhoseRecordsTieTheDevice) {
  quorvel::testing::TemporaryFolders roots;
  std::vector<std::string> reported;
  std::vector<std::string> causes;  // what each report carries: SQLite's own error when it has one
  const auto report = [&](std::exception_ptr error, const std::string& context) {
    reported.push_back(context);
    try {
      std::rethrow_exception(error);
    } catch (const SqliteException& e) {
      causes.push_back(std::string("sqlite: ") + e.what());
    } catch (const std::exception& e) {
      causes.push_back(e.what());
    }
  };
  EXPECT_TRUE(restaurantsTiedToDevice(roots.roots(), report).empty());  // no root folder yet

  const QString root = roots.applicationSupport() + "/quorvel/";
  writeLedger(root + "cashed/ledger.sqlite", "cashed", false, true);
  writeLedger(root + "no_cash_in/ledger.sqlite", "no_cash_in", false, false);
  writeLedger(root + "training_only/training-ledger.sqlite", "training_only", true, true);
  writeLedger(root + "training_only/unreadable/TRAINING-ledger-2025-03-07-090503.sqlite", "training_only", true, true);
  // 8192 bytes of 'x' have no SQLite header. Records that can't be read still tie the device, and
  // the error is reported.
  writeBytes(root + "damaged/ledger.sqlite", QByteArray(8192, 'x'));
  writeLedger(root + "set_aside/older-version/ledger-2025-03-07-090503.sqlite", "set_aside", false, true);
  writeLedger(root + "held/unreadable/held/ledger-2025-03-07-090503.sqlite", "held", false, true);
  // A damaged set-aside copy ties the device too, but without a report: the expected list names
  // the live file alone.
  writeBytes(root + "damaged_copy/unreadable/ledger-2025-03-07-090503.sqlite", QByteArray(8192, 'x'));
  // The name doesn't fit the set-aside pattern, so its cash-in is not counted.
  writeLedger(root + "misnamed/older-version/old-ledger.sqlite", "misnamed", false, true);
  // The ledger names another business than its folder does, so the folder is left out, and nothing
  // is reported.
  writeLedger(root + "other_owner/ledger.sqlite", "someone_else", false, true);
  {
    QDir().mkpath(root + "newer");
    // This file has header numbers but no ledger tables, and its folder still counts.
    auto newer = SqliteDatabase::open(root + "newer/ledger.sqlite");
    newer.exec("PRAGMA application_id = 1364350540; PRAGMA user_version = 9;");
  }

  // ElementsAre checks the order as well: names come back sorted, not in the order the folders
  // were written.
  EXPECT_THAT(restaurantsTiedToDevice(roots.roots(), report),
              ElementsAre("cashed", "damaged", "damaged_copy", "held", "newer", "set_aside"));
  EXPECT_THAT(reported, ElementsAre("device census: damaged"));
  EXPECT_THAT(causes, ElementsAre("sqlite: file is not a database"));
}
