#pragma once

#include <QString>

#include <cstdint>

namespace quorvel {

class FolderRoots;

enum class StorageLevel { ok, low, critical };

// critical below 100 MiB free, low below 500 MiB, ok from there.
StorageLevel storageLevelFor(std::int64_t freeBytes);

// Bytes free to this user on the disk that holds `path`; throws StateError
// "GetDiskFreeSpaceExW refused the sales folder" when the system cannot tell.
std::int64_t freeSpaceBytesAt(const QString& path);
// ...of the disk that holds the sales files (the application support folder of `roots`).
std::int64_t freeSpaceBytes(const FolderRoots& roots);

}  // namespace quorvel
