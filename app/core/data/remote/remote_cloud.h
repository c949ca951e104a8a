#pragma once

// A device of a quorvel-cloud: its document client, authentication client, file storage and
// function endpoint all reach the server through one connection. Every request carries the
// signed-in account's ID token and the server believes nothing else.

#include "core/data/firebase/account_service.h"
#include "core/data/firebase/cloud_app.h"
#include "core/data/firebase/function_endpoint.h"

#include <QList>
#include <QUrl>

#include <memory>

class QSslCertificate;

namespace quorvel::cloud {

class CloudConnection;

// The accounts of a quorvel-cloud.
class RemoteAccountService final : public AccountService {
 public:
  explicit RemoteAccountService(std::shared_ptr<CloudConnection> connection) : connection_(std::move(connection)) {}

  QCoro::Task<SignedInSession> createAccount(std::string email, std::string password) override;
  QCoro::Task<SignedInSession> signIn(std::string email, std::string password) override;
  QCoro::Task<AccountRecord> accountForSession(std::string refreshToken) override;
  QCoro::Task<std::string> issueIdToken(std::string refreshToken) override;
  QCoro::Task<void> endSession(std::string refreshToken) override;
  QCoro::Task<void> sendEmailVerification(std::string refreshToken) override;
  QCoro::Task<void> sendPasswordReset(std::string email) override;
  QCoro::Task<void> deleteAccount(std::string refreshToken) override;

 private:
  QCoro::Task<SignedInSession> open(std::string op, std::string email, std::string password);
  std::shared_ptr<CloudConnection> connection_;
};

// The callable functions of a quorvel-cloud, answered as an HTTPS endpoint would.
class RemoteFunctionEndpoint final : public FunctionEndpoint {
 public:
  explicit RemoteFunctionEndpoint(std::shared_ptr<CloudConnection> connection) : connection_(std::move(connection)) {}
  QCoro::Task<FunctionResponse> post(std::string functionName, QByteArray jsonBody, std::string bearerToken,
                                     std::chrono::milliseconds timeout) override;

 private:
  std::shared_ptr<CloudConnection> connection_;
};

// Connects this device to the quorvel-cloud at `address` (wss://host:port/); `authorities`
// (none: the system's) are what the server's certificate must chain to. The device's sign-in
// is kept by `sessionKeeper` (none: not kept) and restored by its auth's restoreKeptSession().
std::shared_ptr<CloudApp> connectRemoteCloud(const QUrl& address, QList<QSslCertificate> authorities = {},
                                             std::unique_ptr<SessionKeeper> sessionKeeper = nullptr);

}  // namespace quorvel::cloud
