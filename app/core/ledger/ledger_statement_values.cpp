/*
 * Carries values between LedgerValue and SQLite in both directions: binding chooses the call from
 * the alternative the variant holds, reading chooses the getter from the type reported for the
 * column.
 */
#include "core/ledger/ledger_statement_values.h"

#include <type_traits>

namespace quorvel {

void bindLedgerValue(SqliteStatement& statement, int index, const LedgerValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Chosen at compile time for each alternative; whatever is not null, integer or double
        // must convert to a string_view.
        if constexpr (std::is_same_v<T, std::nullptr_t>) statement.bindNull(index);
        else if constexpr (std::is_same_v<T, std::int64_t>) statement.bindInt64(index, v);
        else if constexpr (std::is_same_v<T, double>) statement.bindDouble(index, v);
        else statement.bindText(index, std::string_view(v));
      },
      value);
}

LedgerValue ledgerColumnValue(const SqliteStatement& statement, int column) {
  switch (statement.columnType(column)) {
    case SqliteType::Null: return nullptr;
    case SqliteType::Integer: return statement.columnInt64(column);
    case SqliteType::Real: return statement.columnDouble(column);
    case SqliteType::Text:
    case SqliteType::Blob: return statement.columnText(column);
  }
  // Reached only for a type outside the cases above, which then reads as null.
  return nullptr;
}

}  // namespace quorvel
