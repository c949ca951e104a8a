/*
 * Builds file exceptions whose code has one meaning on every system, whether the failure came as
 * an errno value, a std::error_code or a short write. Each function returns the exception, and
 * throwing it is left to the caller.
 */
#include "core/errors/file_error.h"

#include <cerrno>
#include <cstring>

namespace quorvel {

std::optional<int> fileErrorCodeOf(int errnoValue) {
  switch (errnoValue) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:  // over the file size limit: no room for this file
      return file_error_code::diskFull;
    case EACCES:
    case EPERM:
      return file_error_code::accessDenied;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
      return file_error_code::sharingViolation;
    default:
      return std::nullopt;
  }
}

FileSystemException fileErrorFromErrno(const std::string& message, int errnoValue) {
  // Zero means no error was recorded, so the system text stays empty instead of becoming
  // strerror's wording for success.
  return FileSystemException(message, fileErrorCodeOf(errnoValue), errnoValue ? std::strerror(errnoValue) : "");
}

FileSystemException fileErrorFromSystem(const std::string& message, const std::error_code& error) {
#ifdef _WIN32
  if (error.category() == std::system_category())
    return FileSystemException(message, error.value(), error.message());
#endif
  // Both categories carry errno values here, since a Windows system code has already returned
  // above. Numbers of any other category mean something else, so only their text is kept.
  if (error.category() == std::system_category() || error.category() == std::generic_category())
    return fileErrorFromErrno(message, error.value());
  return FileSystemException(message, std::nullopt, error.message());
}

FileSystemException shortWriteError(const std::string& message) {
  return FileSystemException(message, file_error_code::handleDiskFull, std::strerror(ENOSPC));
}

}  // namespace quorvel
