#include "core/data/sales/unusable_sales_file.h"

#include "core/data/sales/sales_file_exceptions.h"
#include "core/errors/error_types.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/sqlite_database.h"
#include "support/file_size_limit.h"
#include "support/run_task.h"
#include "support/started_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

constexpr const char* kBusiness = "biz_1";

// A device folder for the sales files and a Documents folder for the copies.
class UnusableSalesFileTest : public ::testing::Test {
 public:
  QString path(bool training = false) const {
    return device_.filePath(training ? QStringLiteral("training-ledger.sqlite") : QStringLiteral("ledger.sqlite"));
  }
  QString documents() const { return documents_.path(); }

  void makeFile(const QString& file, const std::string& business, bool training) {
    LedgerDatabase::open(file, "1.0+1", business, "reg", training)->dispose();
  }
  void setUserVersion(const QString& file, int version) {
    auto connection = SqliteDatabase::open(file);
    connection.setUserVersion(version);
  }
  void writeGarbage(const QString& file) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(4096, 'x'));
  }
  static void touch(const QString& file) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("side");
  }

  // Copies into the test's Documents folder the way the device writer does (no overwrite when kept).
  SaveToDocuments saver() {
    const QString base = documents();
    return [base, this](std::vector<ExportFile> files) -> QCoro::Task<void> {
      for (const auto& file : files) {
        const QString folder = base + QLatin1Char('/') + file.relativeFolder;
        QDir().mkpath(folder);
        const QString target = folder + QLatin1Char('/') + file.fileName;
        if (file.keepIfExistsMessage && QFileInfo::exists(target)) {
          throw ExportFileKeptException(file.keepIfExistsMessage->toStdString());
        }
        QFile::remove(target);
        if (!QFile::copy(*file.sourcePath, target)) throw FileSystemException("copy failed");
        savedNames_.push_back(file.relativeFolder + QLatin1Char('/') + file.fileName);
      }
      co_return;
    };
  }
  static SaveToDocuments failingSaver(std::string reason) {
    return [reason](std::vector<ExportFile>) -> QCoro::Task<void> {
      throw FileSystemException(reason);
      co_return;
    };
  }

  std::shared_ptr<LedgerDatabase> open(bool training, SaveToDocuments save, QStringList* told = nullptr) {
    TellStaff tell = [told](const QString& text) {
      if (told) told->append(text);
    };
    return testing::runTask(openLedgerFile(path(training), "1.0+1", kBusiness, "reg", tell, training, std::move(save),
                                            testing::runningInProduction()));
  }

  static QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }

  QTemporaryDir device_;
  QTemporaryDir documents_;
  std::vector<QString> savedNames_;
  ScopedVirtualClock clock_{Instant::fromQDateTime(QDateTime(QDate(2026, 1, 5), QTime(15, 4, 9)))};
};

TEST_F(UnusableSalesFileTest, FirstOpenCreatesTheFileAndReopensItUnchanged) {
  auto db = open(false, saver());
  const auto genesis = db->genesisHash();
  db->dispose();
  auto again = open(false, saver());
  EXPECT_EQ(again->genesisHash(), genesis);
  EXPECT_TRUE(savedNames_.empty());
}

TEST_F(UnusableSalesFileTest, OlderFileIsSavedMovedAndReplacedWithANotice) {
  makeFile(path(), kBusiness, false);
  setUserVersion(path(), 4);
  touch(path() + "-wal");
  const QString name = "ledger-2026-01-05-150409.sqlite";
  QStringList told;
  auto db = open(false, saver(), &told);
  ASSERT_TRUE(db);
  EXPECT_EQ(db->replacesFile(), std::nullopt);

  // The file first, then whichever side files exist at that moment (SQLite may add "-shm").
  const QString saved = "Quorvel Sales Data - Set Aside/older-version/" + name;
  ASSERT_GE(savedNames_.size(), 2u);
  EXPECT_EQ(savedNames_[0], saved);
  EXPECT_EQ(savedNames_[1], saved + "-wal");
  EXPECT_TRUE(QFileInfo::exists(device_.filePath("older-version/" + name)));
  EXPECT_TRUE(QFileInfo::exists(device_.filePath("older-version/" + name + "-wal")));
  EXPECT_EQ(told, QStringList{"Sales from the older version were saved to Documents › Quorvel Sales Data - Set Aside › older-version."});
}

TEST_F(UnusableSalesFileTest, UnusableFilesAreHeldUntilNewRecordsStart) {
  struct Case {
    const char* what;
    bool training;
    std::function<void(UnusableSalesFileTest&, const QString&)> spoil;
    const char* text;
  };
  const std::vector<Case> cases{
      {"damaged", false, [](UnusableSalesFileTest& t, const QString& p) { t.writeGarbage(p); },
       "The sales records on this device could not be opened. A copy was saved to Documents › Quorvel Sales Data - Set Aside › unreadable."},
      {"another restaurant", false, [](UnusableSalesFileTest& t, const QString& p) { t.makeFile(p, "other_biz", false); },
       "The sales records on this device could not be opened. A copy was saved to Documents › Quorvel Sales Data - Set Aside › unreadable."},
      {"training file in the real place", false,
       [](UnusableSalesFileTest& t, const QString& p) { t.makeFile(p, kBusiness, true); },
       "The sales records on this device could not be opened. A copy was saved to Documents › Quorvel Sales Data - Set Aside › unreadable."},
      {"real file in the training place", true,
       [](UnusableSalesFileTest& t, const QString& p) { t.makeFile(p, kBusiness, false); },
       "The training sales records on this device could not be opened. A copy was saved to Documents › Quorvel Sales Data - Set Aside › TRAINING › unreadable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& folder : {device_.path(), documents()}) {
      QDir(folder).removeRecursively();
      QDir().mkpath(folder);
    }
    c.spoil(*this, path(c.training));
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second open finds the held file
      try {
        open(c.training, saver());
        ADD_FAILURE() << "opened";
      } catch (const SalesFileSetAsideException& e) {
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(e.training(), c.training);
      }
    }
    EXPECT_FALSE(QFileInfo::exists(path(c.training)));
    const auto held = heldSalesFile(path(c.training), c.training);
    ASSERT_TRUE(held);

    startNewLedgerFile(path(c.training), "Ann", "1.0+1", kBusiness, "reg", c.training, "uid-ann");
    EXPECT_FALSE(heldSalesFile(path(c.training), c.training));
    EXPECT_TRUE(QFileInfo::exists(device_.filePath("unreadable/" + QFileInfo(*held).fileName())));
    auto db = open(c.training, saver());
    EXPECT_EQ(db->replacesFile(), QFileInfo(*held).fileName().toStdString());
    db->dispose();
  }
}

TEST_F(UnusableSalesFileTest, NewerFileStopsTheOpenUntouched) {
  makeFile(path(), kBusiness, false);
  setUserVersion(path(), 6);
  EXPECT_THROW(open(false, saver()), NewerLedgerFormatException);
  EXPECT_TRUE(QFileInfo::exists(path()));
  EXPECT_TRUE(savedNames_.empty());
}

TEST_F(UnusableSalesFileTest, FailedCopyChangesNothingAndNamesTheReason) {
  makeFile(path(), kBusiness, false);
  setUserVersion(path(), 4);
  try {
    open(false, failingSaver("No space left on device"));
    FAIL();
  } catch (const SalesFileNotSetAsideException& e) {
    EXPECT_STREQ(e.what(),
                 "Couldn't save the older version's sales to Documents › Quorvel Sales Data - Set Aside › older-version, "
                 "so a new sales file was not started. Nothing was changed. Try again. Reason: No space left on device");
  }
  EXPECT_TRUE(QFileInfo::exists(path()));
  EXPECT_FALSE(QDir(device_.filePath("older-version")).exists());
}

// The device's own writer under a file size limit: the reason staff read is the system's.
TEST_F(UnusableSalesFileTest, ACopyThatTheDiskRefusesNamesTheSystemsReason) {
  makeFile(path(), kBusiness, false);
  setUserVersion(path(), 4);
  const QString base = documents();
  const SaveToDocuments limitedWriter = [base](std::vector<ExportFile> files) -> QCoro::Task<void> {
    const testing::ScopedFileSizeLimit limit(4096);
    saveExportFilesToDirectory(base, files);
    co_return;
  };
  try {
    open(false, limitedWriter);
    FAIL();
  } catch (const SalesFileNotSetAsideException& e) {
    EXPECT_STREQ(e.what(),
                 "Couldn't save the older version's sales to Documents › Quorvel Sales Data - Set Aside › older-version, "
                 "so a new sales file was not started. Nothing was changed. Try again. Reason: File too large");
  }
  EXPECT_TRUE(QFileInfo::exists(path()));
}

TEST_F(UnusableSalesFileTest, MoveNeverReplacesAFile) {
  makeFile(path(), kBusiness, false);
  setUserVersion(path(), 4);
  touch(device_.filePath("older-version/ledger-2026-01-05-150409.sqlite-shm"));
  try {
    open(false, saver());
    FAIL();
  } catch (const SalesFileNotSetAsideException& e) {
    EXPECT_STREQ(e.what(),
                 "The older version's sales were saved to Documents › Quorvel Sales Data - Set Aside › older-version, "
                 "but the old file couldn't be moved, so a new sales file was not started. Try again. "
                 "Reason: A file of this name is already there, so nothing was moved");
  }
  EXPECT_TRUE(QFileInfo::exists(path()));
}

// A retry within the same second (after a crash between the copy and the move, say) finds its
// earlier copy in Documents: that copy stays as it is and this one takes the next free second,
// on the device too.
TEST_F(UnusableSalesFileTest, ACopyOfTheSameNameInDocumentsIsKeptAndTheNextFreeNameTaken) {
  makeFile(path(), kBusiness, false);
  setUserVersion(path(), 4);
  const QString folder = documents() + "/Quorvel Sales Data - Set Aside/older-version/";
  for (const QString& name : {"ledger-2026-01-05-150409.sqlite", "ledger-2026-01-05-150410.sqlite"}) touch(folder + name);
  QStringList told;
  auto db = open(false, saver(), &told);
  ASSERT_TRUE(db);
  EXPECT_EQ(told.size(), 1);
  QFile earlier(folder + "ledger-2026-01-05-150409.sqlite");
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), QByteArray("side"));
  EXPECT_TRUE(QFileInfo::exists(folder + "ledger-2026-01-05-150411.sqlite"));
  EXPECT_EQ(QDir(device_.filePath("older-version")).entryList({"*.sqlite"}, QDir::Files),
            QStringList{"ledger-2026-01-05-150411.sqlite"});
}

TEST_F(UnusableSalesFileTest, StraySideFilesFollowTheHeldFile) {
  touch(device_.filePath("unreadable/held/ledger-2026-01-01-100000.sqlite"));
  touch(device_.filePath("unreadable/held/ledger-2026-01-02-100000.sqlite"));
  touch(device_.filePath("unreadable/held/TRAINING-ledger-2026-01-09-100000.sqlite"));
  touch(path() + "-wal");
  EXPECT_THROW(open(false, saver()), SalesFileSetAsideException);
  EXPECT_TRUE(QFileInfo::exists(device_.filePath("unreadable/held/ledger-2026-01-02-100000.sqlite-wal")));
  EXPECT_FALSE(QFileInfo::exists(path() + "-wal"));
  EXPECT_EQ(heldSalesFile(path(), false), device_.filePath("unreadable/held/ledger-2026-01-02-100000.sqlite"));
}

TEST_F(UnusableSalesFileTest, StartingNewRecordsNeedsAHeldFile) {
  try {
    startNewLedgerFile(path(), "Ann", "1.0+1", kBusiness, "reg", false, "uid");
    FAIL();
  } catch (const StateError& e) {
    EXPECT_EQ(std::string(e.what()), "No sales file is held at " + path().toStdString() + ": nothing to replace.");
  }
  EXPECT_FALSE(QFileInfo::exists(path()));
}

}  // namespace
}  // namespace quorvel
