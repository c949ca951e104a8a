/*
 * Checks the SQLite wrapper against real databases: binding and reading values, error codes,
 * transactions, lock waits, the update hook, header numbers and the lifetime of connections. Most
 * tests start from a file in a temporary directory holding one table and one row, and look at what
 * is left after a success or a failure. Codes are compared through codeOf, which turns a thrown
 * exception into a number. Tests that need two connections, or a second opening, use the same
 * path, since the file is what they share.
 */
#include "core/platform/sqlite_database.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <tuple>
#include <vector>

using namespace std::chrono_literals;
using quorvel::SqliteChange;
using quorvel::SqliteDatabase;
using quorvel::SqliteException;
using quorvel::SqliteOpenMode;
using quorvel::SqliteType;

namespace {

class SqliteDatabaseTest : public ::testing::Test {
 protected:
  // Only names the file; it doesn't exist until a connection opened for writing creates it.
  QString path() const { return QDir(dir.path()).filePath(QStringLiteral("ledger.sqlite")); }
  // Leaves exactly one row, with id 1 and code 'a'. Later tests count on this: the next insert
  // gets id 2, and another 'a' breaks the UNIQUE rule.
  SqliteDatabase openWithTable() {
    auto db = SqliteDatabase::open(path());
    db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, code TEXT UNIQUE, amount INTEGER); "
            "INSERT INTO t(code, amount) VALUES ('a', 1);");
    return db;
  }
  // The extended code of the SqliteException that `fn` throws (0 when it throws none).
  template <typename Fn>
  static int codeOf(Fn&& fn, std::string* message = nullptr) {
    try {
      fn();
    } catch (const SqliteException& e) {
      if (message) *message = e.what();
      return e.extendedCode();
    }
    return 0;
  }
  int rowCount(SqliteDatabase& db) {
    auto count = db.prepare("SELECT count(*) FROM t");
    count.step();
    return int(count.columnInt64(0));
  }
  // Each test gets a new fixture and so its own directory, which is removed with the fixture.
  QTemporaryDir dir;
};

TEST_F(SqliteDatabaseTest, BindsAndReadsEveryTypeByPositionAndNumber) {
  auto db = SqliteDatabase::open(QStringLiteral(":memory:"));
  // The columns have no declared type, so SQLite stores each value in the type it was bound with
  // and the type checks below see the binding itself.
  db.exec("CREATE TABLE v(i, r, s, b, n, o, flag)");
  const QByteArray blob("a\0b", 3);
  // The integer is -(2^53 + 1), which a double can't hold, so a detour through floating point
  // would show. The text is seven bytes with a zero byte inside, so treating it as a C string
  // would cut it after five.
  db.prepare("INSERT INTO v VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bindAll(std::int64_t(-9'007'199'254'740'993), 0.1, std::string("caf\xc3\xa9\0x", 7), blob, nullptr,
               std::optional<int>{}, true)
      .run();
  // Numbered parameters bind by their number, in any order, and may repeat.
  auto numbered = db.prepare("INSERT INTO v(i, r, s, b) VALUES (?2, ?1, ?2, ?3)");
  // Four places use only the numbers 1 to 3, and the highest number is the count.
  EXPECT_EQ(numbered.parameterCount(), 3);
  // Value 1 goes to r, value 2 to both i and s, and value 3 to b; the columns not named stay NULL.
  numbered.bindDouble(1, 2.5).bindText(2, QStringLiteral("x\u00e9")).bindBlob(3, QByteArray()).run();

  auto rows = db.prepare("SELECT i, r, s, b, n, o, flag FROM v ORDER BY rowid");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.columnType(0), SqliteType::Integer);
  EXPECT_EQ(rows.columnInt64(0), -9'007'199'254'740'993);
  EXPECT_EQ(rows.columnType(1), SqliteType::Real);
  EXPECT_DOUBLE_EQ(rows.columnDouble(1), 0.1);
  EXPECT_EQ(rows.columnText(2), std::string("caf\xc3\xa9\0x", 7));
  EXPECT_EQ(rows.columnType(3), SqliteType::Blob);
  EXPECT_EQ(rows.columnBlob(3), blob);
  EXPECT_TRUE(rows.isNull(4));
  EXPECT_TRUE(rows.isNull(5));
  EXPECT_EQ(rows.columnInt64(6), 1);
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.columnType(0), SqliteType::Text);
  EXPECT_EQ(rows.columnQString(0), QStringLiteral("x\u00e9"));
  EXPECT_DOUBLE_EQ(rows.columnDouble(1), 2.5);
  // An empty blob is a zero-length blob, not NULL.
  EXPECT_EQ(rows.columnType(3), SqliteType::Blob);
  EXPECT_FALSE(rows.step());
  EXPECT_EQ(rows.columnName(2), "s");
  // The seven columns are numbered 0 to 6, so 7 is the first index out of range.
  EXPECT_THROW(rows.columnInt64(7), quorvel::ArgumentError);
}

TEST_F(SqliteDatabaseTest, FailuresCarryTheExtendedCodeAndNoBoundValues) {
  auto db = openWithTable();
  auto insert = db.prepare("INSERT INTO t(code, amount) VALUES (?, ?)");
  std::string message;
  EXPECT_EQ(codeOf([&] { insert.bindAll("a", 4242).run(); }, &message), SQLITE_CONSTRAINT_UNIQUE);
  EXPECT_NE(message.find("UNIQUE constraint failed: t.code"), std::string::npos) << message;
  // The bound amount and the SQL text must both stay out of the message, so that an error can be
  // logged without the row's data.
  EXPECT_EQ(message.find("4242"), std::string::npos);
  EXPECT_EQ(message.find("INSERT"), std::string::npos);
  // The statement is usable again after a failed step.
  EXPECT_EQ(insert.bindAll("b", 2).run(), 1);
  // The refused row used up no id: without AUTOINCREMENT the next id is one more than the largest
  // in the table.
  EXPECT_EQ(db.lastInsertRowId(), 2);

  const std::vector<std::tuple<const char*, std::function<void()>, int>> cases = {
      {"syntax error", [&] { db.prepare("SELEC 1"); }, SQLITE_ERROR},
      {"missing table", [&] { db.exec("DELETE FROM nowhere"); }, SQLITE_ERROR},
      {"bind past the last parameter", [&] { insert.bindInt64(3, 1); }, SQLITE_RANGE},
      {"check in exec", [&] { db.exec("CREATE TABLE c(x CHECK (x > 0)); INSERT INTO c VALUES (0)"); },
       SQLITE_CONSTRAINT_CHECK},
  };
  // The codes are extended ones, so a CHECK failure differs from a UNIQUE failure. Parameters
  // count from 1, which makes 3 out of range for a statement with two.
  for (const auto& [name, fn, code] : cases) EXPECT_EQ(codeOf(fn), code) << name;
  EXPECT_THROW(db.prepare("SELECT 1; SELECT 2"), quorvel::ArgumentError);
  EXPECT_THROW(db.prepare("  "), quorvel::ArgumentError);
}

TEST_F(SqliteDatabaseTest, ReadOnlyOpensExistingFilesOnlyAndRefusesWrites) {
  // The lowest byte of an extended code is its primary code, so the mask accepts whichever variant
  // SQLite reports. No file exists yet, and a read-only opening must not create one.
  EXPECT_EQ(codeOf([&] { SqliteDatabase::open(path(), SqliteOpenMode::ReadOnly); }) & 0xFF, SQLITE_CANTOPEN);
  openWithTable().close();
  auto readOnly = SqliteDatabase::open(path(), SqliteOpenMode::ReadOnly);
  EXPECT_EQ(rowCount(readOnly), 1);
  EXPECT_EQ(codeOf([&] { readOnly.exec("INSERT INTO t(code) VALUES ('z')"); }) & 0xFF, SQLITE_READONLY);
}

TEST_F(SqliteDatabaseTest, ImmediateTransactionCommitsOrRollsBackWhole) {
  auto db = openWithTable();
  // The callback's result becomes the result of the transaction, handed over once the work is
  // committed.
  const auto id = db.immediateTransaction([&] {
    db.exec("INSERT INTO t(code) VALUES ('b')");
    return db.lastInsertRowId();
  });
  EXPECT_EQ(id, 2);
  EXPECT_FALSE(db.inTransaction());

  // Not derived from std::exception, so the rollback has to work for any thrown type.
  struct Boom {};
  EXPECT_THROW(db.immediateTransaction([&] {
    db.exec("INSERT INTO t(code) VALUES ('c')");
    throw Boom{};
  }),
               Boom);
  // A failing statement inside also rolls back what came before it.
  EXPECT_EQ(codeOf([&] {
              db.immediateTransaction([&] {
                db.exec("INSERT INTO t(code) VALUES ('d')");
                db.exec("INSERT INTO t(code) VALUES ('a')");
              });
            }),
            SQLITE_CONSTRAINT_UNIQUE);
  EXPECT_FALSE(db.inTransaction());
  // Only 'a' and 'b' remain: 'c' went with the thrown Boom, and 'd' with the duplicate 'a' after
  // it.
  EXPECT_EQ(rowCount(db), 2);
  // Transactions don't nest. The inner call's error leaves through the outer callback, which ends
  // the outer transaction too.
  EXPECT_THROW(db.immediateTransaction([&] { db.immediateTransaction([] {}); }), quorvel::StateError);
  EXPECT_FALSE(db.inTransaction());
}

TEST_F(SqliteDatabaseTest, AWriterWaitsOutTheBusyTimeoutThenFails) {
  auto first = openWithTable();
  // The short timeout matters because both connections run on one thread: the lock can't be
  // released during the wait, so the second connection sits out the full 50 ms.
  auto second = SqliteDatabase::open(path(), SqliteOpenMode::ReadWriteCreate, 50ms);
  first.exec("BEGIN IMMEDIATE");
  EXPECT_EQ(codeOf([&] { second.immediateTransaction([] {}); }), SQLITE_BUSY);
  // The transaction never began, so nothing is left open and the same connection can try again
  // after the commit.
  EXPECT_FALSE(second.inTransaction());
  first.exec("COMMIT");
  second.immediateTransaction([&] { second.exec("INSERT INTO t(code) VALUES ('b')"); });
  EXPECT_EQ(rowCount(first), 2);
}

TEST_F(SqliteDatabaseTest, UpdateHookSeesEveryRowChange) {
  auto db = openWithTable();
  std::vector<std::tuple<SqliteChange, std::string, std::int64_t>> seen;
  db.setUpdateHook([&](SqliteChange change, std::string_view, std::string_view table, std::int64_t rowId) {
    // The table name arrives as a view, so it is copied into a string that outlives the call.
    seen.emplace_back(change, std::string(table), rowId);
  });
  db.exec("INSERT INTO t(code) VALUES ('b')");
  db.prepare("UPDATE t SET amount = ? WHERE code = 'a'").bindAll(5).run();
  db.exec("DELETE FROM t WHERE id = 2");
  using Seen = std::vector<std::tuple<SqliteChange, std::string, std::int64_t>>;
  EXPECT_EQ(seen, (Seen{{SqliteChange::Insert, "t", 2}, {SqliteChange::Update, "t", 1}, {SqliteChange::Delete, "t", 2}}));

  // An empty function removes the hook; the insert after it must leave the list at three entries.
  db.setUpdateHook({});
  db.exec("INSERT INTO t(code) VALUES ('c')");
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SqliteDatabaseTest, AThrowingUpdateHookFailsItsStatementAndTransaction) {
  auto db = openWithTable();
  struct HookFailed {};
  db.setUpdateHook([](SqliteChange, std::string_view, std::string_view, std::int64_t) { throw HookFailed{}; });
  // The hook's own exception type must reach the caller, both through a prepared statement and, on
  // the next line, through exec.
  EXPECT_THROW(db.immediateTransaction([&] { db.prepare("INSERT INTO t(code) VALUES ('b')").run(); }), HookFailed);
  EXPECT_THROW(db.immediateTransaction([&] { db.exec("INSERT INTO t(code) VALUES ('b')"); }), HookFailed);
  db.setUpdateHook({});
  EXPECT_EQ(rowCount(db), 1);
}

TEST_F(SqliteDatabaseTest, HeaderNumbersPersist) {
  {
    // The inner block closes this connection before the file is opened again, so the numbers below
    // come from the file. Both start at 0 in a new database.
    auto db = SqliteDatabase::open(path());
    EXPECT_EQ(db.userVersion(), 0);
    EXPECT_EQ(db.applicationId(), 0);
    db.setApplicationId(0x5152564C);
    db.setUserVersion(5);
  }
  auto db = SqliteDatabase::open(path(), SqliteOpenMode::ReadOnly);
  EXPECT_EQ(db.applicationId(), 0x5152564C);
  EXPECT_EQ(db.userVersion(), 5);
}

TEST_F(SqliteDatabaseTest, MovedAndClosedConnectionsStaySafe) {
  auto db = openWithTable();
  // Prepared before the move, so it has to survive both the move and the closing of its
  // connection.
  auto statement = db.prepare("SELECT code FROM t");
  SqliteDatabase moved = std::move(db);
  EXPECT_FALSE(db.isOpen());
  EXPECT_THROW(db.exec("SELECT 1"), quorvel::StateError);
  EXPECT_EQ(rowCount(moved), 1);
  moved.close();
  // Closing a second time has no effect.
  moved.close();
  EXPECT_FALSE(moved.isOpen());
  // A statement that outlives its connection still finalizes cleanly.
  ASSERT_TRUE(statement.step());
  EXPECT_EQ(statement.columnText(0), "a");
}

}  // namespace
