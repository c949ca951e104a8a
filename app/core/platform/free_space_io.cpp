#include "core/platform/free_space_io.h"

#include "core/errors/exceptions.h"
#include "core/platform/folder_roots.h"

#include <QDir>
#include <QStorageInfo>

namespace quorvel {

StorageLevel storageLevelFor(std::int64_t freeBytes) {
  if (freeBytes < 104'857'600) return StorageLevel::critical;
  if (freeBytes < 524'288'000) return StorageLevel::low;
  return StorageLevel::ok;
}

std::int64_t freeSpaceBytesAt(const QString& path) {
  // The folder may not exist yet on a first start: ask about the nearest one that does.
  QDir dir(path);
  while (!dir.exists() && !dir.isRoot() && dir.cdUp()) {
  }
  const QStorageInfo storage(dir.absolutePath());
  if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0)
    throw StateError("GetDiskFreeSpaceExW refused the sales folder");
  return storage.bytesAvailable();
}

std::int64_t freeSpaceBytes(const FolderRoots& roots) { return freeSpaceBytesAt(roots.applicationSupport()); }

}  // namespace quorvel
