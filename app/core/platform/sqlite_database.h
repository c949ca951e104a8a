#pragma once

#include "core/platform/sqlite_statement.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

struct sqlite3;

namespace quorvel {

enum class SqliteOpenMode {
  ReadWriteCreate,  // creates the file when missing
  ReadOnly,         // fails (SQLITE_CANTOPEN) when missing
  // The main file alone, read as it lies on the disk: its write-ahead log is not read, nothing is
  // locked and nothing beside it is made. Only for a file no one writes meanwhile.
  MainFileAlone,
};

enum class SqliteChange { Insert, Update, Delete };

// One SQLite connection (RAII over sqlite3*), used on one thread. Extended result codes are on;
// every failure throws SqliteException with SQLite's extended result code and its message (never
// the SQL text or bound values, which may hold customer data).
class SqliteDatabase {
 public:
  using UpdateHook =
      std::function<void(SqliteChange change, std::string_view database, std::string_view table, std::int64_t rowId)>;
  using RollbackHook = std::function<void()>;

  // `path` is a file path (":memory:" for a private in-memory database); it is never read as a URI.
  static SqliteDatabase open(const QString& path, SqliteOpenMode mode = SqliteOpenMode::ReadWriteCreate,
                             std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));

  SqliteDatabase(SqliteDatabase&& other) noexcept;
  SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;
  ~SqliteDatabase();

  bool isOpen() const { return database_ != nullptr; }
  // The last close then leaves the write-ahead log as it is instead of copying it into the file
  // (for a file that must not be written again). False when SQLite refused the setting.
  bool keepWriteAheadLogOnClose() noexcept;
  // Closes now; statements still alive keep the connection until they are destroyed. Idempotent.
  void close();

  // Runs one or more statements that take no parameters (schema, pragmas).
  void exec(std::string_view sql);
  // Compiles one statement; text after the first statement is refused with ArgumentError.
  SqliteStatement prepare(std::string_view sql);

  // BEGIN IMMEDIATE, fn(), COMMIT; returns what fn returns. When fn or the commit throws, the
  // transaction is rolled back and the exception rethrown. Nesting is refused with StateError.
  template <typename Fn>
  auto immediateTransaction(Fn&& fn) -> std::invoke_result_t<Fn&> {
    beginImmediate();
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
        fn();
        commit();
      } else {
        auto result = fn();
        commit();
        return result;
      }
    } catch (...) {
      rollbackQuietly();
      throw;
    }
  }
  bool inTransaction() const;

  // Called for every row inserted, updated or deleted through this connection (not for WITHOUT
  // ROWID tables or truncating deletes, as SQLite documents). The hook must not touch the
  // database; when it throws, the exception is rethrown from the statement that caused it.
  // An empty hook removes it.
  void setUpdateHook(UpdateHook hook);
  // Called when a transaction rolls back, by ROLLBACK or by SQLite after an error (not for
  // ROLLBACK TO a savepoint, nor at close): rows the update hook reported may be as they were.
  // The hook must not touch the database and must not throw. An empty hook removes it.
  void setRollbackHook(RollbackHook hook);

  std::int32_t userVersion();
  void setUserVersion(std::int32_t version);
  std::int32_t applicationId();
  void setApplicationId(std::int32_t id);

  std::int64_t lastInsertRowId() const;
  int changes() const;
  sqlite3* handle() const { return database_; }

 private:
  struct HookState;
  SqliteDatabase(sqlite3* database, std::unique_ptr<HookState> hook);
  void requireOpen() const;
  void throwLastError() const;
  void beginImmediate();
  void commit();
  void rollbackQuietly() noexcept;
  std::int32_t pragmaInt(const char* name);

  sqlite3* database_ = nullptr;
  std::unique_ptr<HookState> hook_;  // stable address for SQLite's callback
};

}  // namespace quorvel
