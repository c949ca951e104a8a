#pragma once

// The login operations of an account set-up (registration, joining), over the authentication
// service, and the account-record questions they ask of the server.

#include "core/data/firestore/value.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

namespace cloud {
class CloudAuth;
class CloudClient;
}  // namespace cloud

// Whether users/<uid> exists, asked of the server (never the offline cache).
using AccountRecordCheck = std::function<QCoro::Task<bool>(std::string uid)>;

struct AccountRecords {
  std::optional<cloud::ValueMap> business;  // businesses/<uid>
  std::optional<cloud::ValueMap> user;      // users/<uid>
};
// users/<uid>, then businesses/<uid>, both from the server.
using AccountRecordsReader = std::function<QCoro::Task<AccountRecords>(std::string uid)>;

AccountRecordCheck serverHasAccountRecord(std::shared_ptr<cloud::CloudClient> client);
AccountRecordsReader readAccountRecords(std::shared_ptr<cloud::CloudClient> client);

// Creates a login; on "email-already-in-use" signs in with the same details and adopts that
// login when it has no account record (an earlier registration that never wrote one). A wrong
// password, a login with a record, or a record check that fails (reported as "new login: account
// record check") give the first "email-already-in-use" error, signed out where it signed in.
QCoro::Task<std::string> createOrAdopt(std::function<QCoro::Task<std::string>()> create,
                                       std::function<QCoro::Task<std::string>()> adopt,
                                       std::function<QCoro::Task<void>()> signOut, AccountRecordCheck hasRecord);

class NewLogins {
 public:
  virtual ~NewLogins() = default;
  // Create-or-adopt; gives the uid.
  virtual QCoro::Task<std::string> create(std::string email, std::string password) = 0;
  virtual QCoro::Task<std::string> signIn(std::string email, std::string password) = 0;
  virtual QCoro::Task<void> signOut() = 0;
  // ArgumentError "No login is signed in to take back." without a login.
  virtual QCoro::Task<void> deleteCurrent() = 0;
  // ArgumentError "No login is signed in to verify." without a login.
  virtual QCoro::Task<void> sendVerification() = 0;
  virtual std::optional<std::string> currentEmail() const = 0;
};

class FirebaseNewLogins final : public NewLogins {
 public:
  FirebaseNewLogins(std::shared_ptr<cloud::CloudAuth> auth, AccountRecordCheck hasRecord)
      : auth_(std::move(auth)), hasRecord_(std::move(hasRecord)) {}

  QCoro::Task<std::string> create(std::string email, std::string password) override;
  QCoro::Task<std::string> signIn(std::string email, std::string password) override;
  QCoro::Task<void> signOut() override;
  QCoro::Task<void> deleteCurrent() override;
  QCoro::Task<void> sendVerification() override;
  std::optional<std::string> currentEmail() const override;

 private:
  std::shared_ptr<cloud::CloudAuth> auth_;
  AccountRecordCheck hasRecord_;
};

}  // namespace quorvel
