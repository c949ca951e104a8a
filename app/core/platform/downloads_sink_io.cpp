#include "core/platform/downloads_sink_io.h"

#include "core/errors/error_types.h"
#include "core/errors/file_error.h"
#include "core/platform/folder_roots.h"
#include "core/platform/folder_sync.h"
#include "core/platform/sales_data_folder.h"
#include "core/providers/process_state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <deque>

#include <filesystem>

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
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

// One file opened straight through the C library, so a failure carries its errno to the exception
// (QFile keeps only a text).
class OsFile {
 public:
  enum class Mode { read, replace };

  OsFile(const QString& path, Mode mode) : path_(path) {
#ifdef _WIN32
    const int flags = mode == Mode::read ? (_O_RDONLY | _O_BINARY) : (_O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
    descriptor_ = ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), flags, _S_IREAD | _S_IWRITE);
#else
    const int flags = mode == Mode::read ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
    descriptor_ = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
#endif
    if (descriptor_ < 0)
      throw fileErrorFromErrno((mode == Mode::read ? "Couldn't read " : "Couldn't create ") + name(), errno);
  }
  ~OsFile() {
    if (descriptor_ >= 0) closeDescriptor();
  }
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  void writeAll(const char* data, qint64 size) {
    while (size > 0) {
      const unsigned chunk = unsigned(std::min<qint64>(size, 1 << 20));
      errno = 0;
#ifdef _WIN32
      const auto written = ::_write(descriptor_, data, chunk);
#else
      const auto written = ::write(descriptor_, data, chunk);
#endif
      if (written < 0) {
        if (errno == EINTR) continue;
        throw fileErrorFromErrno("Couldn't write " + name(), errno);
      }
      // No progress and no reason: the disk is full.
      if (written == 0) throw shortWriteError("Couldn't write " + name());
      data += written;
      size -= written;
    }
  }

  // Gives the bytes read into `buffer`, 0 at the end.
  qint64 readSome(char* buffer, unsigned size) {
    for (;;) {
#ifdef _WIN32
      const auto got = ::_read(descriptor_, buffer, size);
#else
      const auto got = ::read(descriptor_, buffer, size);
#endif
      if (got >= 0) return got;
      if (errno != EINTR) throw fileErrorFromErrno("Couldn't read " + name(), errno);
    }
  }

  // Flushes to the disk and closes; a close can still report a delayed write error.
  void syncAndClose() {
#ifdef _WIN32
    const int synced = ::_commit(descriptor_);
#else
    const int synced = ::fsync(descriptor_);
#endif
    if (synced != 0) throw fileErrorFromErrno("Couldn't flush " + name(), errno);
    const int closed = closeDescriptor();
    if (closed != 0 && errno != EINTR) throw fileErrorFromErrno("Couldn't write " + name(), errno);
  }

 private:
  std::string name() const { return path_.toStdString(); }
  int closeDescriptor() {
    const int fd = descriptor_;
    descriptor_ = -1;
#ifdef _WIN32
    return ::_close(fd);
#else
    return ::close(fd);
#endif
  }

  QString path_;
  int descriptor_ = -1;
};

void writeTemporary(const ExportFile& file, const QString& temporary) {
  OsFile out(temporary, OsFile::Mode::replace);
  if (!file.sourcePath) {
    const QByteArray bytes = file.textContent.value_or(QString()).toUtf8();
    out.writeAll(bytes.constData(), bytes.size());
  } else {
    OsFile in(*file.sourcePath, OsFile::Mode::read);
    std::vector<char> buffer(1 << 16);
    while (const qint64 got = in.readSome(buffer.data(), unsigned(buffer.size()))) out.writeAll(buffer.data(), got);
  }
  out.syncAndClose();
}

QString notVerifiedMessage(const ExportFile& file) {
  QString where = file.relativeFolder;
  where.replace(QLatin1Char('/'), QStringLiteral(" › "));
  return QStringLiteral("The copy of ") + file.fileName + QStringLiteral(" in Documents › ") + where +
         QStringLiteral(" doesn't match the original.");
}

}  // namespace

FileDigest digestOfFile(const QString& path) {
  OsFile file(path, OsFile::Mode::read);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::vector<char> buffer(1 << 16);
  qint64 size = 0;
  while (const qint64 got = file.readSome(buffer.data(), unsigned(buffer.size()))) {
    hash.addData(QByteArrayView(buffer.data(), got));
    size += got;
  }
  return FileDigest{QString::fromLatin1(hash.result().toHex()), size};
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
    createFolderSynced(folder);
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
    if (error) throw fileErrorFromSystem("Couldn't save " + file.fileName.toStdString(), error);
    // A saved file is reported as saved: its name must outlive a power cut as its bytes do.
    syncFolder(folder);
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

QCoro::Task<ExportDestination> landOnDevice(std::shared_ptr<const FolderRoots> roots, std::vector<ExportFile> files) {
  const QString documents = roots->documents();
  auto work = [documents, files = std::move(files)] {
    try {
      saveExportFilesToDirectory(documents, files);
      return LandingResult{};
    } catch (...) {
      return LandingResult{std::current_exception()};
    }
  };
  QFuture<LandingResult> landed = QtConcurrent::run(std::move(work));
  const LandingResult result = co_await landed;
  if (result.error) std::rethrow_exception(result.error);
  co_return ExportDestination{};
}

struct DeviceDocumentsWriter {
  std::optional<DocumentsWriter> writer;
};

}  // namespace

DocumentsWriter& deviceDocumentsWriter(ProcessState& process) {
  std::optional<DocumentsWriter>& writer = process.part<DeviceDocumentsWriter>().writer;
  if (!writer) {
    // Into the Documents folder of the state's roots as they are when a batch's turn comes.
    writer.emplace([roots = process.shared<FolderRoots>()](std::vector<ExportFile> files) {
      return landOnDevice(roots, std::move(files));
    });
  }
  return *writer;
}

QCoro::Task<ExportDestination> saveExportFiles(std::vector<ExportFile> files, std::shared_ptr<ProcessState> process) {
  ExportDestination destination{salesDataLocation(process->part<RunningEnvironment>())};
  // `process` is held here until the batch has landed.
  auto saving = deviceDocumentsWriter(*process).save(std::move(files));
  co_await std::move(saving);
  co_return destination;
}

}  // namespace quorvel
