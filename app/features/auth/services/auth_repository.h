#pragma once

// The account service behind the sign-in, registration and member standing screens: registers an
// owner together with the restaurant, finishes an interrupted set-up, signs in, sends password
// resets and signs out of the authentication service. A registration whose later steps fail
// decides from what may have landed whether to delete the new login, let the server clean up,
// or keep the login and tell the person to sign in later.

#include "core/data/firestore/firestore_business_bootstrap.h"
#include "features/auth/services/new_logins.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class CloudFunctions;
class OnlineWriter;
class ProcessState;

namespace cloud {
class CloudAuth;
class CloudClient;
}  // namespace cloud

struct OwnerRegistration {
  std::string businessName;
  std::string countryCode;
  std::string countryName;
  std::string currencyCode;
  std::string currencySymbol;
  std::string displayName;
  std::string email;
  std::string password;  // as typed, untrimmed
  std::optional<std::string> provinceCode;
  std::optional<std::string> provinceName;
  double taxRate = 0;  // a fraction
};

class AuthRepository : public std::enable_shared_from_this<AuthRepository> {
 public:
  using BootstrapStep = std::function<QCoro::Task<void>(std::shared_ptr<OnlineWriter>, DefaultBusiness)>;
  using PasswordResetSender = std::function<QCoro::Task<void>(std::string email)>;

  // Its collaborators; tests replace single ones.
  struct Parts {
    std::shared_ptr<cloud::CloudClient> client;  // for the document paths
    std::shared_ptr<OnlineWriter> writer;
    std::shared_ptr<NewLogins> logins;
    std::shared_ptr<CloudFunctions> functions;
    BootstrapStep bootstrap;
    AccountRecordsReader readRecords;
    AccountRecordCheck hasRecord;
    PasswordResetSender sendPasswordReset;
    std::shared_ptr<ProcessState> process;  // the account set-ups outlive the container
  };

  // The standard parts over one device's cloud: its logins, the restaurant bootstrap with the
  // starter menu it is given, and the server's records.
  static Parts standardParts(std::shared_ptr<cloud::CloudClient> client, std::shared_ptr<cloud::CloudAuth> auth,
                             std::shared_ptr<OnlineWriter> writer, std::shared_ptr<CloudFunctions> functions,
                             FirestoreBusinessBootstrap::MenuSeed seedMenu, std::shared_ptr<ProcessState> process);
  static std::shared_ptr<AuthRepository> create(Parts parts);

  static constexpr const char* kUnconfirmedSetUpMessage =
      "Couldn't confirm the restaurant was set up. Check your network, then sign in to finish.";
  static constexpr const char* kNoRestaurantMessage =
      "No restaurant is set up for this email yet. Register, or join with your invite code.";

  // Completes when the login, the account records and the restaurant exist. Runs inside
  // AccountSetupGate::hold and sets the post-registration prompt (cleared again on failure).
  QCoro::Task<void> registerOwner(OwnerRegistration registration);
  // Finishes the set-up of the restaurant `uid` from the server's copies of the records; an
  // ArgumentError when either record is missing there.
  QCoro::Task<void> finishRegistration(std::string uid);
  // Signs in; a login without an account record is signed out again with kNoRestaurantMessage.
  // A record check that fails is reported and the person stays signed in.
  QCoro::Task<void> signIn(std::string email, std::string password);
  // An unknown address completes like a known one.
  QCoro::Task<void> sendPasswordReset(std::string email);
  // Clears the prompt and the in-memory menu stores around leaving the authentication service.
  QCoro::Task<void> signOut();

 private:
  explicit AuthRepository(Parts parts) : parts_(std::move(parts)) {}
  static QCoro::Task<void> registerSteps(std::shared_ptr<AuthRepository> self, OwnerRegistration registration);
  static QCoro::Task<void> finishSetUp(std::shared_ptr<AuthRepository> self, DefaultBusiness business);
  static QCoro::Task<void> cleanupFailedRegistration(std::shared_ptr<AuthRepository> self);

  Parts parts_;
};

}  // namespace quorvel
