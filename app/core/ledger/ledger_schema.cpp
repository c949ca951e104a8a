/*
 * Decides from a file's two identity marks whether it may be opened, then creates the schema or
 * brings it up to the current format. Each change of format commits together with its version
 * number, so the number tells which steps are done.
 */
#include "core/ledger/ledger_schema.h"

#include "core/ledger/ledger_exceptions.h"
#include "core/ledger/ledger_schema_script.h"
#include "core/ledger/ledger_transaction.h"
#include "core/platform/sqlite_database.h"

#include <string>
#include <vector>

namespace quorvel {
namespace {

// One step from the format before `version` to `version`. A later format adds its steps here.
struct LedgerMigrationStep {
  std::int32_t version;
  const char* sql;
};

// The current version is derived from the size of this list, so steps must rise by one from the
// oldest format, without gaps.
const std::vector<LedgerMigrationStep>& migrationSteps() {
  static const std::vector<LedgerMigrationStep> steps;
  return steps;
}

}  // namespace

std::int32_t ledgerSchemaVersion() {
  return kOldestLedgerSchemaVersion + std::int32_t(migrationSteps().size());
}

std::exception_ptr ledgerFileRefusal(std::int64_t applicationId, std::int64_t userVersion) {
  // Only both marks at 0 mean an empty file; a version without the application id is refused as
  // foreign.
  if (applicationId == 0 && userVersion == 0) return nullptr;
  if (applicationId != kLedgerApplicationId)
    return std::make_exception_ptr(DamagedLedgerFileException("This file is not an Quorvel sales file."));
  if (userVersion > ledgerSchemaVersion()) return std::make_exception_ptr(NewerLedgerFormatException());
  if (userVersion < kOldestLedgerSchemaVersion) return std::make_exception_ptr(OlderLedgerFormatException());
  return nullptr;
}

std::int32_t ledgerApplicationIdOf(SqliteDatabase& connection) { return connection.applicationId(); }

void applyLedgerSchema(SqliteDatabase& connection) {
  connection.exec("PRAGMA foreign_keys = ON");
  const std::int32_t userVersion = connection.userVersion();
  if (const auto refusal = ledgerFileRefusal(ledgerApplicationIdOf(connection), userVersion))
    std::rethrow_exception(refusal);

  std::int32_t version = userVersion;
  if (version == 0) {
    runLedgerTransaction(connection, [&] {
      connection.exec(kLedgerSchemaScript);
      connection.setApplicationId(kLedgerApplicationId);
      // A new file starts at the oldest format and then takes the same steps as an existing one.
      connection.setUserVersion(kOldestLedgerSchemaVersion);
    });
    version = kOldestLedgerSchemaVersion;
  }
  for (const auto& step : migrationSteps()) {
    if (version >= step.version) continue;
    runLedgerTransaction(connection, [&] {
      connection.exec(step.sql);
      connection.setUserVersion(step.version);
    });
    version = step.version;
  }
}

}  // namespace quorvel
