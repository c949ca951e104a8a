#include "core/data/postgres/postgres_connection.h"

#include "core/errors/error_types.h"

#include <libpq-fe.h>

namespace quorvel::cloud {
namespace {

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ResultHandle = std::unique_ptr<PGresult, ResultDeleter>;

std::string trimmedError(const char* text) {
  std::string message = text ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

}  // namespace

std::unique_ptr<PostgresConnection> PostgresConnection::open(const std::string& connection) {
  pg_conn* raw = PQconnectdb(connection.c_str());
  if (!raw || PQstatus(raw) != CONNECTION_OK) {
    const std::string message = raw ? trimmedError(PQerrorMessage(raw)) : "out of memory";
    if (raw) PQfinish(raw);
    // The connection string may hold a password, so only the server's words are repeated.
    throw CloudException("unavailable", "Couldn't reach the cloud database: " + message);
  }
  // Notices (such as "already exists" during --init-db) are not errors.
  PQsetNoticeProcessor(raw, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<PostgresConnection>(new PostgresConnection(raw));
}

PostgresConnection::~PostgresConnection() { PQfinish(connection_); }

bool PostgresConnection::ensureOpen() {
  if (PQstatus(connection_) == CONNECTION_OK) return true;
  reset();
  return PQstatus(connection_) == CONNECTION_OK;
}

void PostgresConnection::fail(const char* what, const std::string& state) {
  lastState_ = state;
  // A server shutting down or crashed (57P..) ends the link even when libpq has not seen it yet;
  // a failure without a SQLSTATE is libpq's own: the link broke.
  const bool lost = PQstatus(connection_) != CONNECTION_OK || state.empty() || state.rfind("08", 0) == 0 ||
                    state.rfind("57P", 0) == 0;
  throw CloudException(lost ? "unavailable" : "internal",
                       std::string(what) + ": " + trimmedError(PQerrorMessage(connection_)));
}

std::vector<PostgresRow> PostgresConnection::exec(const std::string& sql,
                                                  const std::vector<std::optional<std::string>>& params) {
  lastState_.clear();
  if (!ensureOpen()) fail("Couldn't reach the cloud database", "08006");
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  ResultHandle result;
  auto found = prepared_.find(sql);
  if (params.empty() || (found == prepared_.end() && prepared_.size() >= kMaxPrepared)) {
    result.reset(PQexecParams(connection_, sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
  } else {
    // A statement with parameters is parsed and planned once per link, then only executed: the
    // same few statements carry every read and commit.
    if (found == prepared_.end()) {
      const std::string name = "q" + std::to_string(prepared_.size() + 1);
      ResultHandle made(PQprepare(connection_, name.c_str(), sql.c_str(), int(values.size()), nullptr));
      if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        const char* state = made ? PQresultErrorField(made.get(), PG_DIAG_SQLSTATE) : nullptr;
        fail("The cloud database refused a request", state ? state : "");
      }
      found = prepared_.emplace(sql, name).first;
    }
    result.reset(PQexecPrepared(connection_, found->second.c_str(), int(values.size()), values.data(), nullptr,
                                nullptr, 0));
  }
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    fail("The cloud database refused a request", state ? state : "");
  }
  std::vector<PostgresRow> rows;
  const int rowCount = PQntuples(result.get());
  const int columnCount = PQnfields(result.get());
  rows.reserve(std::size_t(rowCount));
  for (int r = 0; r < rowCount; ++r) {
    PostgresRow row;
    row.reserve(std::size_t(columnCount));
    for (int c = 0; c < columnCount; ++c) {
      if (PQgetisnull(result.get(), r, c)) {
        row.emplace_back(std::nullopt);
      } else {
        row.emplace_back(std::string(PQgetvalue(result.get(), r, c), std::size_t(PQgetlength(result.get(), r, c))));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void PostgresConnection::execScript(const std::string& sql) {
  lastState_.clear();
  if (!ensureOpen()) fail("Couldn't reach the cloud database", "08006");
  ResultHandle result(PQexec(connection_, sql.c_str()));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    fail("The cloud database refused a request", state ? state : "");
  }
}

std::string PostgresConnection::quoteIdentifier(const std::string& name) const {
  char* quoted = PQescapeIdentifier(connection_, name.c_str(), name.size());
  if (!quoted) throw CloudException("invalid-argument", "Not a usable database name.");
  std::string text(quoted);
  PQfreemem(quoted);
  return text;
}

void PostgresConnection::reset() {
  // A new link starts a new session, which has no prepared statements.
  prepared_.clear();
  PQreset(connection_);
}

bool PostgresConnection::isOpen() const { return PQstatus(connection_) == CONNECTION_OK; }

int PostgresConnection::socket() const { return PQsocket(connection_); }

std::vector<std::pair<std::string, std::string>> PostgresConnection::takeNotifications() {
  std::vector<std::pair<std::string, std::string>> received;
  PQconsumeInput(connection_);
  while (PGnotify* notify = PQnotifies(connection_)) {
    received.emplace_back(notify->relname, notify->extra ? notify->extra : "");
    PQfreemem(notify);
  }
  return received;
}

bool isPostgresConflict(const std::string& sqlState) {
  // serialization_failure, deadlock_detected, unique_violation (two first inserts of one path).
  return sqlState == "40001" || sqlState == "40P01" || sqlState == "23505";
}

}  // namespace quorvel::cloud
