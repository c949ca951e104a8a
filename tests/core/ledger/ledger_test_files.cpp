/*
 * Opens a short-lived connection per call, either to run statements on a file or to turn its rows
 * into comparable text.
 */
#include "ledger_test_files.h"

#include "core/platform/sqlite_database.h"

namespace quorvel::testing {

void execOnFile(const QString& path, const std::string& sql) {
  auto connection = SqliteDatabase::open(path);
  connection.exec(sql);
}

std::string dumpLedgerRows(const QString& path) {
  auto connection = SqliteDatabase::open(path, SqliteOpenMode::ReadOnly);
  std::string dump;
  auto tables = connection.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  while (tables.step()) {
    const std::string table = tables.columnText(0);
    dump += "[" + table + "]\n";
    // Sorting the tables by name and the rows by rowid makes dumps of unchanged content equal;
    // without ORDER BY, SQLite promises no row order.
    auto rows = connection.prepare("SELECT * FROM \"" + table + "\" ORDER BY rowid");
    while (rows.step()) {
      for (int c = 0; c < rows.columnCount(); ++c)
        dump += (rows.isNull(c) ? std::string("NULL") : rows.columnText(c)) + "|";
      dump += "\n";
    }
  }
  return dump;
}

}  // namespace quorvel::testing
