#pragma once

// What the sign-in, registration, standing and terms screens ask of the account services, as
// one value: tests replace it; the app's is made from the container's services.

#include "core/providers/provider.h"
#include "features/auth/services/auth_repository.h"

#include <QCoroTask>

#include <functional>
#include <string>

namespace quorvel {

struct AccountActions {
  std::function<QCoro::Task<void>(std::string email, std::string password)> signIn;
  std::function<QCoro::Task<void>(std::string email)> sendPasswordReset;
  std::function<QCoro::Task<void>(OwnerRegistration registration)> registerOwner;
  std::function<QCoro::Task<void>(std::string businessId)> finishRegistration;
  std::function<QCoro::Task<void>()> sendVerification;
  std::function<QCoro::Task<bool>()> confirmIfVerified;
  std::function<QCoro::Task<void>(bool owner)> acceptTerms;
};

extern const Provider<AccountActions> accountActionsProvider;

}  // namespace quorvel
