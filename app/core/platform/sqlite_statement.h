#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel {

enum class SqliteType { Integer, Real, Text, Blob, Null };

namespace detail {
// Shared by a connection and its statements: an exception thrown by the update hook waits here
// until the statement that caused it returns, since it cannot cross SQLite's C frames.
struct SqliteHookError {
  std::exception_ptr pending;
  void rethrowPending() {
    if (pending) std::rethrow_exception(std::exchange(pending, nullptr));
  }
};
}  // namespace detail

// A prepared statement (RAII over sqlite3_stmt). Parameters are 1-based: `?` takes the next index
// in order, `?NNN` takes index NNN. Every failure throws SqliteException with SQLite's extended
// result code and its message; neither the SQL text nor the bound values are put in the message.
//
//   auto insert = db.prepare("INSERT INTO events(id, amount, note) VALUES (?1, ?2, ?3)");
//   insert.bindAll(id, amountPence, std::optional<std::string>{});  // empty optional binds NULL
//   insert.run();
//
//   auto query = db.prepare("SELECT id, amount FROM events WHERE day = ?");
//   query.bindText(1, day);
//   while (query.step()) use(query.columnText(0), query.columnInt64(1));
class SqliteStatement {
 public:
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  int parameterCount() const;
  // The index of a named or numbered parameter ("?3", ":id"); throws ArgumentError when absent.
  int parameterIndex(std::string_view name) const;

  SqliteStatement& bindNull(int index);
  SqliteStatement& bindInt64(int index, std::int64_t value);
  SqliteStatement& bindDouble(int index, double value);
  SqliteStatement& bindText(int index, std::string_view utf8);
  SqliteStatement& bindText(int index, const QString& text);
  SqliteStatement& bindBlob(int index, QByteArrayView bytes);

  // Binds each argument to indexes 1, 2, 3, ...: integers (bool as 0/1), reals, text
  // (std::string, std::string_view, const char*, QString), QByteArray as a blob, nullptr and empty
  // std::optional as NULL.
  template <typename... Args>
  SqliteStatement& bindAll(const Args&... args) {
    int index = 1;
    (bindValue(index++, args), ...);
    return *this;
  }

  // Runs one step: true when a row is ready to read, false when the statement is done. A failed
  // step resets the statement so it can be run again.
  bool step();
  // Steps to the end (for statements that return no rows) and resets, so the statement can be
  // bound and run again; returns the rows changed.
  int run();
  // Ready to bind and run again after step(); the bindings stay until clearBindings().
  void reset();
  void clearBindings();

  int columnCount() const;
  std::string columnName(int column) const;
  SqliteType columnType(int column) const;
  bool isNull(int column) const { return columnType(column) == SqliteType::Null; }
  // SQLite's own conversions apply (NULL reads as 0 / 0.0 / empty); check isNull first when it matters.
  std::int64_t columnInt64(int column) const;
  double columnDouble(int column) const;
  std::string columnText(int column) const;
  QString columnQString(int column) const;
  QByteArray columnBlob(int column) const;

  sqlite3_stmt* handle() const { return statement_; }

 private:
  friend class SqliteDatabase;
  SqliteStatement(sqlite3* database, sqlite3_stmt* statement, std::shared_ptr<detail::SqliteHookError> hookError)
      : database_(database), statement_(statement), hookError_(std::move(hookError)) {}
  void check(int resultCode) const;
  void requireColumn(int column) const;

  void bindValue(int index, std::nullptr_t) { bindNull(index); }
  void bindValue(int index, std::string_view value) { bindText(index, value); }
  void bindValue(int index, const std::string& value) { bindText(index, std::string_view(value)); }
  void bindValue(int index, const char* value) { bindText(index, std::string_view(value)); }
  void bindValue(int index, const QString& value) { bindText(index, value); }
  void bindValue(int index, const QByteArray& value) { bindBlob(index, value); }
  template <typename T>
  void bindValue(int index, const std::optional<T>& value) {
    if (value) bindValue(index, *value);
    else bindNull(index);
  }
  template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
  void bindValue(int index, T value) {
    if constexpr (std::is_floating_point_v<T>) bindDouble(index, double(value));
    else bindInt64(index, std::int64_t(value));
  }

  sqlite3* database_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  std::shared_ptr<detail::SqliteHookError> hookError_;
};

}  // namespace quorvel
