/*
 * Wraps one SQLite connection so that SQLite's failures and exceptions from the update hook both
 * reach the caller as C++ exceptions. Opening registers two C callbacks that get a raw pointer to
 * a heap-held HookState, so they must be taken off before that state is freed. An exception caught
 * in the update callback is parked in an error slot shared with the statements made by prepare,
 * and is rethrown once SQLite has returned. Transactions take the write lock at their start and
 * roll back quietly when the work or the commit throws.
 */
#include "core/platform/sqlite_database.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <QFileInfo>
#include <QUrl>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <string>
#include <utility>

namespace quorvel {
namespace {

Q_LOGGING_CATEGORY(sqliteLog, "quorvel.sqlite")

bool isBlank(const char* text) {
  for (; *text; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
  }
  return true;
}

}  // namespace

struct SqliteDatabase::HookState {
  UpdateHook hook;
  RollbackHook rollback;
  // Shared ownership, because a statement may outlive the connection object and still look here
  // after a step.
  std::shared_ptr<detail::SqliteHookError> error = std::make_shared<detail::SqliteHookError>();

  static void trampoline(void* context, int operation, const char* database, const char* table,
                         sqlite3_int64 rowId) noexcept {
    auto* self = static_cast<HookState*>(context);
    // Once an exception is parked, further rows are not reported until it is taken, so the first
    // error is the one rethrown.
    if (!self->hook || self->error->pending) return;
    const SqliteChange change = operation == SQLITE_INSERT   ? SqliteChange::Insert
                                : operation == SQLITE_DELETE ? SqliteChange::Delete
                                                             : SqliteChange::Update;
    try {
      self->hook(change, database ? database : "", table ? table : "", rowId);
    } catch (...) {
      self->error->pending = std::current_exception();
    }
  }

  // There is no slot for an exception here: one that left the hook would end the program through
  // noexcept.
  static void rollbackTrampoline(void* context) noexcept {
    auto* self = static_cast<HookState*>(context);
    if (self->rollback) self->rollback();
  }
};

SqliteDatabase::SqliteDatabase(sqlite3* database, std::unique_ptr<HookState> hook)
    : database_(database), hook_(std::move(hook)) {}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : database_(std::exchange(other.database_, nullptr)), hook_(std::move(other.hook_)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
  if (this != &other) {
    // Closing first takes off the callbacks that still point to the HookState released two lines
    // below.
    close();
    database_ = std::exchange(other.database_, nullptr);
    hook_ = std::move(other.hook_);
  }
  return *this;
}

SqliteDatabase::~SqliteDatabase() { close(); }

SqliteDatabase SqliteDatabase::open(const QString& path, SqliteOpenMode mode, std::chrono::milliseconds busyTimeout) {
  if (path.isEmpty()) throw ArgumentError("a database path is required");
  // A path that starts with "file:" must not be taken for a URI with options.
  const QString filePath =
      path.startsWith(QLatin1String("file:")) ? QFileInfo(path).absoluteFilePath() : path;
  int flags = mode == SqliteOpenMode::ReadWriteCreate ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  QByteArray name = filePath.toUtf8();
  if (mode == SqliteOpenMode::MainFileAlone) {
    // Only a URI carries "immutable"; the path is percent-encoded into it, so nothing in a name
    // reads as an option.
    name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(name.constData(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails. It holds the detailed code and
    // message, so both are copied before the handle is closed.
    const int code = handle ? sqlite3_extended_errcode(handle) : rc;
    const std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle);
    throw SqliteException(code, message);
  }
  sqlite3_extended_result_codes(handle, 1);
  // SQLite wants milliseconds: the default of 5 seconds becomes 5000, the time it keeps retrying
  // before a lock is reported as busy.
  sqlite3_busy_timeout(handle, int(busyTimeout.count()));
  auto hook = std::make_unique<HookState>();
  sqlite3_update_hook(handle, &HookState::trampoline, hook.get());
  sqlite3_rollback_hook(handle, &HookState::rollbackTrampoline, hook.get());
  return SqliteDatabase(handle, std::move(hook));
}

void SqliteDatabase::close() {
  if (!database_) return;
  // Living statements can keep the connection going after this call, while HookState may soon be
  // gone, so the callbacks must come off first.
  sqlite3_update_hook(database_, nullptr, nullptr);
  sqlite3_rollback_hook(database_, nullptr, nullptr);
  // close_v2 defers the real close until the last statement is finalized.
  sqlite3_close_v2(std::exchange(database_, nullptr));
}

void SqliteDatabase::requireOpen() const {
  if (!database_) throw StateError("the database is closed");
}

void SqliteDatabase::throwLastError() const {
  throw SqliteException(sqlite3_extended_errcode(database_), sqlite3_errmsg(database_));
}

void SqliteDatabase::exec(std::string_view sql) {
  requireOpen();
  const std::string text(sql);
  // The copy above supplies the terminating zero that a string_view need not have. The whole text
  // runs before a parked hook exception is looked at, so such an exception does not stop the later
  // statements.
  if (sqlite3_exec(database_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    // The SQL error wins; a hook exception left parked would surface from some unrelated later
    // statement.
    hook_->error->pending = nullptr;
    throwLastError();
  }
  hook_->error->rethrowPending();
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql) {
  requireOpen();
  if (sql.empty()) throw ArgumentError("the SQL text holds no statement");
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(database_, sql.data(), int(sql.size()), 0, &statement, &tail) != SQLITE_OK) {
    throwLastError();
  }
  // Owned before the checks below, so a throw from them finalizes the statement.
  SqliteStatement result(database_, statement, hook_->error);
  // Text made only of blanks or comments compiles without an error but yields a null statement.
  if (!statement) throw ArgumentError("the SQL text holds no statement");
  // The tail points into the caller's text just after the first statement. For "SELECT 1;  " the
  // rest is two spaces and passes; a second statement or even a trailing comment is refused.
  const std::string rest(tail, sql.data() + sql.size());
  if (!isBlank(rest.c_str())) throw ArgumentError("prepare takes one statement; use exec for several");
  return result;
}

bool SqliteDatabase::keepWriteAheadLogOnClose() noexcept {
  return database_ && sqlite3_db_config(database_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK;
}

// Autocommit is off between BEGIN and its COMMIT or ROLLBACK. A closed database counts as outside
// a transaction.
bool SqliteDatabase::inTransaction() const { return database_ && sqlite3_get_autocommit(database_) == 0; }

void SqliteDatabase::beginImmediate() {
  requireOpen();
  if (inTransaction()) throw StateError("a transaction is already open on this database");
  // IMMEDIATE asks for the write lock now, so a wait for another writer comes before the work and
  // not in the middle of it.
  exec("BEGIN IMMEDIATE");
}

// A COMMIT refused as busy leaves the transaction open; immediateTransaction then rolls it back.
void SqliteDatabase::commit() { exec("COMMIT"); }

void SqliteDatabase::rollbackQuietly() noexcept {
  // SQLite rolls back by itself after some errors (a full disk, for one); then there is nothing left to do.
  if (!inTransaction()) return;
  // Calls SQLite directly, since exec throws and this method must not hide the exception being
  // handled.
  if (sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
    qCWarning(sqliteLog).noquote() << "Rollback failed:" << sqlite3_errmsg(database_);
  }
  hook_->error->pending = nullptr;
}

void SqliteDatabase::setUpdateHook(UpdateHook hook) {
  requireOpen();
  // Only the stored function changes; the trampoline stays registered and returns at once while
  // the function is empty.
  hook_->hook = std::move(hook);
}

void SqliteDatabase::setRollbackHook(RollbackHook hook) {
  requireOpen();
  hook_->rollback = std::move(hook);
}

std::int32_t SqliteDatabase::pragmaInt(const char* name) {
  auto statement = prepare(std::string("PRAGMA ") + name);
  if (!statement.step()) throw StateError(std::string("PRAGMA ") + name + " gave no value");
  return std::int32_t(statement.columnInt64(0));
}

std::int32_t SqliteDatabase::userVersion() { return pragmaInt("user_version"); }
void SqliteDatabase::setUserVersion(std::int32_t version) { exec("PRAGMA user_version = " + std::to_string(version)); }
std::int32_t SqliteDatabase::applicationId() { return pragmaInt("application_id"); }
void SqliteDatabase::setApplicationId(std::int32_t id) { exec("PRAGMA application_id = " + std::to_string(id)); }

std::int64_t SqliteDatabase::lastInsertRowId() const {
  requireOpen();
  return sqlite3_last_insert_rowid(database_);
}

int SqliteDatabase::changes() const {
  requireOpen();
  return sqlite3_changes(database_);
}

}  // namespace quorvel
