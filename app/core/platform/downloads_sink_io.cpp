#include "core/platform/downloads_sink_io.h"

#include "core/errors/error_types.h"
#include "core/platform/folder_roots.h"
#include "core/platform/sales_data_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <deque>

#include <filesystem>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quorvel {
namespace {

// Parts of names come from the app's own code; a part that could step out of Documents is a bug.
void requirePlainName(const QString& part) {
  if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char('/')) ||
      part.contains(QLatin1Char('\\')))
    throw ArgumentError("an export file name part must be a plain name");
}

void flushToDisk(QFile& file) {
  if (!file.flush()) throw FileSystemException("Couldn't write " + file.fileName().toStdString());
#ifdef _WIN32
  const int result = _commit(file.handle());
#else
  const int result = ::fsync(file.handle());
#endif
  if (result != 0) throw FileSystemException("Couldn't flush " + file.fileName().toStdString(), errno);
}

void writeTemporary(const ExportFile& file, const QString& temporary) {
  if (!file.sourcePath) {
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw FileSystemException("Couldn't create " + temporary.toStdString());
    const QByteArray bytes = file.textContent.value_or(QString()).toUtf8();
    if (out.write(bytes) != bytes.size()) throw FileSystemException("Couldn't write " + temporary.toStdString());
    flushToDisk(out);
    return;
  }
  if (QFile::exists(temporary) && !QFile::remove(temporary))
    throw FileSystemException("Couldn't replace " + temporary.toStdString());
  if (!QFile::copy(*file.sourcePath, temporary))
    throw FileSystemException("Couldn't copy " + file.fileName.toStdString());
  QFile out(temporary);
  if (!out.open(QIODevice::Append)) throw FileSystemException("Couldn't open " + temporary.toStdString());
  flushToDisk(out);
}

QString notVerifiedMessage(const ExportFile& file) {
  QString where = file.relativeFolder;
  where.replace(QLatin1Char('/'), QStringLiteral(" › "));
  return QStringLiteral("The copy of ") + file.fileName + QStringLiteral(" in Documents › ") + where +
         QStringLiteral(" doesn't match the original.");
}

}  // namespace

FileDigest digestOfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileSystemException("Couldn't read " + path.toStdString());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) throw FileSystemException("Couldn't read " + path.toStdString());
  return FileDigest{QString::fromLatin1(hash.result().toHex()), file.size()};
}

FileDigest digestOf(const ExportFile& file) {
  if (file.sourcePath) return digestOfFile(*file.sourcePath);
  const QByteArray bytes = file.textContent.value_or(QString()).toUtf8();
  return FileDigest{QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
                    bytes.size()};
}

void saveExportFilesToDirectory(const QString& base, const std::vector<ExportFile>& files,
                                const std::function<void(const ExportFile&)>& afterDigest) {
  for (const ExportFile& file : files) {
    QString folder = base;
    for (const QString& part : file.relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      requirePlainName(part);
      folder += QLatin1Char('/') + part;
    }
    requirePlainName(file.fileName);
    if (!QDir().mkpath(folder)) throw FileSystemException("Couldn't create " + folder.toStdString());
    const QString target = folder + QLatin1Char('/') + file.fileName;
    if (file.keepIfExistsMessage && QFile::exists(target)) throw ExportFileKeptException(file.keepIfExistsMessage->toStdString());

    std::optional<FileDigest> expected;
    if (file.verifyCopy) expected = digestOf(file);
    if (afterDigest) afterDigest(file);

    const QString temporary = target + QStringLiteral(".saving");
    writeTemporary(file, temporary);
    // Checked before the rename, so a copy that doesn't match never takes the file's name.
    if (expected && digestOfFile(temporary) != *expected) {
      QFile::remove(temporary);
      throw ExportFileNotVerifiedException(notVerifiedMessage(file).toStdString());
    }
    std::error_code error;
    std::filesystem::rename(temporary.toStdU16String(), target.toStdU16String(), error);
    if (error) throw FileSystemException("Couldn't save " + file.fileName.toStdString(), error.value());
  }
}

// Batches take turns: one lands at a time, the others wait in line in the order they came.
struct DocumentsWriter::Queue {
  struct Waiter {
    std::coroutine_handle<> handle;
    bool waiting = true;  // false once its batch is gone (task dropped while in line)
  };
  bool busy = false;
  std::deque<std::shared_ptr<Waiter>> line;

  // Hands the turn to the next batch still in line, on the next pass of the event loop.
  void passTurn() {
    while (!line.empty()) {
      const auto next = line.front();
      line.pop_front();
      if (!next->waiting) continue;
      next->waiting = false;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [next] { next->handle.resume(); }, Qt::QueuedConnection);
      return;
    }
    busy = false;
  }
};

namespace {

struct TakeTurn {
  std::shared_ptr<DocumentsWriter::Queue> queue;
  std::shared_ptr<DocumentsWriter::Queue::Waiter> waiter;
  bool await_ready() {
    if (queue->busy) return false;
    queue->busy = true;
    return true;
  }
  void await_suspend(std::coroutine_handle<> handle) {
    waiter = std::make_shared<DocumentsWriter::Queue::Waiter>(DocumentsWriter::Queue::Waiter{handle});
    queue->line.push_back(waiter);
  }
  void await_resume() {}
};

}  // namespace

DocumentsWriter::DocumentsWriter(Landing landing)
    : landing_(std::move(landing)), queue_(std::make_shared<Queue>()) {}

QCoro::Task<ExportDestination> DocumentsWriter::save(std::vector<ExportFile> files) {
  const auto queue = queue_;     // the writer may be gone by the time this batch runs
  const Landing landing = landing_;
  TakeTurn turn{queue, nullptr};
  // Gives the turn on whatever way this batch ends, also when its task is dropped while it waits.
  struct Release {
    std::shared_ptr<Queue> queue;
    TakeTurn* turn;
    bool holding = false;
    ~Release() {
      if (holding) queue->passTurn();
      else if (turn->waiter) turn->waiter->waiting = false;
    }
  } release{queue, &turn};
  co_await turn;
  release.holding = true;
  auto batch = landing(std::move(files));
  co_return co_await batch;
}

namespace {

// Runs on a worker; the error comes back as a value, since only the UI thread may see it thrown.
struct LandingResult {
  std::exception_ptr error;
};

QCoro::Task<ExportDestination> landOnDevice(std::vector<ExportFile> files) {
  const QString documents = FolderRoots::documents();
  auto work = [documents, files = std::move(files)] {
    try {
      saveExportFilesToDirectory(documents, files);
      return LandingResult{};
    } catch (...) {
      return LandingResult{std::current_exception()};
    }
  };
  // Named, not a temporary inside co_await: the compiler mishandles such temporaries.
  QFuture<LandingResult> landed = QtConcurrent::run(std::move(work));
  const LandingResult result = co_await landed;
  if (result.error) std::rethrow_exception(result.error);
  co_return ExportDestination{salesDataLocation()};
}

}  // namespace

DocumentsWriter& DocumentsWriter::device() {
  static DocumentsWriter writer(&landOnDevice);
  return writer;
}

QCoro::Task<ExportDestination> saveExportFiles(std::vector<ExportFile> files) {
  return DocumentsWriter::device().save(std::move(files));
}

}  // namespace quorvel
