#pragma once

// Refusals of a sales file. All are friendly: their texts reach staff unchanged, and the
// recovery of a refused file decides by type what happens to it (set aside, held, stop).

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <optional>
#include <string>

namespace quorvel {

// The file cannot be read as a sales file: foreign, corrupt, or missing what a sales file holds.
class DamagedLedgerFileException : public FriendlyMessageException {
 public:
  explicit DamagedLedgerFileException(const std::string& message,
                                      std::optional<SqliteException> cause = std::nullopt)
      : FriendlyMessageException(message), cause_(std::move(cause)) {}
  // The SQLite error behind the refusal, when SQLite refused the file.
  const std::optional<SqliteException>& cause() const { return cause_; }

 private:
  std::optional<SqliteException> cause_;
};

// A sound sales file that belongs to another restaurant, or to the other mode (real/training).
class LedgerMismatchException : public FriendlyMessageException {
 public:
  using FriendlyMessageException::FriendlyMessageException;
};

// A sales file of another format number.
class LedgerFormatException : public FriendlyMessageException {
 public:
  using FriendlyMessageException::FriendlyMessageException;
};

class NewerLedgerFormatException : public LedgerFormatException {
 public:
  NewerLedgerFormatException()
      : LedgerFormatException("These sales records were saved by a newer version of Quorvel. Update the app.") {}
};

class OlderLedgerFormatException : public LedgerFormatException {
 public:
  OlderLedgerFormatException()
      : LedgerFormatException("These sales records were saved by an older version of Quorvel.") {}
};

}  // namespace quorvel
