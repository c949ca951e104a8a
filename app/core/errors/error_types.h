#pragma once

// Error kinds that the user-facing texts tell apart. Each layer throws these (or subclasses):
// the cloud client throws CloudException / AuthException, the sales file SqliteException, file
// work FileSystemException, HTTP work NetworkException, a module of the app that won't load
// AppModuleException; the provider container wraps a failed provider's error in ProviderException.

#include "core/errors/exceptions.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace quorvel {

// A cloud document-store or storage error with its service code ("permission-denied", "unavailable", ...).
class CloudException : public std::runtime_error {
 public:
  CloudException(std::string code, const std::string& message)
      : std::runtime_error(message.empty() ? code : message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// An authentication service error with its code ("wrong-password", "user-disabled", ...).
class AuthException : public std::runtime_error {
 public:
  AuthException(std::string code, const std::string& message)
      : std::runtime_error(message.empty() ? code : message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// A network socket failure or a time-out.
class NetworkException : public std::runtime_error {
 public:
  explicit NetworkException(const std::string& message, bool timedOut = false)
      : std::runtime_error(message), timedOut_(timedOut) {}
  bool timedOut() const { return timedOut_; }

 private:
  bool timedOut_;
};

// Opening, writing, moving or deleting a file failed; carries the operating-system code when known
// (Windows numbering: 5 access denied, 32 sharing violation, 39/112 disk full; see
// core/errors/file_error for turning errno into it) and the operating system's own text for it.
class FileSystemException : public std::runtime_error {
 public:
  FileSystemException(const std::string& message, std::optional<int> osErrorCode = std::nullopt,
                      std::string osMessage = {})
      : std::runtime_error(message), osErrorCode_(osErrorCode), osMessage_(std::move(osMessage)) {}
  std::optional<int> osErrorCode() const { return osErrorCode_; }
  // Empty when the system gave none.
  const std::string& osMessage() const { return osMessage_; }

 private:
  std::optional<int> osErrorCode_;
  std::string osMessage_;
};

// A module installed beside the app library is missing or lacks an entry point: a broken install,
// not a file being read or saved, so no try again can mend it.
class AppModuleException : public std::runtime_error {
 public:
  explicit AppModuleException(const std::string& message) : std::runtime_error(message) {}
};

// An error reported by a platform service behind a named channel ("storage_full", ...).
class PlatformChannelException : public std::runtime_error {
 public:
  PlatformChannelException(std::string code, const std::string& message)
      : std::runtime_error(message.empty() ? code : message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// A SQLite call failed; carries the extended result code (primary code = low 8 bits).
class SqliteException : public std::runtime_error {
 public:
  SqliteException(int extendedCode, const std::string& message)
      : std::runtime_error(message), extendedCode_(extendedCode) {}
  int extendedCode() const { return extendedCode_; }
  int primaryCode() const { return extendedCode_ & 0xFF; }

 private:
  int extendedCode_;
};

// A stored cloud document lacks a required field or holds an unreadable one: a format error
// naming the field. Without a detail: missing required field "status"; with one:
// unreadable field "rows": not a whole number from 12 to 100.
class MissingFieldException : public FormatException {
 public:
  explicit MissingFieldException(std::string field, const std::string& detail = {})
      : FormatException(detail.empty() ? "missing required field \"" + field + "\""
                                       : "unreadable field \"" + field + "\": " + detail),
        field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// The provider container's wrapper around the error a provider failed with.
class ProviderException : public std::runtime_error {
 public:
  ProviderException(std::exception_ptr inner, const std::string& message)
      : std::runtime_error(message), inner_(std::move(inner)) {}
  const std::exception_ptr& inner() const { return inner_; }

 private:
  std::exception_ptr inner_;
};

}  // namespace quorvel
