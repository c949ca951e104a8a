#pragma once

// The account services of the container, the legal acceptance check and the restaurant's roles.

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/auth/models/role_model.h"

#include <memory>
#include <vector>

namespace quorvel {

class AuthRepository;
class EmailVerification;
class StaffJoin;
class TermsAcceptance;

extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;
extern const Provider<std::shared_ptr<TermsAcceptance>> termsAcceptanceProvider;
extern const Provider<std::shared_ptr<EmailVerification>> emailVerificationProvider;
// The join screen's operations over the device's logins and online writer.
extern const Provider<std::shared_ptr<StaffJoin>> staffJoinProvider;

// Whether a new terms version asks owners to accept again: yes.
extern const Provider<bool> termsChangeRequiresReacceptanceProvider;
// False without a user document or restaurant id; else legalAcceptanceNeeded for the document.
extern const Provider<bool> termsReacceptanceRequiredProvider;

// The restaurant's stored roles, live ("roles" stream, unreadable ones skipped and reported), in
// the store's order; never known without a restaurant. Auto-disposed.
extern const StreamProvider<std::vector<RoleModel>> customRolesProvider;
// The built-in roles, then the custom ones (mergeRoles), following customRolesProvider.
extern const Provider<AsyncValue<std::vector<RoleModel>>> allRolesProvider;

}  // namespace quorvel
