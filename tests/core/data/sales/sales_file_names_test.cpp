/*
 * Pins down the file and folder names used for sales data: set-aside ledgers, month folders and
 * the root folders in Documents. The first tests turn a time or a day into a name and check which
 * names are recognised or refused. The last one calls each folder function twice, with a
 * production environment and with one that was never started, since a name may be given only in
 * the first case.
 */
#include "core/data/sales/sales_file_names.h"
#include "core/platform/app_environment.h"
#include "core/data/sales/unusable_sales_file.h"
#include "core/errors/exceptions.h"
#include "core/platform/sales_data_folder.h"
#include "support/started_process.h"

#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

using namespace quorvel;

TEST(SalesFileNames, SetAsideNamesCarryTheLocalTimeZeroPadded) {
  // The single digits show the padding: month 3 and day 7 become 03-07, and 9:05:03 becomes
  // 090503.
  const QDateTime morning(QDate(2025, 3, 7), QTime(9, 5, 3));  // local time
  EXPECT_EQ(setAsideFileName(morning, false), "ledger-2025-03-07-090503.sqlite");
  EXPECT_EQ(setAsideFileName(morning, true), "TRAINING-ledger-2025-03-07-090503.sqlite");
  // The suffix goes after the whole file name, so a ledger's side file keeps the stem of the
  // ledger it belongs to.
  EXPECT_EQ(setAsideFileName(morning, false, "-wal"), "ledger-2025-03-07-090503.sqlite-wal");
  // A UTC time is named by its local fields.
  const QDateTime utc = morning.toUTC();
  EXPECT_EQ(setAsideFileName(utc, false), "ledger-2025-03-07-090503.sqlite");
}

TEST(SalesFileNames, OnlyWholeSetAsideNamesOfTheModeCount) {
  // Each name is asked about in both modes, so a real name must also be refused as a training one
  // and the other way round. The last four fail in both: a trailing suffix, an unpadded month, a
  // leading letter and the live ledger's own name.
  const struct {
    const char* name;
    bool real, training;
  } cases[] = {
      {"ledger-2025-03-07-090503.sqlite", true, false},
      {"TRAINING-ledger-2025-03-07-090503.sqlite", false, true},
      {"ledger-2025-03-07-090503.sqlite-wal", false, false},
      {"ledger-2025-3-07-090503.sqlite", false, false},
      {"xledger-2025-03-07-090503.sqlite", false, false},
      {"ledger.sqlite", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isSetAsideFileName(c.name, false), c.real) << c.name;
    EXPECT_EQ(isSetAsideFileName(c.name, true), c.training) << c.name;
  }
}

TEST(SalesFileNames, MonthFoldersNeedARealDay) {
  EXPECT_EQ(salesMonthFolderName("2025-11-30"), "11 November");
  EXPECT_EQ(salesMonthFolderName("2025-03-01"), "03 March");
  // 29 February passes because 2024 is a leap year, while 2025-02-30 below has a valid month but
  // no such day.
  EXPECT_EQ(salesMonthFolderName("2024-02-29"), "02 February");
  // The whole text has to be a day: "2025-03-01/.." starts with a good one and is still refused,
  // so no path part can reach a folder name.
  for (const char* bad : {"2025-00-10", "2025-13-01", "2025-02-30", "2025-1-01", "../../x", "2025-03-01/..", ""})
    EXPECT_THROW(salesMonthFolderName(bad), ArgumentError) << bad;
  EXPECT_EQ(salesDataRootFolder(quorvel::testing::runningInProduction(), false), "Quorvel Sales Data");
  EXPECT_EQ(salesDataRootFolder(quorvel::testing::runningInProduction(), true), "Quorvel Sales Data/TRAINING");
}

TEST(SalesFileNames, SalesDataFoldersAreNamedOnlyOnceTheAppRunsInItsEnvironment) {
  // The functions take different arguments, so lambdas bring them to one shape and let the loop
  // call each with either environment.
  const struct {
    const char* name;
    std::function<QString(const RunningEnvironment&)> folder;
    const char* expected;
  } cases[] = {
      {"root", [](const RunningEnvironment& r) { return salesDataRootFolder(r, false); }, "Quorvel Sales Data"},
      {"training root", [](const RunningEnvironment& r) { return salesDataRootFolder(r, true); },
       "Quorvel Sales Data/TRAINING"},
      {"training folder", [](const RunningEnvironment& r) { return salesDataTrainingFolder(r); },
       "Quorvel Sales Data/TRAINING"},
      {"location", [](const RunningEnvironment& r) { return salesDataLocation(r); }, "Documents › Quorvel Sales Data"},
      {"set-aside root", [](const RunningEnvironment& r) { return setAsideRootFolder(r); },
       "Quorvel Sales Data - Set Aside"},
      {"set-aside training",
       [](const RunningEnvironment& r) { return setAsideFolder(r, SetAsideSalesFile::unreadable, true); },
       "Quorvel Sales Data - Set Aside/TRAINING/unreadable"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.folder(quorvel::testing::runningInProduction()), QString::fromUtf8(c.expected)) << c.name;
    // A default-made environment stands for a process that did not go through the app's start.
    const RunningEnvironment notStarted;
    try {
      c.folder(notStarted);
      // Reached when no exception came. ADD_FAILURE records the failure without leaving the loop,
      // so the other functions are still checked.
      ADD_FAILURE() << c.name << " was named without an environment";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "No environment: Quorvel was not started through runQuorvel.") << c.name;
    }
  }
}
