#pragma once

// Turns the C library's error numbers into the FileSystemException that the user-facing texts
// read. The texts key on the Windows codes (5 access denied, 32 in use, 39/112 disk full), so the
// error is mapped where it is made, on every system; a number with no such meaning carries no code
// and shows the caller's fallback.

#include "core/errors/error_types.h"

#include <optional>
#include <string>
#include <system_error>

namespace quorvel {

namespace file_error_code {
inline constexpr int accessDenied = 5;
inline constexpr int sharingViolation = 32;
inline constexpr int handleDiskFull = 39;
inline constexpr int diskFull = 112;
}  // namespace file_error_code

// ENOSPC, EDQUOT and EFBIG: disk full; EACCES and EPERM: access denied; EBUSY and
// ETXTBSY: in use; anything else: none.
std::optional<int> fileErrorCodeOf(int errnoValue);

// `message` says what was being done; the system's text for the number goes alongside.
FileSystemException fileErrorFromErrno(const std::string& message, int errnoValue);

// The same for a std::filesystem error: errno on POSIX systems; already a Windows code on Windows.
FileSystemException fileErrorFromSystem(const std::string& message, const std::error_code& error);

// A write that took fewer bytes than it was given without saying why: the disk filled up.
FileSystemException shortWriteError(const std::string& message);

}  // namespace quorvel
