/*
 * Saves a login's acceptance of the legal documents and takes it through confirming its e-mail
 * address. The public methods pass their shared pointers by value to free coroutines, so a running
 * task doesn't depend on the object that started it. Confirming has a fixed order: reload the
 * login, look at its verified flag, then refresh the token.
 */
#include "features/auth/services/terms_acceptance.h"

#include "core/data/firebase/cloud_auth.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/errors/exceptions.h"
#include "core/legal/legal_versions.h"
#include "features/auth/models/legal_acceptance.h"

namespace quorvel {
namespace {

QCoro::Task<void> nothingToConfirm() { co_return; }

QCoro::Task<void> accept(std::shared_ptr<OnlineWriter> writer, std::shared_ptr<cloud::CloudClient> client,
                         std::shared_ptr<cloud::CloudAuth> auth, bool withTerms) {
  auto saving = writer->saveVoid([client, auth, withTerms](SetUpWrite& write) {
    // The login is read when the save runs its callback, so the acceptance goes to whoever is
    // signed in then.
    const auto login = auth->currentUser();
    if (!login) throw FriendlyMessageException("You are signed out. Sign in again to accept the Terms.");
    write.change(cloud::FirestoreBusinessPaths(client).user(login->uid),
                 legalAcceptanceFields(withTerms ? std::optional<std::string>(currentTermsVersion) : std::nullopt));
    // The callback must return a task, but the change is made without waiting, so it returns one
    // that has nothing left to do.
    return nothingToConfirm();
  });
  co_await std::move(saving);
}

cloud::AuthUser requireLogin(const std::shared_ptr<cloud::CloudAuth>& auth) {
  const auto login = auth->currentUser();
  if (!login) throw FriendlyMessageException(EmailVerification::kSignedOutMessage);
  return *login;
}

QCoro::Task<void> sendOn(std::shared_ptr<cloud::CloudAuth> auth) {
  requireLogin(auth);
  auto sending = auth->sendEmailVerification();
  co_await std::move(sending);
}

QCoro::Task<bool> confirmOn(std::shared_ptr<cloud::CloudAuth> auth) {
  requireLogin(auth);
  auto reloading = auth->reload();
  co_await std::move(reloading);
  // The login is fetched again because the reload suspended: the person may have signed out
  // meanwhile, and the earlier copy would hold the old flag.
  if (!requireLogin(auth).emailVerified) co_return false;
  auto refreshing = auth->idToken(/*forceRefresh=*/true);
  co_await std::move(refreshing);
  co_return true;
}

}  // namespace

QCoro::Task<void> TermsAcceptance::acceptCurrent(bool withTerms) const {
  return accept(writer_, client_, auth_, withTerms);
}

QCoro::Task<void> EmailVerification::send() const { return sendOn(auth_); }

QCoro::Task<bool> EmailVerification::confirmIfVerified() const { return confirmOn(auth_); }

}  // namespace quorvel
