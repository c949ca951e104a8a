#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>

namespace quorvel {

class SqliteDatabase;
class SqliteException;

// Whether SQLite called the file corrupt or not a database: such a file is damaged.
bool isLedgerDamage(const SqliteException& error);

// What a sales file says about itself once it holds events.
struct SealedLedgerIdentity {
  std::string businessId;
  bool training = false;
};

// The read-only check of an existing sales file, run before it is opened for writing. Passes for
// a missing file and for an empty one (no identity marks, no tables). Throws
// DamagedLedgerFileException (unreadable, foreign, missing tables, no owner, no readable open
// day; carrying SQLite's error when SQLite called it corrupt or not a database), the format
// exceptions of another format, or LedgerMismatchException (another restaurant, the other mode).
// Other SQLite errors pass unchanged. The read-only connection is always closed.
// A sales file also fails the check as damaged when SQLite's integrity check finds it broken (an
// index that lost a row included), when it is not whole pages long, when the write-ahead log
// beside it belongs to another file, or when its recorded history no longer reads back as sealed
// (checkLedgerHistory).
void checkLedgerFileAt(const QString& path, const std::string& businessId, bool training);

// Rolls back, through a read-write connection, a write that a crash left in a rollback journal
// beside the file: a read-only connection cannot, and would refuse the file for good. Does
// nothing without a journal; DamagedLedgerFileException when SQLite calls the file corrupt.
void recoverInterruptedWrite(const QString& path);

// The file and its write-ahead side files ("-wal", "-shm") that exist, in that order.
QStringList ledgerFileSet(const QString& path);

// Whether the file is a real sales file of this restaurant with at least one cash in. False for a
// missing, empty or event-less file, a training file or another restaurant's; throws what the
// format check throws for an unreadable one.
bool ledgerFileHoldsCashIn(const QString& path, const std::string& businessId);

// The identity sealed in a file: none while it holds no event. Throws DamagedLedgerFileException
// when its records do not name a restaurant.
std::optional<SealedLedgerIdentity> sealedLedgerIdentity(SqliteDatabase& connection);

// The mismatch that forbids opening a file of this identity for this restaurant and mode, or null.
std::exception_ptr ledgerOwnershipProblem(const SealedLedgerIdentity& identity, const std::string& businessId,
                                          bool training);

}  // namespace quorvel
