#include "core/errors/error_messages.h"
#include "core/errors/error_types.h"
#include "core/errors/file_error.h"
#include "core/platform/downloads_sink_io.h"
#include "core/platform/exported_files.h"
#include "core/platform/folder_roots.h"
#include "core/platform/free_space_io.h"
#include "support/run_task.h"
#include "support/started_process.h"
#include "support/temporary_folders.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include "support/file_size_limit.h"

#include <cerrno>
#include <unistd.h>

using namespace quorvel;

namespace {

QByteArray read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

ExportFile textFile(const QString& name, const QString& text) {
  ExportFile file;
  file.relativeFolder = QStringLiteral("Quorvel Sales Data/2025/03 March");
  file.fileName = name;
  file.textContent = text;
  return file;
}

// The error a batch ended with, if any (waiting on a task that throws never returns here).
struct Outcome {
  std::exception_ptr error;
};
QCoro::Task<Outcome> errorOf(QCoro::Task<ExportDestination> task) {
  try {
    co_await task;
  } catch (...) {
    co_return Outcome{std::current_exception()};
  }
  co_return Outcome{};
}

}  // namespace

TEST(ExportFiles, SavesTextAndCopiesUnderTheirFolders) {
  QTemporaryDir base;
  write(base.filePath("source.sqlite"), QByteArray(100000, 's'));
  ExportFile copy;
  copy.relativeFolder = QStringLiteral("Quorvel Sales Data - Set Aside/unreadable");
  copy.fileName = QStringLiteral("ledger-2025-03-07-090503.sqlite");
  copy.sourcePath = base.filePath("source.sqlite");
  copy.verifyCopy = true;
  ExportFile sheet = textFile(QStringLiteral("2025-03-07-sales-730fe57a.csv"), QStringLiteral("\uFEFFcaf\u00E9"));
  sheet.verifyCopy = true;

  saveExportFilesToDirectory(base.path(), {sheet, copy});
  EXPECT_EQ(read(base.filePath("Quorvel Sales Data/2025/03 March/2025-03-07-sales-730fe57a.csv")),
            QStringLiteral("\uFEFFcaf\u00E9").toUtf8());
  EXPECT_EQ(read(base.filePath("Quorvel Sales Data - Set Aside/unreadable/ledger-2025-03-07-090503.sqlite")),
            QByteArray(100000, 's'));
  EXPECT_FALSE(QFile::exists(base.filePath("Quorvel Sales Data/2025/03 March/2025-03-07-sales-730fe57a.csv.saving")));
}

TEST(ExportFiles, AnExistingFileIsReplacedOrKeptAsAsked) {
  QTemporaryDir base;
  saveExportFilesToDirectory(base.path(), {textFile("a.csv", "first")});
  saveExportFilesToDirectory(base.path(), {textFile("a.csv", "second")});
  const QString saved = base.filePath("Quorvel Sales Data/2025/03 March/a.csv");
  EXPECT_EQ(read(saved), "second");

  ExportFile keep = textFile("a.csv", "third");
  keep.keepIfExistsMessage = QStringLiteral("That copy is already saved.");
  try {
    saveExportFilesToDirectory(base.path(), {keep, textFile("b.csv", "later")});
    FAIL();
  } catch (const ExportFileKeptException& e) {
    EXPECT_STREQ(e.what(), "That copy is already saved.");
  }
  EXPECT_EQ(read(saved), "second");
  EXPECT_FALSE(QFile::exists(base.filePath("Quorvel Sales Data/2025/03 March/b.csv")));  // later files untouched
}

TEST(ExportFiles, ACopyThatFailsItsCheckNeverTakesTheName) {
  QTemporaryDir base;
  const QString source = base.filePath("ledger.sqlite");
  write(source, "the records as they were");
  const QString target = base.filePath("Quorvel Sales Data - Set Aside/older-version/ledger-2025-03-07-090503.sqlite");
  QDir().mkpath(QFileInfo(target).path());
  write(target, "an earlier good copy");

  ExportFile copy;
  copy.relativeFolder = QStringLiteral("Quorvel Sales Data - Set Aside/older-version");
  copy.fileName = QStringLiteral("ledger-2025-03-07-090503.sqlite");
  copy.sourcePath = source;
  copy.verifyCopy = true;
  try {
    saveExportFilesToDirectory(base.path(), {copy}, [&](const ExportFile&) { write(source, "changed underfoot"); });
    FAIL();
  } catch (const ExportFileNotVerifiedException& e) {
    EXPECT_STREQ(e.what(),
                 "The copy of ledger-2025-03-07-090503.sqlite in Documents › Quorvel Sales Data - Set Aside › "
                 "older-version doesn't match the original.");
  }
  EXPECT_EQ(read(target), "an earlier good copy");
  EXPECT_FALSE(QFile::exists(target + ".saving"));
}

TEST(ExportFiles, RefusesNamesThatStepOutOfTheirFolder) {
  QTemporaryDir base;
  for (const auto& [folder, name] : std::vector<std::pair<QString, QString>>{
           {"Quorvel Sales Data/..", "a.csv"}, {"Quorvel Sales Data", "../a.csv"}, {"x", "a\\b.csv"}, {"x", ""}}) {
    ExportFile file = textFile(name, "x");
    file.relativeFolder = folder;
    EXPECT_THROW(saveExportFilesToDirectory(base.path(), {file}), ArgumentError) << folder.toStdString();
  }
}

TEST(DocumentsWriter, BatchesLandInOrderAndAFailureDoesNotBlockTheNext) {
  QTemporaryDir base;
  std::vector<QString> landed;
  DocumentsWriter writer([&](std::vector<ExportFile> files) -> QCoro::Task<ExportDestination> {
    saveExportFilesToDirectory(base.path(), files);
    landed.push_back(files.front().fileName);
    co_return ExportDestination{QStringLiteral("here")};
  });
  ExportFile bad = textFile("bad.csv", "x");
  bad.sourcePath = base.filePath("missing.sqlite");
  auto first = writer.save({bad});
  auto second = writer.save({textFile("good.csv", "y")});
  const auto error = QCoro::waitFor(errorOf(std::move(first))).error;
  ASSERT_TRUE(error);
  EXPECT_THROW(std::rethrow_exception(error), FileSystemException);
  EXPECT_EQ(QCoro::waitFor(second).displayText, "here");
  EXPECT_THAT(landed, ::testing::ElementsAre("good.csv"));
}

TEST(DocumentsWriter, TheDeviceWriterSavesIntoDocuments) {
  quorvel::testing::TemporaryFolders roots;
  const auto process = roots.startedState();
  const auto destination = QCoro::waitFor(saveExportFiles({textFile("a.csv", "sales")}, process));
  EXPECT_EQ(destination.displayText, QStringLiteral("Documents › Quorvel Sales Data"));
  EXPECT_EQ(read(roots.documents() + "/Quorvel Sales Data/2025/03 March/a.csv"), "sales");
  // One queue per process state, whichever container saves.
  EXPECT_EQ(&deviceDocumentsWriter(*process), &deviceDocumentsWriter(*process));
  EXPECT_NE(&deviceDocumentsWriter(*process), &deviceDocumentsWriter(*roots.startedState()));
}

TEST(DocumentsWriter, NothingLandsBeforeTheAppRunsInItsEnvironment) {
  quorvel::testing::TemporaryFolders roots;
  EXPECT_THROW(quorvel::testing::runTask(saveExportFiles({textFile("a.csv", "sales")}, roots.state())), StateError);
  EXPECT_FALSE(QFileInfo::exists(roots.documents() + "/Quorvel Sales Data"));
}

TEST(ExportedFiles, SizesReadAsPeopleSayThem) {
  const std::pair<qint64, const char*> cases[] = {{0, "0 B"},          {1023, "1023 B"},        {1024, "1.0 KB"},
                                                  {1536, "1.5 KB"},    {1048575, "1024.0 KB"},  {1048576, "1.0 MB"},
                                                  {2621440, "2.5 MB"}};
  for (const auto& [size, text] : cases) {
    const ExportedFile file{QStringLiteral("a.csv"), QStringLiteral("b"), size, QDateTime()};
    EXPECT_EQ(file.readableSize(), text) << size;
  }
}

TEST(FreeSpace, LevelsAndTheDiskOfTheSalesFolder) {
  const std::pair<std::int64_t, StorageLevel> cases[] = {{0, StorageLevel::critical},
                                                         {104857599, StorageLevel::critical},
                                                         {104857600, StorageLevel::low},
                                                         {524287999, StorageLevel::low},
                                                         {524288000, StorageLevel::ok}};
  for (const auto& [bytes, level] : cases) EXPECT_EQ(storageLevelFor(bytes), level) << bytes;
  quorvel::testing::TemporaryFolders roots;
  EXPECT_GT(freeSpaceBytes(roots.roots()), 0);  // even before the folder exists
}

// Real failures of the file system reach staff as the texts of their kind, not as the raw errno
// read as a Windows code (EIO is 5, which reads as "in use") nor as no code at all.
TEST(ExportFiles, RealFileSystemFailuresShowTheirKindsText) {
  const QString storageFull = QStringLiteral("Storage is full. Free up space on this device and try again.");
  const QString inUse = QStringLiteral("The file is open in another program. Close it and try again.");
  const QString fallback = QStringLiteral("Couldn't export. Try again.");
  const QString folder = QStringLiteral("Quorvel Sales Data/2025/03 March");
  struct Case {
    const char* what;
    std::function<void(QTemporaryDir&)> arrange;  // gives the failure
    std::vector<ExportFile> (*files)(QTemporaryDir&);
    QString expected;
    bool needsPermissions = false;  // root writes through a read-only folder
  };
  const auto sheet = [](QTemporaryDir&) { return std::vector<ExportFile>{textFile("a.csv", QString(20000, 'x'))}; };
  const auto copy = [](QTemporaryDir& base) {
    write(base.filePath("ledger.sqlite"), QByteArray(200000, 's'));
    ExportFile file;
    file.relativeFolder = QStringLiteral("Quorvel Sales Data - Set Aside/unreadable");
    file.fileName = QStringLiteral("ledger-2025-03-07-090503.sqlite");
    file.sourcePath = base.filePath("ledger.sqlite");
    file.verifyCopy = true;
    return std::vector<ExportFile>{file};
  };
  const auto savingIsDevFull = [folder](QTemporaryDir& base) {
    ASSERT_TRUE(QDir().mkpath(base.filePath(folder)));
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(base.filePath(folder + "/a.csv.saving")).constData()), 0);
  };
  const auto readOnlyFolder = [folder](QTemporaryDir& base) {
    ASSERT_TRUE(QDir().mkpath(base.filePath(folder)));
    ASSERT_TRUE(QFile::setPermissions(base.filePath(folder), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  };
  const auto parentIsAFile = [](QTemporaryDir& base) { write(base.filePath("Quorvel Sales Data"), "not a folder"); };
  const Case cases[] = {
      {"a full disk (/dev/full)", savingIsDevFull, +sheet, storageFull},
      {"a text file over the size limit", [](QTemporaryDir&) {}, +sheet, storageFull},
      {"a copy over the size limit", [](QTemporaryDir&) {}, +copy, storageFull},
      {"a read-only folder", readOnlyFolder, +sheet, inUse, true},
      {"a folder whose parent is a file", parentIsAFile, +sheet, fallback},
  };
  for (const Case& c : cases) {
    if (c.needsPermissions && ::geteuid() == 0) continue;
    QTemporaryDir base;
    c.arrange(base);
    const auto files = c.files(base);
    std::exception_ptr error;
    {
      const bool limited = QString(c.what).contains("size limit");
      std::optional<quorvel::testing::ScopedFileSizeLimit> limit;
      if (limited) limit.emplace(8192);
      try {
        saveExportFilesToDirectory(base.path(), files);
      } catch (...) {
        error = std::current_exception();
      }
    }
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(friendlyError(error, fallback).toStdString(), c.expected.toStdString()) << c.what;
    QFile::setPermissions(base.filePath(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

TEST(FileErrors, ErrnoValuesMapToTheKindsTheTextsKnow) {
  using namespace file_error_code;
  const std::pair<int, std::optional<int>> cases[] = {
      {ENOSPC, diskFull}, {EDQUOT, diskFull},         {EFBIG, diskFull},  {EACCES, accessDenied},
      {EPERM, accessDenied}, {EBUSY, sharingViolation}, {ETXTBSY, sharingViolation},
      {EIO, std::nullopt},   {EPIPE, std::nullopt},     {ENOENT, std::nullopt}, {ENOTDIR, std::nullopt}, {0, std::nullopt},
  };
  for (const auto& [number, code] : cases) EXPECT_EQ(fileErrorCodeOf(number), code) << number;
  const FileSystemException full = fileErrorFromErrno("Couldn't write a.csv", ENOSPC);
  EXPECT_STREQ(full.what(), "Couldn't write a.csv");
  EXPECT_EQ(full.osMessage(), "No space left on device");
  EXPECT_EQ(shortWriteError("Couldn't write a.csv").osErrorCode(), handleDiskFull);
}
