#pragma once

// The accounts service's records in PostgreSQL tables, shared by every server instance on the
// database: each question is one statement, so an instance never answers from a stale copy (a
// session ended on one instance is refused by the others at once). An atomic change is one
// transaction.

#include "core/data/firebase/account_records.h"

#include <memory>
#include <string>

namespace quorvel::cloud {

class PostgresConnection;

class PostgresAccountRecords final : public AccountRecords {
 public:
  // CloudException("unavailable") when the database cannot be reached.
  explicit PostgresAccountRecords(const std::string& connection);
  ~PostgresAccountRecords() override;

  // Creates the tables when missing (quorvel-cloud --init-db); keeps what is there.
  static void createSchema(const std::string& connection);
  // An SQL condition, true while the account `uid` is enabled, holds the session `sessionHash`
  // and still has `email` and `emailVerified` (a boolean): the arguments are the parameters'
  // placeholders. Another statement on this database checks a caller with it in its own
  // transaction.
  static std::string sessionClaimHolds(const std::string& uid, const std::string& sessionHash,
                                       const std::string& email, const std::string& emailVerified);

  void atomically(const std::function<void()>& change) override;
  std::optional<AccountRecord> account(const std::string& uid) const override;
  std::optional<AccountRecord> accountByEmail(const std::string& email) const override;
  void putAccount(const AccountRecord& account) override;
  void removeAccount(const std::string& uid) override;
  std::optional<std::string> sessionOwner(const std::string& sessionHash) const override;
  std::optional<AccountInSession> accountInSession(const std::string& uid,
                                                   const std::string& sessionHash) const override;
  void putSession(const std::string& sessionHash, const std::string& uid) override;
  bool removeSession(const std::string& sessionHash) override;
  void removeSessionsOf(const std::string& uid) override;
  std::optional<std::pair<std::string, OutboxMail>> actionCode(const std::string& codeHash) const override;
  void putActionCode(const std::string& codeHash, const std::string& uid, const OutboxMail& mail) override;
  bool removeActionCode(const std::string& codeHash) override;
  void removeActionCodesOf(const std::string& uid) override;
  void appendOutbox(const OutboxMail& mail) override;
  std::vector<OutboxMail> outbox() const override;
  std::optional<Attempts> attempts(const std::string& key, Instant forgetBefore) const override;
  Attempts addAttempt(const std::string& key, Instant now, Instant forgetBefore) override;
  void clearAttempts(const std::string& key) override;

 private:
  using Params = std::vector<std::optional<std::string>>;
  std::vector<std::vector<std::optional<std::string>>> run(const std::string& sql, const Params& params = {}) const;

  std::unique_ptr<PostgresConnection> connection_;
  bool inTransaction_ = false;
  // Attempts counted by this instance since it last dropped the forgotten ones.
  int attemptsSincePrune_ = 0;
};

}  // namespace quorvel::cloud
