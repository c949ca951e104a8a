/*
 * Hands each request straight to the shared AccountStore and never suspends, so an exception the
 * store throws reaches the caller when it awaits the task. Session-based mail and deletion turn
 * the refresh token into a uid first, because the store's own calls for those take a uid.
 */
#include "core/data/firebase/account_service.h"

namespace quorvel::cloud {

QCoro::Task<SignedInSession> InProcessAccountService::createAccount(std::string email, std::string password) {
  co_return store_->createAccount(email, password);
}

QCoro::Task<SignedInSession> InProcessAccountService::signIn(std::string email, std::string password) {
  co_return store_->signIn(email, password);
}

QCoro::Task<AccountRecord> InProcessAccountService::accountForSession(std::string refreshToken) {
  co_return store_->accountForSession(refreshToken);
}

QCoro::Task<std::string> InProcessAccountService::issueIdToken(std::string refreshToken) {
  co_return store_->issueIdToken(refreshToken);
}

QCoro::Task<void> InProcessAccountService::endSession(std::string refreshToken) {
  store_->endSession(refreshToken);
  co_return;
}

QCoro::Task<void> InProcessAccountService::sendEmailVerification(std::string refreshToken) {
  // The lookup throws for an ended session or a disabled account, so neither gets a mail.
  store_->sendEmailVerification(store_->accountForSession(refreshToken).uid);
  co_return;
}

QCoro::Task<void> InProcessAccountService::sendPasswordReset(std::string email) {
  store_->sendPasswordReset(email);
  co_return;
}

QCoro::Task<void> InProcessAccountService::deleteAccount(std::string refreshToken) {
  // Only the session's own account: the caller proves who it is with its session.
  store_->deleteAccount(store_->accountForSession(refreshToken).uid);
  co_return;
}

}  // namespace quorvel::cloud
