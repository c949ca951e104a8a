#include "sqlite_kill_switch.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace quorvel::testing {
namespace {

sqlite3_vfs* base = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods shimMethods;
long killAt = -1;
long changes = 0;

struct ShimFile {
  sqlite3_file file;
  sqlite3_file* real;  // the base layer's file, allocated right after this struct
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }

void change() {
  if (++changes == killAt) ::kill(::getpid(), SIGKILL);
}

int shimClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int shimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int shimWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  change();
  return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
  change();
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
  change();
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int shimLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int shimCheckReserved(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int shimShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
// No memory-mapped reads: every read goes through xRead.
int shimFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int shimUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shimFile = reinterpret_cast<ShimFile*>(file);
  shimFile->real = reinterpret_cast<sqlite3_file*>(shimFile + 1);
  const int rc = base->xOpen(base, name, shimFile->real, flags, outFlags);
  shimFile->file.pMethods = shimFile->real->pMethods ? &shimMethods : nullptr;
  return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
  change();
  return base->xDelete(base, name, syncDir);
}

}  // namespace

}  // namespace quorvel::testing

// Every rename in this program (moving sales files aside or into place) is a change too. Defined
// here, it stands in for the C library's own, which it calls; unarmed, it only counts.
extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const auto system = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
  quorvel::testing::change();
  return system(from, to);
}

namespace quorvel::testing {

void armSqliteKillSwitch(long step) {
  base = sqlite3_vfs_find(nullptr);
  shim = *base;
  shim.zName = "quorvel-kill-switch";
  shim.szOsFile = int(sizeof(ShimFile)) + base->szOsFile;
  shim.xOpen = shimOpen;
  shim.xDelete = shimDelete;
  std::memset(&shimMethods, 0, sizeof shimMethods);
  shimMethods.iVersion = 3;
  shimMethods.xClose = shimClose;
  shimMethods.xRead = shimRead;
  shimMethods.xWrite = shimWrite;
  shimMethods.xTruncate = shimTruncate;
  shimMethods.xSync = shimSync;
  shimMethods.xFileSize = shimFileSize;
  shimMethods.xLock = shimLock;
  shimMethods.xUnlock = shimUnlock;
  shimMethods.xCheckReservedLock = shimCheckReserved;
  shimMethods.xFileControl = shimFileControl;
  shimMethods.xSectorSize = shimSectorSize;
  shimMethods.xDeviceCharacteristics = shimDeviceCharacteristics;
  shimMethods.xShmMap = shimShmMap;
  shimMethods.xShmLock = shimShmLock;
  shimMethods.xShmBarrier = shimShmBarrier;
  shimMethods.xShmUnmap = shimShmUnmap;
  shimMethods.xFetch = shimFetch;
  shimMethods.xUnfetch = shimUnfetch;
  killAt = step;
  changes = 0;
  sqlite3_vfs_register(&shim, 1);
}

}  // namespace quorvel::testing
