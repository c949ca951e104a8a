#pragma once

#include "core/errors/exceptions.h"
#include "core/platform/app_environment.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class ProcessState;

// One file to save into Documents: written text, or a copy of a file on this device.
struct ExportFile {
  QString relativeFolder;  // below Documents, parts joined by "/"
  QString fileName;
  std::optional<QString> textContent;       // written as UTF-8 when there is no source
  std::optional<QString> sourcePath;        // when set, the file is a copy of it
  std::optional<QString> keepIfExistsMessage;  // when set, an existing file stays and the save is refused
  bool verifyCopy = false;  // the saved bytes must match the source in size and SHA-256
};

// Where a batch landed, for staff.
struct ExportDestination {
  QString displayText;
};

class ExportFileKeptException : public FriendlyMessageException {
 public:
  using FriendlyMessageException::FriendlyMessageException;
};

class ExportFileNotVerifiedException : public FriendlyMessageException {
 public:
  using FriendlyMessageException::FriendlyMessageException;
};

struct FileDigest {
  QString sha256;  // lower-case hex
  qint64 size = 0;
  bool operator==(const FileDigest&) const = default;
};

FileDigest digestOfFile(const QString& path);  // streamed; FileSystemException when unreadable
FileDigest digestOf(const ExportFile& file);   // of its source file, or of its text as UTF-8

// Saves a batch below `base`, in order. Each file is written as "<name>.saving", flushed to disk,
// checked against its source when asked, and only then renamed to its name, replacing an older
// one: a file under its final name is always whole, and a copy that failed its check never stands
// there. New folders and each new name are flushed to the disk with the file, so a file reported
// saved is still there after a power cut. Synchronous: run it on a worker. `afterDigest` runs between taking a file's expected
// digest and writing it (tests change a source underfoot with it).
void saveExportFilesToDirectory(const QString& base, const std::vector<ExportFile>& files,
                                const std::function<void(const ExportFile&)>& afterDigest = {});

// The one writer of files into Documents: batches land strictly one after another in the order
// they were handed in, and a failed batch never blocks the next.
class DocumentsWriter {
 public:
  using Landing = std::function<QCoro::Task<ExportDestination>(std::vector<ExportFile>)>;

  explicit DocumentsWriter(Landing landing);
  // Gives this batch's destination or its error.
  QCoro::Task<ExportDestination> save(std::vector<ExportFile> files);

  struct Queue;

 private:
  Landing landing_;
  std::shared_ptr<Queue> queue_;
};

// The writer into this device's Documents folder (on a worker; the destination is left to the
// caller), a part of the process state: one queue for every container of the process.
DocumentsWriter& deviceDocumentsWriter(ProcessState& process);

// On the process's deviceDocumentsWriter; the destination is "Documents › Quorvel Sales Data",
// named (so the process's environment checked) before anything lands.
QCoro::Task<ExportDestination> saveExportFiles(std::vector<ExportFile> files, std::shared_ptr<ProcessState> process);

}  // namespace quorvel
