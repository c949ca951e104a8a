#pragma once

// What a device's authentication client asks of the cloud's accounts, each answered
// asynchronously: the in-process engine's AccountStore, or a quorvel-cloud over the network.
// A device names its account only through its refresh session.

#include "core/data/firebase/account_store.h"

#include <QCoroTask>

#include <memory>
#include <string>

namespace quorvel::cloud {

class AccountService {
 public:
  virtual ~AccountService() = default;
  virtual QCoro::Task<SignedInSession> createAccount(std::string email, std::string password) = 0;
  virtual QCoro::Task<SignedInSession> signIn(std::string email, std::string password) = 0;
  virtual QCoro::Task<AccountRecord> accountForSession(std::string refreshToken) = 0;
  virtual QCoro::Task<std::string> issueIdToken(std::string refreshToken) = 0;
  virtual QCoro::Task<void> endSession(std::string refreshToken) = 0;
  virtual QCoro::Task<void> sendEmailVerification(std::string refreshToken) = 0;
  virtual QCoro::Task<void> sendPasswordReset(std::string email) = 0;
  // Deletes the session's own account.
  virtual QCoro::Task<void> deleteAccount(std::string refreshToken) = 0;
};

// The engine in this process: its answers are ready at once (the client adds the network's delay).
class InProcessAccountService final : public AccountService {
 public:
  explicit InProcessAccountService(std::shared_ptr<AccountStore> store) : store_(std::move(store)) {}
  const std::shared_ptr<AccountStore>& store() const { return store_; }

  QCoro::Task<SignedInSession> createAccount(std::string email, std::string password) override;
  QCoro::Task<SignedInSession> signIn(std::string email, std::string password) override;
  QCoro::Task<AccountRecord> accountForSession(std::string refreshToken) override;
  QCoro::Task<std::string> issueIdToken(std::string refreshToken) override;
  QCoro::Task<void> endSession(std::string refreshToken) override;
  QCoro::Task<void> sendEmailVerification(std::string refreshToken) override;
  QCoro::Task<void> sendPasswordReset(std::string email) override;
  QCoro::Task<void> deleteAccount(std::string refreshToken) override;

 private:
  std::shared_ptr<AccountStore> store_;
};

}  // namespace quorvel::cloud
