/*
 * Runs one prepared statement through its cycle of binding, stepping, reading columns and
 * resetting, turning SQLite's result codes into exceptions. Bound values are copied by SQLite and
 * column values are copied out, so neither side depends on the other's buffers. Each step also
 * looks at the hook error slot shared with the connection, because an update hook's exception can
 * only be rethrown after SQLite has returned. Parameters count from 1, columns from 0.
 */
#include "core/platform/sqlite_statement.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace quorvel {

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(std::exchange(other.database_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      hookError_(std::move(other.hookError_)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    // The old statement would leak if the pointer were just overwritten. Finalizing null does
    // nothing, so a moved-from target is fine too.
    sqlite3_finalize(statement_);
    database_ = std::exchange(other.database_, nullptr);
    statement_ = std::exchange(other.statement_, nullptr);
    hookError_ = std::move(other.hookError_);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::check(int resultCode) const {
  if (resultCode == SQLITE_OK) return;
  // Some calls (binds) return their code without leaving it on the connection.
  const int lastCode = sqlite3_extended_errcode(database_);
  // The low byte is the primary code: 517 (SQLITE_BUSY_SNAPSHOT) & 0xFF is 5, which matches
  // SQLITE_BUSY. On a match the connection's message belongs to this failure and is the more exact
  // one; otherwise it may describe an earlier call, so the general text for the code is used.
  if ((lastCode & 0xFF) == (resultCode & 0xFF)) throw SqliteException(lastCode, sqlite3_errmsg(database_));
  throw SqliteException(resultCode, sqlite3_errstr(resultCode));
}

void SqliteStatement::requireColumn(int column) const {
  // SQLite leaves reading a column out of range undefined, so it is refused here. A statement that
  // returns no rows has 0 columns, and each index is then refused.
  if (column < 0 || column >= columnCount()) {
    throw ArgumentError("column " + std::to_string(column) + " is out of range");
  }
}

int SqliteStatement::parameterCount() const { return sqlite3_bind_parameter_count(statement_); }

int SqliteStatement::parameterIndex(std::string_view name) const {
  // The name includes its prefix, as in ":id", and SQLite returns 0 for a name it does not know,
  // since real indexes start at 1.
  const int index = sqlite3_bind_parameter_index(statement_, std::string(name).c_str());
  if (index == 0) throw ArgumentError("the statement has no parameter " + std::string(name));
  return index;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  check(sqlite3_bind_null(statement_, index));
  return *this;
}

SqliteStatement& SqliteStatement::bindInt64(int index, std::int64_t value) {
  check(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

SqliteStatement& SqliteStatement::bindDouble(int index, double value) {
  check(sqlite3_bind_double(statement_, index, value));
  return *this;
}

SqliteStatement& SqliteStatement::bindText(int index, std::string_view utf8) {
  // A non-null pointer even for an empty view, so an empty text binds '' and not NULL.
  check(sqlite3_bind_text64(statement_, index, utf8.empty() ? "" : utf8.data(), utf8.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8));
  return *this;
}

SqliteStatement& SqliteStatement::bindText(int index, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return bindText(index, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

SqliteStatement& SqliteStatement::bindBlob(int index, QByteArrayView bytes) {
  // An empty blob is a zero-length blob, not NULL.
  check(sqlite3_bind_blob64(statement_, index, bytes.isEmpty() ? "" : bytes.data(), sqlite3_uint64(bytes.size()),
                            SQLITE_TRANSIENT));
  return *this;
}

bool SqliteStatement::step() {
  if (!statement_) throw StateError("the statement was moved from");
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    // The hook threw during this step. The statement is reset before the rethrow so it can run
    // again; the throw does not itself undo the row change, but immediateTransaction does by
    // rolling back.
    if (hookError_ && hookError_->pending) {
      sqlite3_reset(statement_);
      hookError_->rethrowPending();
    }
    return rc == SQLITE_ROW;
  }
  // Code and message are copied before the reset, which may change what the connection reports.
  const int code = sqlite3_extended_errcode(database_);
  const std::string message = sqlite3_errmsg(database_);
  sqlite3_reset(statement_);
  // The SQL error is the one thrown, so a parked hook exception is dropped and cannot appear at a
  // later step.
  if (hookError_) hookError_->pending = nullptr;
  throw SqliteException(code, message);
}

int SqliteStatement::run() {
  // Rows the statement does return are stepped over and lost.
  while (step()) {
  }
  // The count belongs to the connection and not to this statement, so it is read before anything
  // else can run on it.
  const int changed = sqlite3_changes(database_);
  sqlite3_reset(statement_);
  return changed;
}

// sqlite3_reset repeats the error of the last failed step, but step has already reset after a
// failure, so that error is not thrown twice.
void SqliteStatement::reset() { check(sqlite3_reset(statement_)); }

void SqliteStatement::clearBindings() { check(sqlite3_clear_bindings(statement_)); }

int SqliteStatement::columnCount() const { return sqlite3_column_count(statement_); }

std::string SqliteStatement::columnName(int column) const {
  requireColumn(column);
  const char* name = sqlite3_column_name(statement_, column);
  return name ? name : "";
}

SqliteType SqliteStatement::columnType(int column) const {
  requireColumn(column);
  // Ask for the type before reading the value: a read that converts the column leaves the reported
  // type undefined.
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER: return SqliteType::Integer;
    case SQLITE_FLOAT: return SqliteType::Real;
    case SQLITE_TEXT: return SqliteType::Text;
    case SQLITE_BLOB: return SqliteType::Blob;
    default: return SqliteType::Null;
  }
}

std::int64_t SqliteStatement::columnInt64(int column) const {
  requireColumn(column);
  return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::columnDouble(int column) const {
  requireColumn(column);
  return sqlite3_column_double(statement_, column);
}

std::string SqliteStatement::columnText(int column) const {
  requireColumn(column);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);  // after the text call, as SQLite asks
  // The byte count, not a terminating zero, sets the length, so text with embedded zeros stays
  // whole. An integer 12 reads as "12" with size 2.
  return text ? std::string(text, std::size_t(size)) : std::string();
}

QString SqliteStatement::columnQString(int column) const {
  const std::string text = columnText(column);
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QByteArray SqliteStatement::columnBlob(int column) const {
  requireColumn(column);
  const void* data = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both come out
  // empty; isNull tells them apart. The bytes are copied, as SQLite's buffer lasts only until the
  // next step, reset or conversion.
  return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

}  // namespace quorvel
