#pragma once

#include <cstdint>
#include <exception>

namespace quorvel {

class SqliteDatabase;

// "QRVL": the application id that marks a SQLite file as a sales file.
inline constexpr std::int32_t kLedgerApplicationId = 1364350540;
// The oldest format this app can open.
inline constexpr std::int32_t kOldestLedgerSchemaVersion = 5;

// The current format number: 5 plus the number of migration steps (none yet).
std::int32_t ledgerSchemaVersion();

// The exception that refuses a file with these identity marks, or null when the file may be
// opened (a sales file of this format, or an empty file that is still to be created).
std::exception_ptr ledgerFileRefusal(std::int64_t applicationId, std::int64_t userVersion);

std::int32_t ledgerApplicationIdOf(SqliteDatabase& connection);

// Prepares a freshly opened read-write connection: foreign keys on, the refusal of a foreign,
// newer or older file, the creation of an empty file (whole schema, application id and user
// version in one immediate transaction) and any migration steps.
void applyLedgerSchema(SqliteDatabase& connection);

}  // namespace quorvel
