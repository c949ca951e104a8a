#include "core/ledger/ledger_file.h"

#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/ledger/ledger_history_check.h"
#include "core/ledger/ledger_ids.h"
#include "core/ledger/ledger_schema.h"
#include "core/platform/sqlite_database.h"

#include <QFileInfo>

#include <chrono>
#include <map>
#include <set>

namespace quorvel {
namespace {

constexpr const char* kLedgerTables[] = {"ledger_meta", "fiscal_events", "shifts",           "orders",
                                         "sessions",    "bills",         "table_reservations"};

SqliteDatabase openReadOnly(const QString& path) {
  return SqliteDatabase::open(path, SqliteOpenMode::ReadOnly, std::chrono::milliseconds(0));
}

// Runs `read` over a read-only connection to the file, turning SQLite's "corrupt" and "not a
// database" into the damaged-file refusal wherever they surface.
template <typename Read>
auto withReadOnlyFile(const QString& path, Read&& read) {
  try {
    SqliteDatabase connection = openReadOnly(path);
    return read(connection);  // the connection closes as it leaves scope, also on a throw
  } catch (const SqliteException& error) {
    if (isLedgerDamage(error)) throw DamagedLedgerFileException("The sales file is damaged.", error);
    throw;
  }
}

// The format check: false for an empty file (nothing in it yet), true for a sales file of this
// format with all its tables; otherwise throws the refusal.
bool checkFormat(SqliteDatabase& connection) {
  const std::int32_t applicationId = ledgerApplicationIdOf(connection);
  const std::int32_t userVersion = connection.userVersion();
  std::set<std::string> tables;
  auto list = connection.prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
  while (list.step()) tables.insert(list.columnText(0));

  if (applicationId == 0 && userVersion == 0) {
    if (tables.empty()) return false;
    throw DamagedLedgerFileException("This file is not an Quorvel sales file.");
  }
  if (const auto refusal = ledgerFileRefusal(applicationId, userVersion)) std::rethrow_exception(refusal);
  std::string missing;
  for (const char* table : kLedgerTables) {
    if (tables.count(table)) continue;
    if (!missing.empty()) missing += ", ";
    missing += table;
  }
  if (!missing.empty()) throw DamagedLedgerFileException("The sales file is missing its " + missing + " records.");
  return true;
}

void checkOpenDay(SqliteDatabase& connection) {
  auto latest =
      connection.prepare("SELECT ref_id FROM fiscal_events WHERE seq = (SELECT MAX(seq) FROM fiscal_events WHERE kind = ?)");
  for (const auto kind : {fiscal_event_kind::kDayCashedIn, fiscal_event_kind::kDayCashedOut}) {
    latest.reset();
    latest.bindText(1, kind);
    if (!latest.step()) continue;
    if (latest.columnType(0) != SqliteType::Text || !isDayId(latest.columnText(0)))
      throw DamagedLedgerFileException("The sales file cannot say which day is open.");
  }
}

// A size that is not whole pages is a truncated file, which the page check may not notice when
// the missing bytes were zeros.
void checkWholePages(SqliteDatabase& connection, const QString& path) {
  auto pageSize = connection.prepare("PRAGMA page_size");
  const qint64 size = QFileInfo(path).size();
  if (pageSize.step() && pageSize.columnInt64(0) > 0 && size % pageSize.columnInt64(0) != 0)
    throw DamagedLedgerFileException("The sales file is damaged.");
}

// SQLite's full check of the file; a file that fails it is never written into. The full check,
// not the quick one: only it compares every index with its table, and an index that lost a row
// hides that row from every lookup by id.
void checkPages(SqliteDatabase& connection) {
  auto check = connection.prepare("PRAGMA integrity_check(1)");
  if (!check.step() || check.columnType(0) != SqliteType::Text || check.columnText(0) != "ok")
    throw DamagedLedgerFileException("The sales file is damaged.");
}

// What names a sales file: its genesis event's hash and its identity records.
struct FileMarks {
  std::string genesisHash;
  std::map<std::string, std::string> meta;
};

std::optional<FileMarks> marksOf(SqliteDatabase& connection) {
  auto genesis = connection.prepare("SELECT hash FROM fiscal_events WHERE seq = 1");
  if (!genesis.step()) return std::nullopt;
  FileMarks marks{genesis.columnText(0), {}};
  auto meta = connection.prepare("SELECT key, value FROM ledger_meta");
  while (meta.step()) marks.meta[meta.columnText(0)] = meta.columnText(1);
  return marks;
}

// SQLite applies a write-ahead log to whatever file it lies beside, as long as the log's own
// checksums hold: nothing in it names its file. The log of another file (files carried between
// tills, or a file restored from a copy while an old log stayed) would show that file's history
// in place of this one's, and its checkpoint would write that file's pages over this one. So the
// main file read alone, when it holds events, must be the same file as the one seen through the
// log.
void checkLogBelongsToFile(SqliteDatabase& withLog, const QString& path) {
  if (QFileInfo(path + QStringLiteral("-wal")).size() == 0) return;  // none, or empty
  std::optional<FileMarks> alone;
  try {
    SqliteDatabase mainFile = SqliteDatabase::open(path, SqliteOpenMode::MainFileAlone, std::chrono::milliseconds(0));
    alone = marksOf(mainFile);
  } catch (const SqliteException&) {
    // Nothing to compare: a new file before its first checkpoint, or a checkpoint cut short,
    // which leaves the main file whole only with its log. The checks through the log follow.
    return;
  }
  if (!alone) return;
  const auto seen = marksOf(withLog);
  bool same = seen && seen->genesisHash == alone->genesisHash;
  for (const auto& [key, value] : alone->meta) {
    if (!same) break;
    const auto found = seen->meta.find(key);
    same = found != seen->meta.end() && found->second == value;
  }
  if (!same)
    throw DamagedLedgerFileException(
        "The sales file is damaged.",
        SqliteException(11 /* SQLITE_CORRUPT */, "the write-ahead log beside the sales file belongs to another file"));
}

bool holdsEvents(SqliteDatabase& connection) {
  auto any = connection.prepare("SELECT 1 FROM fiscal_events LIMIT 1");
  return any.step();
}

}  // namespace

bool isLedgerDamage(const SqliteException& error) {
  return error.primaryCode() == 11 /* SQLITE_CORRUPT */ || error.primaryCode() == 26 /* SQLITE_NOTADB */;
}

std::optional<SealedLedgerIdentity> sealedLedgerIdentity(SqliteDatabase& connection) {
  if (!holdsEvents(connection)) return std::nullopt;
  std::map<std::string, std::string> meta;
  auto read = connection.prepare("SELECT key, value FROM ledger_meta");
  while (read.step())
    if (!read.isNull(0)) meta[read.columnText(0)] = read.columnText(1);
  const auto businessId = meta.find("businessId");
  if (businessId == meta.end())
    throw DamagedLedgerFileException("The sales file does not say which restaurant it belongs to.");
  const auto mode = meta.find("mode");
  return SealedLedgerIdentity{businessId->second, mode != meta.end() && mode->second == "training"};
}

std::exception_ptr ledgerOwnershipProblem(const SealedLedgerIdentity& identity, const std::string& businessId,
                                          bool training) {
  if (identity.businessId != businessId)
    return std::make_exception_ptr(LedgerMismatchException("These sales records belong to a different restaurant."));
  if (identity.training && !training)
    return std::make_exception_ptr(
        LedgerMismatchException("Training sales were found in place of the real sales records."));
  if (!identity.training && training)
    return std::make_exception_ptr(LedgerMismatchException("Real sales were found in place of the training sales."));
  return nullptr;
}

void checkLedgerFileAt(const QString& path, const std::string& businessId, bool training) {
  if (!QFileInfo::exists(path)) return;
  withReadOnlyFile(path, [&](SqliteDatabase& connection) {
    if (!checkFormat(connection)) return;
    checkWholePages(connection, path);
    checkLogBelongsToFile(connection, path);
    const auto identity = sealedLedgerIdentity(connection);
    if (!identity) {
      checkPages(connection);
      return;
    }
    if (const auto problem = ledgerOwnershipProblem(*identity, businessId, training)) std::rethrow_exception(problem);
    checkOpenDay(connection);
    checkLedgerHistory(connection, path, checkPages);
  });
}

void recoverInterruptedWrite(const QString& path) {
  if (!QFileInfo::exists(path) || !QFileInfo::exists(path + QStringLiteral("-journal"))) return;
  try {
    SqliteDatabase connection = SqliteDatabase::open(path, SqliteOpenMode::ReadWriteCreate, std::chrono::milliseconds(0));
    auto read = connection.prepare("SELECT COUNT(*) FROM sqlite_master");  // the first read rolls a hot journal back
    read.step();
  } catch (const SqliteException& error) {
    if (isLedgerDamage(error)) throw DamagedLedgerFileException("The sales file is damaged.", error);
    throw;
  }
}

QStringList ledgerFileSet(const QString& path) {
  QStringList existing;
  for (const QString& candidate : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
    if (QFileInfo::exists(candidate)) existing << candidate;
  return existing;
}

bool ledgerFileHoldsCashIn(const QString& path, const std::string& businessId) {
  if (!QFileInfo::exists(path)) return false;
  return withReadOnlyFile(path, [&](SqliteDatabase& connection) {
    if (!checkFormat(connection)) return false;
    const auto identity = sealedLedgerIdentity(connection);
    if (!identity || identity->businessId != businessId || identity->training) return false;
    auto cashIn = connection.prepare("SELECT 1 FROM fiscal_events WHERE kind = ? LIMIT 1");
    cashIn.bindText(1, fiscal_event_kind::kDayCashedIn);
    return cashIn.step();
  });
}

}  // namespace quorvel
