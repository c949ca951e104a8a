#pragma once

// Where the accounts service keeps its records: accounts, refresh sessions and one-time action
// codes (by the hash of their secret) and the outbox. In memory or the embedded file
// (StateAccountRecords), or PostgreSQL tables shared by several server instances, read as
// they are asked for. Writes are made inside `atomically`: all of them land, or none.

#include "core/data/firebase/account_store.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::cloud {

class AccountRecords {
 public:
  virtual ~AccountRecords() = default;

  // Runs `change`; when it throws, none of its writes stay and the error goes on.
  virtual void atomically(const std::function<void()>& change) = 0;

  virtual std::optional<AccountRecord> account(const std::string& uid) const = 0;
  // `email` as stored: trimmed and lower-cased.
  virtual std::optional<AccountRecord> accountByEmail(const std::string& email) const = 0;
  virtual void putAccount(const AccountRecord& account) = 0;  // adds or replaces
  virtual void removeAccount(const std::string& uid) = 0;

  virtual std::optional<std::string> sessionOwner(const std::string& sessionHash) const = 0;
  // The account `uid`, and whether `sessionHash` is one of its sessions: what every request's
  // ID token is checked against. Records on a database answer it in one question.
  struct AccountInSession {
    AccountRecord account;
    bool sessionHeld = false;
  };
  virtual std::optional<AccountInSession> accountInSession(const std::string& uid,
                                                           const std::string& sessionHash) const {
    auto found = account(uid);
    if (!found) return std::nullopt;
    const auto owner = sessionOwner(sessionHash);
    return AccountInSession{std::move(*found), owner && *owner == uid};
  }
  virtual void putSession(const std::string& sessionHash, const std::string& uid) = 0;
  virtual bool removeSession(const std::string& sessionHash) = 0;
  virtual void removeSessionsOf(const std::string& uid) = 0;

  // The uid and the mail of a code.
  virtual std::optional<std::pair<std::string, OutboxMail>> actionCode(const std::string& codeHash) const = 0;
  virtual void putActionCode(const std::string& codeHash, const std::string& uid, const OutboxMail& mail) = 0;
  // False when it was not there (used meanwhile).
  virtual bool removeActionCode(const std::string& codeHash) = 0;
  virtual void removeActionCodesOf(const std::string& uid) = 0;

  virtual void appendOutbox(const OutboxMail& mail) = 0;
  virtual std::vector<OutboxMail> outbox() const = 0;

  // Counted attempts (failed sign-ins, accounts made) by a key naming what was tried and by whom,
  // shared by every instance on the records, so a limit holds across them and past a restart.
  struct Attempts {
    int count = 0;
    Instant last;
  };
  // None when nothing was counted since `forgetBefore`.
  virtual std::optional<Attempts> attempts(const std::string& key, Instant forgetBefore) const = 0;
  // Counts one more at `now`, starting again from one when the last was before `forgetBefore`,
  // in one step (two instances counting at once both count). Gives the count with this one.
  virtual Attempts addAttempt(const std::string& key, Instant now, Instant forgetBefore) = 0;
  virtual void clearAttempts(const std::string& key) = 0;
};

// All records in memory, saved whole through `persistence` (none: memory only) after each
// atomic change; a change whose save fails is undone, so memory never holds what the file
// does not.
class StateAccountRecords final : public AccountRecords {
 public:
  explicit StateAccountRecords(std::unique_ptr<AccountPersistence> persistence);

  void atomically(const std::function<void()>& change) override;
  std::optional<AccountRecord> account(const std::string& uid) const override;
  std::optional<AccountRecord> accountByEmail(const std::string& email) const override;
  void putAccount(const AccountRecord& account) override;
  void removeAccount(const std::string& uid) override;
  std::optional<std::string> sessionOwner(const std::string& sessionHash) const override;
  void putSession(const std::string& sessionHash, const std::string& uid) override;
  bool removeSession(const std::string& sessionHash) override;
  void removeSessionsOf(const std::string& uid) override;
  std::optional<std::pair<std::string, OutboxMail>> actionCode(const std::string& codeHash) const override;
  void putActionCode(const std::string& codeHash, const std::string& uid, const OutboxMail& mail) override;
  bool removeActionCode(const std::string& codeHash) override;
  void removeActionCodesOf(const std::string& uid) override;
  void appendOutbox(const OutboxMail& mail) override;
  std::vector<OutboxMail> outbox() const override { return state_.outbox; }
  std::optional<Attempts> attempts(const std::string& key, Instant forgetBefore) const override;
  Attempts addAttempt(const std::string& key, Instant now, Instant forgetBefore) override;
  void clearAttempts(const std::string& key) override;

 private:
  // Keys tried at random must not grow the table without end: past this many, those forgotten
  // are dropped.
  static constexpr std::size_t kTrackedAttemptKeys = 10000;
  // Attempts are this process's only (one process serves an embedded file), never saved.
  std::map<std::string, Attempts> attempts_;
  std::unique_ptr<AccountPersistence> persistence_;
  AccountPersistence::State state_;
  AccountPersistence::State saved_;  // as last saved, to undo a change whose save failed
  int depth_ = 0;
};

}  // namespace quorvel::cloud
