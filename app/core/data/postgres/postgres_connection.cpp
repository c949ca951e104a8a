#include "core/data/postgres/postgres_connection.h"

#include "core/errors/error_types.h"
#include "core/reporting/error_reporter.h"

#include <libpq-fe.h>

#include <poll.h>

#include <string_view>
#include <utility>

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

// Whether a flight's statements are one transaction they open and commit themselves: after its
// COMMIT the link is outside any transaction. A statement that fails before it makes the database
// skip the rest of the flight up to the sync, what follows too (it would find the transaction
// failed and refuse to run).
bool endsItsTransaction(const std::vector<PostgresStatement>& statements) {
  if (statements.size() < 2 || statements.back().sql != "COMMIT") return false;
  const std::string_view first = statements.front().sql;
  return first == "BEGIN" || first.rfind("BEGIN ", 0) == 0;
}

std::vector<PostgresRow> postgresRowsOf(const PGresult* result) {
  std::vector<PostgresRow> rows;
  const int rowCount = PQntuples(result);
  const int columnCount = PQnfields(result);
  rows.reserve(std::size_t(rowCount));
  for (int r = 0; r < rowCount; ++r) {
    PostgresRow row;
    row.reserve(std::size_t(columnCount));
    for (int c = 0; c < columnCount; ++c) {
      if (PQgetisnull(result, r, c)) {
        row.emplace_back(std::nullopt);
      } else {
        row.emplace_back(std::string(PQgetvalue(result, r, c), std::size_t(PQgetlength(result, r, c))));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// A parameter goes as a C string: a NUL inside would quietly cut it short. Checked before
// anything is sent.
void requireNoNul(const PostgresParams& params) {
  for (const auto& param : params)
    if (param && param->find('\0') != std::string::npos)
      throw CloudException("invalid-argument", "A text for the database holds a NUL.");
}

std::vector<const char*> postgresValuesOf(const PostgresParams& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  return values;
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

void PostgresConnection::fail(const char* what, const std::string& state, const std::string* message) {
  lastState_ = state;
  // A server shutting down or crashed (57P..) ends the link even when libpq has not seen it yet;
  // a failure without a SQLSTATE is libpq's own: the link broke.
  const bool lost = PQstatus(connection_) != CONNECTION_OK || state.empty() || state.rfind("08", 0) == 0 ||
                    state.rfind("57P", 0) == 0;
  throw CloudException(lost ? "unavailable" : "internal",
                       std::string(what) + ": " + trimmedError(message ? message->c_str() : PQerrorMessage(connection_)));
}

void PostgresConnection::lose(const std::string& message) {
  lastState_.clear();
  // A new link leaves pipeline mode and whatever the old one had half sent or half read.
  reset();
  throw CloudException("unavailable", "Couldn't reach the cloud database: " + message);
}

std::vector<PostgresRow> PostgresConnection::exec(const std::string& sql,
                                                  const std::vector<std::optional<std::string>>& params) {
  settle();
  lastState_.clear();
  requireNoNul(params);
  if (!ensureOpen()) fail("Couldn't reach the cloud database", "08006");
  const std::vector<const char*> values = postgresValuesOf(params);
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
  return postgresRowsOf(result.get());
}

std::vector<std::vector<PostgresRow>> PostgresConnection::execPipeline(const std::vector<PostgresStatement>& statements,
                                                                      const std::vector<PostgresStatement>& afterwards) {
  settle();
  lastState_.clear();
  for (const auto& statement : statements) requireNoNul(statement.params);
  for (const auto& statement : afterwards) requireNoNul(statement.params);
  // A link the server closed while it sat idle (a restart) shows only once it is read: find
  // out before anything is sent, so that a flight never starts down a link already dead. A
  // server shutting down first sends its farewell; the close shows on the read after it.
  for (int reads = 0; reads < 4 && PQstatus(connection_) == CONNECTION_OK; ++reads) {
    pollfd waiting{PQsocket(connection_), POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0) break;
    PQconsumeInput(connection_);
  }
  if (!ensureOpen()) fail("Couldn't reach the cloud database", "08006");
  if (!PQenterPipelineMode(connection_)) lose(trimmedError(PQerrorMessage(connection_)));

  std::map<std::string, std::string> preparing;
  const std::vector<Sent> sent = send(statements, preparing);
  // A flight that is one whole transaction has ended it by its last statement: what follows
  // starts a transaction of its own without a sync in between. The database is asked to send
  // the statements' answers at once instead, and the flight goes in a single write (libpq sends
  // at every sync), which spares a system call and a wake-up of the database on every commit.
  const bool closed = !afterwards.empty() && endsItsTransaction(statements);
  if (closed ? !PQsendFlushRequest(connection_) : !PQpipelineSync(connection_))
    lose(trimmedError(PQerrorMessage(connection_)));
  // Behind the statements' answer, in the same flight: the database answers the statements before
  // it runs these, so the answer does not wait for them, and their transaction ends at a sync.
  std::vector<Sent> following;
  if (!afterwards.empty()) {
    following = send(afterwards, preparing);
    if (!PQpipelineSync(connection_)) lose(trimmedError(PQerrorMessage(connection_)));
  }
  // libpq may hold part of the flight until it next reads; all of it goes now.
  if (PQflush(connection_) != 0) lose(trimmedError(PQerrorMessage(connection_)));

  std::vector<std::vector<PostgresRow>> answers(statements.size());
  std::optional<std::pair<std::string, std::string>> failure;  // the first failure's SQLSTATE and words
  for (const auto& each : sent) {
    // One result per statement, then null; those after a failure come back aborted, unrun.
    while (PGresult* raw = PQgetResult(connection_)) {
      const ResultHandle result(raw);
      const ExecStatusType status = PQresultStatus(raw);
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (!each.prepared.empty()) prepared_.emplace(statements[each.statement].sql, each.prepared);
        else answers[each.statement] = postgresRowsOf(raw);
      } else if (status != PGRES_PIPELINE_ABORTED && !failure) {
        const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
        failure.emplace(state ? state : "", trimmedError(PQresultErrorMessage(raw)));
      }
      if (PQstatus(connection_) != CONNECTION_OK)
        lose(failure ? failure->second : trimmedError(PQerrorMessage(connection_)));
    }
  }
  // Behind a whole transaction the one sync comes after what follows, read with it.
  if (!closed) {
    const ResultHandle sync(PQgetResult(connection_));
    if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC)
      lose(failure ? failure->second : trimmedError(PQerrorMessage(connection_)));
  }
  if (!afterwards.empty()) {
    following_ = std::move(following);
    followingTexts_.clear();
    for (const auto& statement : afterwards) followingTexts_.push_back(statement.sql);
    followingUnread_ = true;
  } else if (!PQexitPipelineMode(connection_)) {
    lose(failure ? failure->second : trimmedError(PQerrorMessage(connection_)));
  }
  if (failure) {
    settle();
    fail("The cloud database refused a request", failure->first, &failure->second);
  }
  return answers;
}

void PostgresConnection::settle() {
  if (!std::exchange(followingUnread_, false)) return;
  const auto following = std::exchange(following_, {});
  const auto texts = std::exchange(followingTexts_, {});
  std::string failed;
  bool lost = false;
  for (const auto& each : following) {
    while (PGresult* raw = PQgetResult(connection_)) {
      const ResultHandle result(raw);
      const ExecStatusType status = PQresultStatus(raw);
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (!each.prepared.empty()) prepared_.emplace(texts[each.statement], each.prepared);
      } else if (status != PGRES_PIPELINE_ABORTED && failed.empty()) {
        // Refused unrun because the statements' transaction failed: not worth telling.
        const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
        if (!state || std::string_view(state) != "25P02") failed = trimmedError(PQresultErrorMessage(raw));
      }
    }
    if (PQstatus(connection_) != CONNECTION_OK) {
      lost = true;
      break;
    }
  }
  if (!lost) {
    const ResultHandle sync(PQgetResult(connection_));
    lost = !sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || !PQexitPipelineMode(connection_);
  }
  if (lost) {
    if (failed.empty()) failed = trimmedError(PQerrorMessage(connection_));
    // A link still up but out of step is dropped; a closed one is opened again by its next use.
    if (PQstatus(connection_) == CONNECTION_OK) reset();
  }
  // The statements' answers stood: what followed them is told, not thrown.
  if (!failed.empty())
    ErrorReporter::deviceLog(QStringLiteral("quorvel-cloud: what followed a transaction did not run: %1")
                                 .arg(QString::fromStdString(failed)));
}

std::vector<PostgresConnection::Sent> PostgresConnection::send(const std::vector<PostgresStatement>& statements,
                                                               std::map<std::string, std::string>& preparing) {
  std::vector<Sent> sent;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const auto& [sql, params] = statements[i];
    const std::vector<const char*> values = postgresValuesOf(params);
    const std::string* name = nullptr;
    // Those without parameters too: a flight is a commit, whose BEGIN and COMMIT come every time.
    if (const auto found = prepared_.find(sql); found != prepared_.end()) {
      name = &found->second;
    } else if (const auto pending = preparing.find(sql); pending != preparing.end()) {
      name = &pending->second;
    } else if (prepared_.size() + preparing.size() < kMaxPrepared) {
      const std::string fresh = "q" + std::to_string(prepared_.size() + preparing.size() + 1);
      if (!PQsendPrepare(connection_, fresh.c_str(), sql.c_str(), int(values.size()), nullptr))
        lose(trimmedError(PQerrorMessage(connection_)));
      sent.push_back({i, fresh});
      name = &preparing.emplace(sql, fresh).first->second;
    }
    const int queued = name ? PQsendQueryPrepared(connection_, name->c_str(), int(values.size()), values.data(),
                                                  nullptr, nullptr, 0)
                            : PQsendQueryParams(connection_, sql.c_str(), int(values.size()), nullptr, values.data(),
                                                nullptr, nullptr, 0);
    if (!queued) lose(trimmedError(PQerrorMessage(connection_)));
    sent.push_back({i, {}});
  }
  return sent;
}

void PostgresConnection::execScript(const std::string& sql) {
  settle();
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
  // A new link starts a new session, which has no prepared statements and nothing to read.
  prepared_.clear();
  following_.clear();
  followingTexts_.clear();
  followingUnread_ = false;
  ++session_;
  PQreset(connection_);
  if (PQstatus(connection_) == CONNECTION_OK) applySessionSettings();
}

void PostgresConnection::keepSessionSettings(std::string sql) {
  sessionSettings_ = std::move(sql);
  execScript(sessionSettings_);
}

void PostgresConnection::applySessionSettings() {
  if (sessionSettings_.empty()) return;
  const ResultHandle result(PQexec(connection_, sessionSettings_.c_str()));
  // The link works without them, only slower: told, and the request that reconnected goes on.
  if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
    ErrorReporter::deviceLog(QStringLiteral("quorvel-cloud: a database session's settings were not applied: %1")
                                 .arg(QString::fromStdString(trimmedError(PQerrorMessage(connection_)))));
}

bool PostgresConnection::isOpen() const { return PQstatus(connection_) == CONNECTION_OK; }

int PostgresConnection::socket() const { return PQsocket(connection_); }

std::vector<std::pair<std::string, std::string>> PostgresConnection::takeNotifications() {
  // What followed the last flight is answered first; notifications may wait behind it.
  settle();
  PQconsumeInput(connection_);
  return notificationsRead();
}

std::vector<std::pair<std::string, std::string>> PostgresConnection::notificationsRead() {
  std::vector<std::pair<std::string, std::string>> received;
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
