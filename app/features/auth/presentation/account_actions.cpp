/*
 * Builds the AccountActions value by wrapping the repository, e-mail verification and terms
 * services in callbacks. Each callback captures a shared pointer and hands a copy of it to a free
 * coroutine, which owns that copy until the step ends.
 */
#include "features/auth/presentation/account_actions.h"

#include "features/auth/providers/account_providers.h"
#include "features/auth/services/terms_acceptance.h"

namespace quorvel {

namespace {

// Each keeps its service alive for the whole step, whatever happens to the container meanwhile.
QCoro::Task<void> signInThrough(std::shared_ptr<AuthRepository> repository, std::string email, std::string password) {
  // The parameters are taken by value because a coroutine keeps them in its own frame; a reference
  // could dangle after the first suspension.
  co_await repository->signIn(std::move(email), std::move(password));
}
QCoro::Task<void> resetThrough(std::shared_ptr<AuthRepository> repository, std::string email) {
  co_await repository->sendPasswordReset(std::move(email));
}
QCoro::Task<void> registerThrough(std::shared_ptr<AuthRepository> repository, OwnerRegistration registration) {
  co_await repository->registerOwner(std::move(registration));
}
QCoro::Task<void> finishThrough(std::shared_ptr<AuthRepository> repository, std::string businessId) {
  co_await repository->finishRegistration(std::move(businessId));
}
QCoro::Task<void> sendThrough(std::shared_ptr<EmailVerification> verification) { co_await verification->send(); }
QCoro::Task<bool> confirmThrough(std::shared_ptr<EmailVerification> verification) {
  co_return co_await verification->confirmIfVerified();
}
QCoro::Task<void> acceptThrough(std::shared_ptr<TermsAcceptance> acceptance, bool owner) {
  co_await acceptance->acceptCurrent(owner);
}

}  // namespace

const Provider<AccountActions> accountActionsProvider{"accountActionsProvider", [](Ref& ref) {
  const auto repository = ref.watch(authRepositoryProvider);
  // The send and confirm callbacks share this one instance.
  const auto verification = ref.watch(emailVerificationProvider);
  const auto acceptance = ref.watch(termsAcceptanceProvider);
  // Every member is filled below. Calling an empty std::function throws std::bad_function_call, so
  // a new member needs its callback here too.
  AccountActions actions;
  // A plain lambda that calls a coroutine, not a coroutine itself: a lambda coroutine reaches its
  // captures through the closure object, and would lose them if the AccountActions value were
  // destroyed during the wait.
  actions.signIn = [repository](std::string email, std::string password) {
    return signInThrough(repository, std::move(email), std::move(password));
  };
  actions.sendPasswordReset = [repository](std::string email) { return resetThrough(repository, std::move(email)); };
  actions.registerOwner = [repository](OwnerRegistration registration) {
    return registerThrough(repository, std::move(registration));
  };
  actions.finishRegistration = [repository](std::string businessId) {
    return finishThrough(repository, std::move(businessId));
  };
  actions.sendVerification = [verification] { return sendThrough(verification); };
  actions.confirmIfVerified = [verification] { return confirmThrough(verification); };
  actions.acceptTerms = [acceptance](bool owner) { return acceptThrough(acceptance, owner); };
  return actions;
}};

}  // namespace quorvel
