#pragma once

// Records a person's acceptance of the legal documents in force, and confirms their e-mail
// address with the authentication service.

#include <QCoroTask>

#include <memory>

namespace quorvel {

class OnlineWriter;

namespace cloud {
class CloudAuth;
class CloudClient;
}  // namespace cloud

class TermsAcceptance {
 public:
  TermsAcceptance(std::shared_ptr<OnlineWriter> writer, std::shared_ptr<cloud::CloudClient> client,
                  std::shared_ptr<cloud::CloudAuth> auth)
      : writer_(std::move(writer)), client_(std::move(client)), auth_(std::move(auth)) {}

  // One online save changing users/<uid> with the acceptance fields (the terms too when
  // `withTerms`); "You are signed out. Sign in again to accept the Terms." without a login.
  QCoro::Task<void> acceptCurrent(bool withTerms) const;

 private:
  std::shared_ptr<OnlineWriter> writer_;
  std::shared_ptr<cloud::CloudClient> client_;
  std::shared_ptr<cloud::CloudAuth> auth_;
};

class EmailVerification {
 public:
  explicit EmailVerification(std::shared_ptr<cloud::CloudAuth> auth) : auth_(std::move(auth)) {}

  static constexpr const char* kSignedOutMessage = "You are signed out. Sign in again to confirm your email.";

  // Sends the verification e-mail to the current login.
  QCoro::Task<void> send() const;
  // Reloads the login; when its address is now confirmed, refreshes its ID token (so the cloud
  // sees the confirmed address) and gives true; else false.
  QCoro::Task<bool> confirmIfVerified() const;

 private:
  std::shared_ptr<cloud::CloudAuth> auth_;
};

}  // namespace quorvel
