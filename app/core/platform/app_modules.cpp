#include "core/platform/app_modules.h"

#include "core/errors/error_types.h"

#include <QFileInfo>
#include <QLibrary>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quorvel {
namespace {

// The library this code is in (the app library), found from an address inside it.
QString appLibraryPath() {
#ifdef _WIN32
  HMODULE self = nullptr;
  wchar_t path[MAX_PATH * 4];
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&appLibraryPath), &self))
    return {};
  const DWORD length = GetModuleFileNameW(self, path, DWORD(std::size(path)));
  if (length == 0 || length >= std::size(path)) return {};
  return QString::fromWCharArray(path, int(length));
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&appLibraryPath), &info) == 0 || !info.dli_fname) return {};
  return QString::fromLocal8Bit(info.dli_fname);
#endif
}

std::mutex& modulesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Loaded modules by name; never unloaded, since what they made may live on.
std::map<std::string, std::unique_ptr<QLibrary>>& loadedModules() {
  static std::map<std::string, std::unique_ptr<QLibrary>> modules;
  return modules;
}

}  // namespace

std::string appModulePath(const std::string& name) {
#ifdef _WIN32
  // Windows builds the modules into the app library, which exports their entry points.
  return appLibraryPath().toStdString();
#else
  const QString folder = QFileInfo(appLibraryPath()).absolutePath();
  return (folder + QLatin1Char('/') + QString::fromStdString(name) + QLatin1String(".so")).toStdString();
#endif
}

void* appModuleEntry(const std::string& name, const char* entryPoint) {
  const std::lock_guard<std::mutex> lock(modulesMutex());
  auto& module = loadedModules()[name];
  if (!module) {
    auto library = std::make_unique<QLibrary>(QString::fromStdString(appModulePath(name)));
    if (!library->load())
      throw AppModuleException("The app's module " + name +
                               " could not be loaded: " + library->errorString().toStdString());
    module = std::move(library);
  }
  void* entry = reinterpret_cast<void*>(module->resolve(entryPoint));
  if (!entry) throw AppModuleException("The app's module " + name + " has no entry point " + entryPoint + ".");
  return entry;
}

}  // namespace quorvel
