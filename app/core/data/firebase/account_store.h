#pragma once

// The server's e-mail and password accounts: Argon2id password hashes (libsodium
// crypto_pwhash_str), signed and expiring ID tokens (HMAC-SHA-256 with the backend's own secret
// key), refresh sessions, one-time action codes for the verification and reset mails, and the
// outbox those mails go to. Errors are AuthException with the service's codes.

#include "core/data/firebase/mail_outbox.h"
#include "core/data/firestore/request_auth.h"
#include "core/platform/instant.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cloud {

struct AccountRecord {
  std::string uid;
  std::string email;  // stored trimmed and lower-cased
  std::string passwordHash;
  bool emailVerified = false;
  bool disabled = false;
  std::string displayName;
  Instant createdAt;
  bool operator==(const AccountRecord&) const = default;
};

struct AccountStoreOptions {
  // The secret key that signs ID tokens: at least 32 bytes, from the backend's settings.
  std::string tokenSigningKey;
  std::chrono::seconds tokenLifetime{3600};
  // Argon2id cost; the defaults are libsodium's interactive limits.
  unsigned long long hashOpsLimit = 0;
  std::size_t hashMemLimit = 0;
  // Accounts one source (a device's network address) may create in an hour; 0: no limit.
  int accountsPerSourcePerHour = 0;
};

// The Argon2id cost of a new password hash.
struct PasswordHashCost {
  unsigned long long opsLimit = 0;
  std::size_t memLimit = 0;
};

// Where the accounts live between runs (memory only when none is given).
class AccountPersistence {
 public:
  virtual ~AccountPersistence() = default;
  struct State {
    std::map<std::string, AccountRecord> accounts;          // by uid
    std::map<std::string, std::string> sessions;            // refresh-token hash -> uid
    std::map<std::string, std::pair<std::string, OutboxMail>> actionCodes;  // code hash -> uid, mail
    std::vector<OutboxMail> outbox;
  };
  virtual State load() = 0;
  virtual void save(const State& state) = 0;
};

struct SignedInSession {
  AccountRecord account;
  std::string refreshToken;  // kept by the device; the server keeps only its hash
};

// A sign-in between its two quick steps, while the password is checked against `passwordHash`
// (possibly on another thread, after waiting `hold`).
struct SignInAttempt {
  std::string address;  // trimmed and lower-cased
  std::string source;
  std::optional<AccountRecord> account;
  // The account's hash, or for an unknown address a stand-in of the same cost, so both answers
  // take as long and timing does not tell which addresses have accounts.
  std::string passwordHash;
  // How long the check waits first: long guessing at one account, from many sources, slows
  // every try at it without ever refusing the right password.
  std::chrono::milliseconds hold{0};
};

class AccountRecords;

class AccountStore {
 public:
  explicit AccountStore(AccountStoreOptions options, std::unique_ptr<AccountPersistence> persistence = nullptr);
  // Records read as they are asked for (PostgreSQL, shared by several server instances).
  static std::shared_ptr<AccountStore> onRecords(AccountStoreOptions options, std::unique_ptr<AccountRecords> records);
  ~AccountStore();

  // "invalid-email", "weak-password" (under 6 characters), "email-already-in-use",
  // "too-many-requests" when `source` made its accounts for the hour. In two steps for a caller
  // that hashes elsewhere: beginCreateAccount checks (and gives the address), then
  // finishCreateAccount stores the account with the password's hash (hashPasswordWith).
  SignedInSession createAccount(const std::string& email, const std::string& password, const std::string& source = {});
  std::string beginCreateAccount(const std::string& email, const std::string& password, const std::string& source);
  SignedInSession finishCreateAccount(const std::string& address, const std::string& passwordHash,
                                      const std::string& source);
  PasswordHashCost hashCost() const { return {options_.hashOpsLimit, options_.hashMemLimit}; }
  // Thread-safe: they touch nothing of the store.
  static std::string hashPasswordWith(const std::string& password, PasswordHashCost cost);
  static bool passwordMatches(const std::string& passwordHash, const std::string& password);

  // "invalid-email", "invalid-credential" (unknown address or wrong password), "user-disabled",
  // "too-many-requests" while the address waits after repeated failures from `source`. In two
  // steps for a caller that checks the password elsewhere: beginSignIn, then finishSignIn with
  // whether passwordMatches(attempt.passwordHash, password).
  SignedInSession signIn(const std::string& email, const std::string& password, const std::string& source = {});
  SignInAttempt beginSignIn(const std::string& email, const std::string& source);
  SignedInSession finishSignIn(const SignInAttempt& attempt, bool passwordMatched);
  // The account of a refresh session: "user-token-expired" when the session was revoked,
  // "user-not-found", "user-disabled".
  AccountRecord accountForSession(const std::string& refreshToken) const;
  void endSession(const std::string& refreshToken);

  // A signed ID token for the session's account, valid for the token lifetime.
  std::string issueIdToken(const std::string& refreshToken) const;
  // The caller named by a token: "id-token-expired", "invalid-id-token", "user-not-found",
  // "user-disabled", "user-token-expired" when its session has ended (signed out, password reset).
  RequestAuth verifyIdToken(const std::string& idToken) const;
  // As verifyIdToken, also giving the session the token names and when the token expires, so a
  // caller may have the session checked again later inside a commit (SessionClaim).
  VerifiedToken verifyIdTokenSession(const std::string& idToken) const;
  // When a token says it expires, read without checking its signature: for a device deciding
  // whether to fetch a fresh one, never for trusting it. None when it does not read.
  static std::optional<Instant> idTokenExpiry(const std::string& idToken);

  // Mails into the outbox. A reset for an unknown address is "user-not-found" (callers decide
  // whether to tell). Reset mails are few an hour to one address and from one `source` (a
  // device's network address): past them a request is answered as if sent and nothing is sent,
  // so nobody can flood a mailbox, or the relay, through this store.
  void sendEmailVerification(const std::string& uid);
  void sendPasswordReset(const std::string& email, const std::string& source = {});
  static constexpr int kResetMailsPerAddressPerHour = 3;
  static constexpr int kResetMailsPerSourcePerHour = 10;
  // What the mails' links do: "invalid-action-code" for an unknown or used code.
  void applyEmailVerification(const std::string& actionCode);
  void confirmPasswordReset(const std::string& actionCode, const std::string& newPassword);

  // Deletes the account and ends its sessions.
  void deleteAccount(const std::string& uid);
  void setDisabled(const std::string& uid, bool disabled);
  std::optional<AccountRecord> account(const std::string& uid) const;
  std::optional<AccountRecord> accountByEmail(const std::string& email) const;
  std::vector<OutboxMail> outbox() const;
  // Told of every mail once it is in the outbox (the till's own mail delivery).
  void setMailListener(std::function<void(const OutboxMail&)> listener) { mailListener_ = std::move(listener); }
  // Told the uid of each account whose record or sessions change through this store (a session
  // ended, a password reset, the account disabled, deleted or verified): what an ID token of
  // it proved may no longer hold.
  int watchAccounts(std::function<void(const std::string& uid)> changed);
  void unwatchAccounts(int id);

 private:
  AccountStore(AccountStoreOptions options, std::unique_ptr<AccountRecords> records, int);
  void tellMailListener(OutboxMail mail) const;
  void tellAccountWatchers(const std::string& uid) const;
  // The mail as sent (with its code), once it is in the outbox.
  OutboxMail newActionCode(const std::string& uid, OutboxMail mail);
  SignedInSession openSession(const AccountRecord& account);
  std::string hashPassword(const std::string& password) const;
  AccountRecord requireAccount(const std::string& uid) const;

  // Failed sign-ins are counted in the records, so every instance on them sees them: by address
  // and source together, refused for a pause that doubles after a few misses (a stranger's
  // guesses slow the stranger, not the account's owner); and by address alone, where past a
  // higher count every try waits before it is checked, and none is refused.
  static constexpr int kFreeSignInMisses = 3;
  static constexpr std::chrono::seconds kLongestSignInPause{15 * 60};
  static constexpr int kFreeAccountMisses = 20;
  static constexpr std::chrono::seconds kLongestAccountHold{10};
  static constexpr std::chrono::hours kMissesForgottenAfter{1};

  AccountStoreOptions options_;
  std::unique_ptr<AccountRecords> records_;
  std::string standInHash_;  // what an unknown address's password is checked against
  std::function<void(const OutboxMail&)> mailListener_;
  int nextAccountWatcher_ = 0;
  std::map<int, std::function<void(const std::string&)>> accountWatchers_;
};

}  // namespace quorvel::cloud
