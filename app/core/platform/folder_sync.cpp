#include "core/platform/folder_sync.h"

#include "core/errors/file_error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quorvel {

void syncFolder(const QString& folder) {
#ifdef _WIN32
  // NTFS journals a folder's changes in the order they are made and Windows offers no way to flush
  // a folder's names (FlushFileBuffers takes no folder handle): nothing to do.
  (void)folder;
#else
  const QByteArray name = QFile::encodeName(folder);
  const int descriptor = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) throw fileErrorFromErrno("Couldn't open the folder " + folder.toStdString(), errno);
  const int synced = ::fsync(descriptor);
  const int error = errno;
  ::close(descriptor);
  // A file system that cannot flush a folder (some network and FUSE mounts) keeps no order to lose.
  if (synced != 0 && error != EINVAL && error != ENOTSUP)
    throw fileErrorFromErrno("Couldn't flush the folder " + folder.toStdString(), error);
#endif
}

void createFolderSynced(const QString& folder) {
  std::vector<QString> missing;  // the deepest first
  for (QString level = QFileInfo(folder).absoluteFilePath(); !QFileInfo(level).isDir();) {
    missing.push_back(level);
    const QString parent = QFileInfo(level).absolutePath();
    if (parent == level) break;  // the root
    level = parent;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    std::error_code error;
    std::filesystem::create_directory(std::filesystem::path(it->toStdU16String()), error);
    if (error) throw fileErrorFromSystem("Couldn't create the folder " + it->toStdString(), error);
    syncFolder(QFileInfo(*it).absolutePath());
  }
}

}  // namespace quorvel
