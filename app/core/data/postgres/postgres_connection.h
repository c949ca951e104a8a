#pragma once

// One libpq connection, synchronous on the UI thread like the SQLite files. Statements take
// their values as parameters, never spliced into the text; those with parameters, and every
// statement of a flight, are prepared once per session. Failures are CloudException
// ("unavailable" when the database cannot be reached, "internal" otherwise) carrying the
// statement's SQLSTATE, so callers can tell a serialisation conflict from a fault.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct pg_conn;

namespace quorvel::cloud {

using PostgresRow = std::vector<std::optional<std::string>>;
using PostgresParams = std::vector<std::optional<std::string>>;

struct PostgresStatement {
  std::string sql;
  PostgresParams params;
};

class PostgresConnection {
 public:
  // `connection` is a libpq connection string or URI.
  static std::unique_ptr<PostgresConnection> open(const std::string& connection);
  ~PostgresConnection();
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  std::vector<PostgresRow> exec(const std::string& sql, const std::vector<std::optional<std::string>>& params = {});
  // Sends every statement in one flight and waits once for all the answers: a short
  // transaction costs one round trip. Gives each statement's rows; the first statement that
  // fails throws as exec does (the server skips the rest, and an open transaction stays open,
  // failed, until ROLLBACK). A link lost on the way throws "unavailable" with the outcome
  // unknown: the server may have run all of it.
  // `afterwards` go in the same flight behind the statements' answer, in a transaction of their
  // own: the database runs them right after the statements, whatever became of those (what must
  // follow only a transaction that held checks so itself), and the answer does not wait for them.
  // Their rows are not given; theirs is read before the link is used again, and their failure does
  // not fail the statements, whose outcome stands: it is told in the device log (unless they found
  // the statements' transaction failed, which left them unrun).
  std::vector<std::vector<PostgresRow>> execPipeline(const std::vector<PostgresStatement>& statements,
                                                     const std::vector<PostgresStatement>& afterwards = {});
  // Settings (SET statements) for this link's session, now and in every session it opens again.
  void keepSessionSettings(std::string sql);
  // Several statements without parameters (a schema).
  void execScript(const std::string& sql);
  std::string quoteIdentifier(const std::string& name) const;

  // Whether the link is up; reconnects once when it is not.
  bool ensureOpen();
  bool isOpen() const;
  // Drops the link and opens a new one (after the server went away).
  void reset();
  // Which session the link is in: changes whenever it opens a new one (reset, also from within a
  // statement that found the link lost), whose LISTENs and other state start empty.
  std::uint64_t session() const { return session_; }
  int socket() const;
  // Reads what has arrived and gives the notifications (channel, payload) received so far.
  std::vector<std::pair<std::string, std::string>> takeNotifications();
  // The notifications already read in, by a statement's answer among them, without reading more.
  std::vector<std::pair<std::string, std::string>> notificationsRead();

  // The SQLSTATE of the last failed statement ("" when it had none).
  const std::string& lastState() const { return lastState_; }

 private:
  explicit PostgresConnection(pg_conn* connection) : connection_(connection) {}
  // `message`: the failed result's own words (none: the link's last error).
  [[noreturn]] void fail(const char* what, const std::string& state, const std::string* message = nullptr);
  // Drops a link that broke in the middle of a flight (its state is unknown) and throws.
  [[noreturn]] void lose(const std::string& message);

  // A statement sent in a flight, and the name it is being prepared under (empty otherwise).
  struct Sent {
    std::size_t statement;
    std::string prepared;
  };
  std::vector<Sent> send(const std::vector<PostgresStatement>& statements, std::map<std::string, std::string>& preparing);
  void applySessionSettings();
  // Reads the answers to what followed the last flight, if they are still to come.
  void settle();

  // What followed the last flight, unread, and the texts of the statements it prepares.
  std::vector<Sent> following_;
  std::vector<std::string> followingTexts_;
  bool followingUnread_ = false;

  pg_conn* connection_;
  std::string lastState_;
  // Statements prepared in this link's session, by text: their names. Bounded, so statements
  // whose text varies (notifications of many channels) cannot grow it without end.
  static constexpr std::size_t kMaxPrepared = 64;
  std::map<std::string, std::string> prepared_;
  std::string sessionSettings_;
  std::uint64_t session_ = 0;
};

// Whether `error` (thrown by a statement) was a conflict with a concurrent transaction.
bool isPostgresConflict(const std::string& sqlState);

}  // namespace quorvel::cloud
