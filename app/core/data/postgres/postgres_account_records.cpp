/*
 * Keeps accounts, their sessions, action codes, queued mails and attempt counts in Postgres tables
 * over one connection per object. Statements pass through run, which can resend one over a new
 * link, while atomically groups several into one transaction by setting a flag that run reads.
 * Values travel as text parameters and rows come back as optional text, turned into records here.
 * Changes to an account and removals of its sessions also send a database notification, so
 * listeners on other instances learn of them. The tables must exist before the other methods are
 * used, since the constructor only opens the connection.
 */
#include "core/data/postgres/postgres_account_records.h"

#include "core/data/postgres/postgres_connection.h"
#include "core/data/firestore/document_storage.h"
#include "core/errors/error_types.h"

namespace quorvel::cloud {
namespace {

// Running this again leaves existing tables as they are, so a column added here does not reach a
// table already created. No foreign keys link the tables: deleting an account leaves its sessions
// and codes until removeSessionsOf and removeActionCodesOf are called.
constexpr const char* kAccountSchema = R"(
CREATE TABLE IF NOT EXISTS accounts(uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,
  email_verified BOOLEAN NOT NULL, disabled BOOLEAN NOT NULL, display_name TEXT NOT NULL, created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS account_sessions(session_hash TEXT PRIMARY KEY, uid TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS account_sessions_by_uid ON account_sessions(uid);
CREATE TABLE IF NOT EXISTS account_action_codes(code_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, mail TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS account_outbox(seq BIGSERIAL PRIMARY KEY, mail TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS account_attempts(key TEXT COLLATE "C" PRIMARY KEY, count INTEGER NOT NULL,
  last_at BIGINT NOT NULL);
)";

// Every so many counted attempts an instance drops the forgotten ones, so keys tried at random
// do not grow the table without end.
constexpr int kAttemptsPerPrune = 500;

// The order is a contract with accountFromRow, which reads by position 0 to 6, and with
// accountInSession, which appends its own column as 7.
constexpr const char* kAccountColumns = "uid, email, password_hash, email_verified, disabled, display_name, created_at";

// Postgres prints a boolean as "t" or "f", hence the comparison with "t", although flag writes the
// longer words that it also accepts as input. A NULL falls back to empty text, false or time 0.
AccountRecord accountFromRow(const PostgresRow& row) {
  AccountRecord account;
  account.uid = row.at(0).value_or("");
  account.email = row.at(1).value_or("");
  account.passwordHash = row.at(2).value_or("");
  account.emailVerified = row.at(3).value_or("f") == "t";
  account.disabled = row.at(4).value_or("f") == "t";
  account.displayName = row.at(5).value_or("");
  account.createdAt = Instant::fromMicrosSinceEpoch(std::stoll(row.at(6).value_or("0")));
  return account;
}

const char* flag(bool on) { return on ? "true" : "false"; }

// Tells every instance on this database that the account `uid` (an SQL expression) changed, on
// the channel the document storage listens on for them (see PostgresDocumentStorage::channelOf).
std::string notifyAccountChanged(const std::string& uid) {
  // The channel is "quorvel_" plus 40 hex digits, 48 characters, which fits the limit of 63 bytes
  // Postgres sets for channel names. Hashing current_schema() into it keeps schemas in one
  // database apart. The payload is "accounts", a line feed, then the path ending in the uid. Since
  // `uid` is pasted into the SQL, pass a placeholder or column, not a value.
  return std::string("pg_notify('quorvel_' || left(encode(sha256(convert_to(current_schema() || '/") + kAccountChanges +
         "', 'UTF8')), 'hex'), 40), 'accounts' || chr(10) || '" + kAccountChanges + "/' || " + uid + ")";
}

}  // namespace

PostgresAccountRecords::PostgresAccountRecords(const std::string& connection)
    : connection_(PostgresConnection::open(connection)) {}

PostgresAccountRecords::~PostgresAccountRecords() = default;

void PostgresAccountRecords::createSchema(const std::string& connection) {
  PostgresConnection::open(connection)->execScript(kAccountSchema);
}

// Builds a condition for use inside a larger statement; the arguments are SQL expressions, and the
// casts give bare placeholders a type. It holds only while the session belongs to the account, the
// account is enabled, and both email and verified flag still equal the stored ones, so changing
// the email makes older claims fail. A NULL argument makes it false.
std::string PostgresAccountRecords::sessionClaimHolds(const std::string& uid, const std::string& sessionHash,
                                                      const std::string& email, const std::string& emailVerified) {
  return "EXISTS (SELECT 1 FROM accounts a JOIN account_sessions s ON s.uid = a.uid WHERE a.uid = " + uid +
         "::text AND s.session_hash = " + sessionHash + "::text AND NOT a.disabled AND a.email = " + email +
         "::text AND a.email_verified = " + emailVerified + "::boolean)";
}

std::vector<PostgresRow> PostgresAccountRecords::run(const std::string& sql, const Params& params) const {
  try {
    return connection_->exec(sql, params);
  } catch (const CloudException& error) {
    // Outside a transaction a statement can be sent again, once, over a new link (the database
    // restarted or failed over); inside one, the whole change fails.
    if (error.code() != "unavailable" || inTransaction_) throw;
    // A new link has no open transaction, so resending inside one would commit that statement
    // alone, without the earlier ones. A failure of this second try goes to the caller.
    connection_->reset();
    return connection_->exec(sql, params);
  }
}

void PostgresAccountRecords::atomically(const std::function<void()>& change) {
  // A nested call joins the outer transaction: nothing it wrote is committed until the outermost
  // change returns.
  if (inTransaction_) {
    change();
    return;
  }
  // Sent while the flag is still false, so a dead link can be replaced here, before any work is
  // done; from the next line on, run no longer resends.
  run("BEGIN");
  inTransaction_ = true;
  try {
    change();
    connection_->exec("COMMIT");
    inTransaction_ = false;
  } catch (...) {
    // Cleared before the rollback, so that even if that fails, later calls are not taken for part
    // of this transaction.
    inTransaction_ = false;
    try {
      connection_->exec("ROLLBACK");
    } catch (const CloudException&) {
      // The link is gone, and the transaction with it.
    }
    // Rethrows the failure of the change or of COMMIT, not one from ROLLBACK.
    throw;
  }
}

std::optional<AccountRecord> PostgresAccountRecords::account(const std::string& uid) const {
  const auto rows = run(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE uid = $1", {uid});
  if (rows.empty()) return std::nullopt;
  return accountFromRow(rows.front());
}

// The match is exact, including upper and lower case, so callers must look up the same spelling
// they stored.
std::optional<AccountRecord> PostgresAccountRecords::accountByEmail(const std::string& email) const {
  const auto rows = run(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE email = $1", {email});
  if (rows.empty()) return std::nullopt;
  return accountFromRow(rows.front());
}

// Replaces every column but uid, so pass a complete record. Only a clash on uid becomes an update;
// an email held by another uid breaks the UNIQUE rule and fails the statement.
void PostgresAccountRecords::putAccount(const AccountRecord& account) {
  run("INSERT INTO accounts(uid, email, password_hash, email_verified, disabled, display_name, created_at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (uid) DO UPDATE SET email = EXCLUDED.email, "
      "password_hash = EXCLUDED.password_hash, email_verified = EXCLUDED.email_verified, "
      "disabled = EXCLUDED.disabled, display_name = EXCLUDED.display_name, created_at = EXCLUDED.created_at",
      {account.uid, account.email, account.passwordHash, flag(account.emailVerified), flag(account.disabled),
       account.displayName, std::to_string(account.createdAt.microsSinceEpoch())});
  // Comes after the write so that a listener reading the account on this signal finds the new row.
  // Inside atomically, Postgres holds the notification until COMMIT and discards it on rollback.
  run("SELECT " + notifyAccountChanged("$1::text"), {account.uid});
}

void PostgresAccountRecords::removeAccount(const std::string& uid) {
  run("DELETE FROM accounts WHERE uid = $1", {uid});
  run("SELECT " + notifyAccountChanged("$1::text"), {uid});
}

std::optional<std::string> PostgresAccountRecords::sessionOwner(const std::string& sessionHash) const {
  const auto rows = run("SELECT uid FROM account_sessions WHERE session_hash = $1", {sessionHash});
  if (rows.empty()) return std::nullopt;
  return rows.front().at(0);
}

// Answers both questions in one query. No value means no such account; a false second member means
// the account exists but the session is absent or belongs to another uid. A disabled account is
// still returned.
std::optional<AccountRecords::AccountInSession> PostgresAccountRecords::accountInSession(
    const std::string& uid, const std::string& sessionHash) const {
  const auto rows = run(std::string("SELECT ") + kAccountColumns +
                            ", EXISTS (SELECT 1 FROM account_sessions s WHERE s.session_hash = $2 AND s.uid = $1)"
                            " FROM accounts WHERE uid = $1",
                        {uid, sessionHash});
  if (rows.empty()) return std::nullopt;
  return AccountInSession{accountFromRow(rows.front()), rows.front().at(7).value_or("f") == "t"};
}

void PostgresAccountRecords::putSession(const std::string& sessionHash, const std::string& uid) {
  run("INSERT INTO account_sessions(session_hash, uid) VALUES ($1, $2) "
      "ON CONFLICT (session_hash) DO UPDATE SET uid = EXCLUDED.uid",
      {sessionHash, uid});
}

// The uid to notify is known only from the deleted row, so deletion and notification share one
// statement. One session gone gives one row and true; an unknown hash gives no row, no
// notification and false.
bool PostgresAccountRecords::removeSession(const std::string& sessionHash) {
  return !run("WITH gone AS (DELETE FROM account_sessions WHERE session_hash = $1 RETURNING uid) SELECT " +
                  notifyAccountChanged("gone.uid") + " FROM gone",
              {sessionHash})
              .empty();
}

void PostgresAccountRecords::removeSessionsOf(const std::string& uid) {
  run("DELETE FROM account_sessions WHERE uid = $1", {uid});
  run("SELECT " + notifyAccountChanged("$1::text"), {uid});
}

std::optional<std::pair<std::string, OutboxMail>> PostgresAccountRecords::actionCode(const std::string& codeHash) const {
  const auto rows = run("SELECT uid, mail FROM account_action_codes WHERE code_hash = $1", {codeHash});
  if (rows.empty()) return std::nullopt;
  return std::pair(rows.front().at(0).value_or(""), decodeOutboxMail(rows.front().at(1).value_or("")));
}

void PostgresAccountRecords::putActionCode(const std::string& codeHash, const std::string& uid, const OutboxMail& mail) {
  run("INSERT INTO account_action_codes(code_hash, uid, mail) VALUES ($1, $2, $3) "
      "ON CONFLICT (code_hash) DO UPDATE SET uid = EXCLUDED.uid, mail = EXCLUDED.mail",
      {codeHash, uid, encodeOutboxMail(mail)});
}

// RETURNING yields a row only to the call that deleted the code, so of two calls racing with the
// same code just one gets true.
bool PostgresAccountRecords::removeActionCode(const std::string& codeHash) {
  return !run("DELETE FROM account_action_codes WHERE code_hash = $1 RETURNING uid", {codeHash}).empty();
}

void PostgresAccountRecords::removeActionCodesOf(const std::string& uid) {
  run("DELETE FROM account_action_codes WHERE uid = $1", {uid});
}

// Within atomically the mail is queued only if the rest of the change commits.
void PostgresAccountRecords::appendOutbox(const OutboxMail& mail) {
  run("INSERT INTO account_outbox(mail) VALUES ($1)", {encodeOutboxMail(mail)});
}

std::vector<OutboxMail> PostgresAccountRecords::outbox() const {
  std::vector<OutboxMail> mails;
  for (const auto& row : run("SELECT mail FROM account_outbox ORDER BY seq")) mails.push_back(decodeOutboxMail(row.at(0).value_or("")));
  return mails;
}

// An entry last counted before `forgetBefore` reads as absent even if its row remains; one exactly
// at that time still counts, matching the comparison in addAttempt.
std::optional<AccountRecords::Attempts> PostgresAccountRecords::attempts(const std::string& key,
                                                                         Instant forgetBefore) const {
  const auto rows = run("SELECT count, last_at FROM account_attempts WHERE key = $1 AND last_at >= $2",
                        {key, std::to_string(forgetBefore.microsSinceEpoch())});
  if (rows.empty()) return std::nullopt;
  return Attempts{std::stoi(rows.front().at(0).value_or("0")),
                  Instant::fromMicrosSinceEpoch(std::stoll(rows.front().at(1).value_or("0")))};
}

AccountRecords::Attempts PostgresAccountRecords::addAttempt(const std::string& key, Instant now, Instant forgetBefore) {
  const std::string since = std::to_string(forgetBefore.microsSinceEpoch());
  // Pruning does not alter the result below: a forgotten key starts at 1 whether its row was
  // deleted or is still there.
  if (++attemptsSincePrune_ >= kAttemptsPerPrune) {
    attemptsSincePrune_ = 0;
    run("DELETE FROM account_attempts WHERE last_at < $1", {since});
  }
  // Counting in a single statement keeps simultaneous attempts from overwriting each other. With
  // count 4 and last_at 1000, a limit of 900 gives 5, while a limit of 1001 starts over at 1.
  const auto rows = run(
      "INSERT INTO account_attempts(key, count, last_at) VALUES ($1, 1, $2) ON CONFLICT (key) DO UPDATE SET "
      "count = CASE WHEN account_attempts.last_at < $3 THEN 1 ELSE account_attempts.count + 1 END, last_at = $2 "
      "RETURNING count",
      {key, std::to_string(now.microsSinceEpoch()), since});
  return Attempts{rows.empty() ? 1 : std::stoi(rows.front().at(0).value_or("1")), now};
}

void PostgresAccountRecords::clearAttempts(const std::string& key) {
  run("DELETE FROM account_attempts WHERE key = $1", {key});
}

}  // namespace quorvel::cloud
