// Power cuts on a file system that does not keep folder changes in order: whatever the sales files
// acknowledged (a sale taken, a copy saved to Documents, new records started) is still there once
// the folder changes that no flush made durable are undone, whether the power went right after a
// folder was made or a file renamed, or after everything.
#include "child_run.h"
#include "folder_change_journal.h"

#include "core/data/sales/sales_file_exceptions.h"
#include "core/data/sales/sales_file_location.h"
#include "core/data/sales/unusable_sales_file.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/platform/downloads_sink_io.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"
#include "support/run_task.h"
#include "support/started_process.h"
#include "support/temporary_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>

namespace quorvel::testing {
namespace {

constexpr const char* kBusiness = "biz_1";
const QByteArray kDamaged = QByteArray("Table 4: 2 soups, 1 tea\n").repeated(200);

class SalesFilePowerCutTest : public ::testing::Test {
 public:
  LedgerFileRecord file() {
    ProcessState process;
    process.part<FolderRoots>() = folders_->roots();
    return ledgerFileFor(process, kBusiness, false);
  }

  SaveToDocuments saver() const {
    const QString documents = folders_->documents();
    return [documents](std::vector<ExportFile> files) -> QCoro::Task<void> {
      saveExportFilesToDirectory(documents, files);
      co_return;
    };
  }

  std::shared_ptr<LedgerDatabase> open() {
    const LedgerFileRecord located = file();
    return runTask(openLedgerFile(located.path, located.appVersion, kBusiness, located.registerId, {}, false, saver(),
                                  runningInProduction()));
  }

  static void cashIn(LedgerDatabase& db, const std::string& day) {
    db.transaction([&] {
      db.appendEvent(std::string("uid_1"), fiscal_event_kind::kDayCashedIn,
                     {{"dayId", day}, {"uid", "uid_1"}, {"actorName", "Ann"}}, day);
    });
  }

  static bool holdsCashIn(LedgerDatabase& db, const std::string& day) {
    return !db.select("SELECT 1 AS x FROM fiscal_events WHERE kind = ? AND ref_id = ?",
                      {std::string(fiscal_event_kind::kDayCashedIn), day})
                .empty();
  }

  // Runs `steps` in a child that records its folder changes and is killed after `killAfter` of
  // them (never, when 0), then cuts the power. Gives what the child acknowledged, one letter each.
  std::string runThenCutPower(long killAfter, const std::function<void(const std::function<void(char)>&)>& steps,
                              bool* killed) {
    const QString journal = journalFolder_.filePath(QStringLiteral("journal-%1").arg(killAfter));
    int acknowledged[2];
    EXPECT_EQ(::pipe(acknowledged), 0);
    const QString root = folders_->roots().applicationSupport() + QStringLiteral("/..");
    const ChildEnd end = runInChild([&] {
      ::close(acknowledged[0]);
      recordFolderChanges(root, journal, killAfter);
      steps([&](char mark) {
        if (::write(acknowledged[1], &mark, 1) != 1) ::_exit(4);
      });
    });
    ::close(acknowledged[1]);
    std::string marks;
    char mark = 0;
    while (::read(acknowledged[0], &mark, 1) == 1) marks += mark;
    ::close(acknowledged[0]);
    EXPECT_TRUE(end.killed || end.exitCode == 0) << "the child failed with " << end.exitCode;
    *killed = end.killed;
    cutPower(journal);
    return marks;
  }

  // Files below `folder` (at any depth) whose bytes are `bytes`.
  static int copiesOf(const QString& folder, const QByteArray& bytes) {
    int found = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      QFile in(it.next());
      if (in.open(QIODevice::ReadOnly) && in.readAll() == bytes) ++found;
    }
    return found;
  }

  std::unique_ptr<TemporaryFolders> folders_ = std::make_unique<TemporaryFolders>();
  QTemporaryDir journalFolder_;
};

// A restaurant's first sales on this device: its folder is new, and so are the folders above it.
TEST_F(SalesFilePowerCutTest, TheFirstSalesOfANewRestaurantOutliveAPowerCut) {
  for (long killAfter = 1;; ++killAfter) {
    SCOPED_TRACE("killed after change " + std::to_string(killAfter));
    folders_ = std::make_unique<TemporaryFolders>();
    bool killed = false;
    const std::string acknowledged = runThenCutPower(
        killAfter,
        [&](const auto& acknowledge) {
          auto db = open();
          cashIn(*db, "2026-01-05");
          acknowledge('s');
          db->dispose();
        },
        &killed);
    auto db = open();
    if (acknowledged == "s") EXPECT_TRUE(holdsCashIn(*db, "2026-01-05")) << "an acknowledged sale was lost";
    db->dispose();
    if (!killed) break;
    ASSERT_LT(killAfter, 50);
  }
}

// A damaged file set aside (staff are told a copy was saved to Documents), new records started in
// its place, and a sale taken in them.
TEST_F(SalesFilePowerCutTest, ASetAsideFileItsCopyAndTheRecordsStartedInItsPlaceOutliveAPowerCut) {
  for (long killAfter = 1;; ++killAfter) {
    SCOPED_TRACE("killed after change " + std::to_string(killAfter));
    folders_ = std::make_unique<TemporaryFolders>();
    const QString path = file().path;
    {
      QFile damaged(path);
      ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
      damaged.write(kDamaged);
    }
    bool killed = false;
    const std::string acknowledged = runThenCutPower(
        killAfter,
        [&](const auto& acknowledge) {
          try {
            open();
            return;  // a damaged file never opens: the child ends without its acknowledgements
          } catch (const SalesFileSetAsideException&) {
            acknowledge('h');  // "... could not be opened. A copy was saved to Documents ..."
          }
          const LedgerFileRecord located = file();
          startNewLedgerFile(located.path, "Ann", located.appVersion, kBusiness, located.registerId, false, "uid_1");
          acknowledge('n');
          auto db = open();
          cashIn(*db, "2026-01-05");
          acknowledge('s');
          db->dispose();
        },
        &killed);
    EXPECT_EQ(std::string("hns").substr(0, acknowledged.size()), acknowledged);
    const QString setAsideCopies = folders_->documents() + QStringLiteral("/Quorvel Sales Data - Set Aside");
    if (!acknowledged.empty()) EXPECT_EQ(copiesOf(setAsideCopies, kDamaged), 1) << "the copy in Documents was lost";
    EXPECT_GE(copiesOf(QFileInfo(path).absolutePath(), kDamaged), 1) << "the damaged file was lost";
    if (acknowledged.size() >= 2) {
      std::shared_ptr<LedgerDatabase> db;
      ASSERT_NO_THROW(db = open()) << "the new records were lost";
      EXPECT_TRUE(db->replacesFile().has_value());
      if (acknowledged.size() == 3) EXPECT_TRUE(holdsCashIn(*db, "2026-01-05")) << "an acknowledged sale was lost";
      db->dispose();
    }
    if (!killed) {
      EXPECT_EQ(acknowledged, "hns");
      break;
    }
    ASSERT_LT(killAfter, 50);
  }
}

}  // namespace
}  // namespace quorvel::testing
