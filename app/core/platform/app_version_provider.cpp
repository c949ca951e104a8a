/*
 * Obtains the program's version strings and turns them into an AppVersion. Windows reads them from
 * the executable's version resource, other platforms have them compiled in, and both go through
 * the same split. A failed read on Windows gives empty strings, so it surfaces only as the
 * FormatException of that split.
 */
#include "core/platform/app_version_provider.h"

#include "core/errors/exceptions.h"

#include <charconv>

#ifdef _WIN32
#include <windows.h>

#include <QString>
#include <vector>
#endif

namespace quorvel {

#ifdef _WIN32

namespace {

std::string versionString(const std::vector<char>& block, const wchar_t* name) {
  // The block is written in US English with code page 1252 (0x0409, 0x04E4).
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return {};
  // The length counts the closing null, hence the minus one: "2.2.0+21" comes back as 9 and gives
  // 8 characters. The pointer leads into `block`, so the text is copied out here.
  return QString::fromWCharArray(static_cast<const wchar_t*>(value), int(length) - 1).toStdString();
}

}  // namespace

PackageInfo readPackageInfo() {
  wchar_t program[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
  // A length that fills the buffer means the path was cut off.
  if (length == 0 || length >= std::size(program)) return {};
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
  if (size == 0) return {};
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(program, 0, size, block.data())) return {};
  return {versionString(block, L"ProductName"), versionString(block, L"InternalName"),
          versionString(block, L"ProductVersion")};
}

#else

PackageInfo readPackageInfo() { return {"Quorvel", "quorvel", QUORVEL_VERSION "+" QUORVEL_BUILD_NUMBER}; }

#endif

AppVersion appVersionFrom(const PackageInfo& package) {
  const std::string& product = package.productVersion;
  const auto plus = product.find('+');
  const std::string version = product.substr(0, plus);
  const std::string build = plus == std::string::npos ? std::string() : product.substr(plus + 1);
  std::int64_t buildNumber = 0;
  const auto [end, error] = std::from_chars(build.data(), build.data() + build.size(), buildNumber);
  // "21a" parses as 21 without an error, so the end position must be checked too.
  if (build.empty() || error != std::errc() || end != build.data() + build.size()) {
    throw FormatException("build number \"" + build + "\" is not a number");
  }
  return {version, buildNumber, package.internalName};
}

AppVersion readAppVersion() { return appVersionFrom(readPackageInfo()); }

}  // namespace quorvel
