#pragma once

#include "core/platform/sqlite_database.h"

#include <type_traits>
#include <utility>

namespace quorvel {

// The bare transaction of a sales file: BEGIN IMMEDIATE (the write lock is taken up front, so a
// write never fails halfway for a lock), the body, COMMIT. When the body or the commit throws,
// everything is rolled back and the error passes on. The body is synchronous: it must not wait.
template <typename Body>
auto runLedgerTransaction(SqliteDatabase& connection, Body&& body) -> std::invoke_result_t<Body&> {
  return connection.immediateTransaction(std::forward<Body>(body));
}

}  // namespace quorvel
