#pragma once

#include "core/platform/clock.h"
#include "core/platform/folder_roots.h"
#include "core/platform/free_space_io.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace quorvel {

// The present time as every check of the device's health reads it; kept for the life of the
// container. Tests override it.
using ClockFunction = std::function<Instant()>;
inline const Provider<ClockFunction> clockProvider{
    "clockProvider", [](Ref&) { return ClockFunction([] { return Clock::current().now(); }); }};

// Reads the free bytes of the disk that holds the sales files; overridden in tests.
using FreeSpaceReader = std::function<std::int64_t()>;

inline constexpr std::chrono::seconds kStorageCheckInterval{900};

inline const Provider<FreeSpaceReader> freeSpaceReaderProvider{
    "freeSpaceReaderProvider", [](Ref& ref) {
      std::shared_ptr<FolderRoots> roots = ref.read(processStateProvider)->shared<FolderRoots>();
      return FreeSpaceReader([roots] { return freeSpaceBytes(*roots); });
    }};

// The storage level for the shell's health banner: one check at once, then every 15 minutes.
// A failed check adds nothing; only the first failure of the provider's life is reported.
// Once read it lives with the container (no auto-dispose).
Stream<StorageLevel> watchDeviceStorage(Ref ref);

inline const StreamProvider<StorageLevel> deviceStorageProvider{"deviceStorageProvider", &watchDeviceStorage};

}  // namespace quorvel
