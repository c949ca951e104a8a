/*
 * Builds the account services from the cloud, writer and process state providers, works out
 * whether the legal terms must be accepted again, and streams the restaurant's roles. The roles
 * run from the Firestore collection through a tolerant parse into customRolesProvider, and
 * allRolesProvider merges the built-in ones in. The user document and the restaurant id steer the
 * last two parts, so a change of either works them out again.
 */
#include "features/auth/providers/account_providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/owner_rule.h"
#include "core/data/business/signed_in_user.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_functions_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/providers/known.h"
#include "core/providers/process_state.h"
#include "features/auth/models/legal_acceptance.h"
#include "features/auth/providers/starter_menu_seed_provider.h"
#include "features/auth/services/auth_repository.h"
#include "features/auth/services/invite_service.h"
#include "features/auth/services/new_logins.h"
#include "features/auth/services/terms_acceptance.h"

namespace quorvel {

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{"authRepositoryProvider", [](Ref& ref) {
  return AuthRepository::create(AuthRepository::standardParts(ref.watch(cloudClientProvider), ref.watch(cloudAuthProvider),
                                                              ref.watch(onlineWriterProvider),
                                                              ref.watch(cloudFunctionsProvider),
                                                              ref.watch(starterMenuSeedProvider),
                                                              ref.watch(processStateProvider)));
}};

const Provider<std::shared_ptr<TermsAcceptance>> termsAcceptanceProvider{"termsAcceptanceProvider", [](Ref& ref) {
  return std::make_shared<TermsAcceptance>(ref.watch(onlineWriterProvider), ref.watch(cloudClientProvider),
                                           ref.watch(cloudAuthProvider));
}};

const Provider<std::shared_ptr<EmailVerification>> emailVerificationProvider{
    "emailVerificationProvider",
    [](Ref& ref) { return std::make_shared<EmailVerification>(ref.watch(cloudAuthProvider)); }};

const Provider<std::shared_ptr<StaffJoin>> staffJoinProvider{"staffJoinProvider", [](Ref& ref) {
  // One client serves both the invites and the account record check, so the two look at the same
  // database.
  const auto client = ref.watch(cloudClientProvider);
  const auto logins = std::make_shared<FirebaseNewLogins>(ref.watch(cloudAuthProvider), serverHasAccountRecord(client));
  return std::make_shared<StaffJoin>(std::make_shared<InviteService>(client, logins, ref.watch(processStateProvider)), ref.watch(onlineWriterProvider));
}};

const Provider<bool> termsChangeRequiresReacceptanceProvider{"termsChangeRequiresReacceptanceProvider",
                                                             [](Ref&) { return true; }};

const Provider<bool> termsReacceptanceRequiredProvider{"termsReacceptanceRequiredProvider", [](Ref& ref) {
  const AsyncValue<MaybeUserDoc> record = ref.watch(currentUserDocProvider);
  const MaybeUserDoc* user = record.valueOrNull();
  // There are two levels of absence: no value yet, and a value that says there is no document.
  // Both answer false, so nobody is asked to accept terms before the account is known.
  if (!user || !*user || (*user)->businessId.empty()) return false;
  // Ownership comes from the uid and the restaurant id alone, so this answer doesn't wait for the
  // member record.
  return legalAcceptanceNeeded((*user)->acceptedPrivacyVersion, (*user)->acceptedTermsVersion,
                               isOwnerUid((*user)->uid, (*user)->businessId),
                               ref.watch(termsChangeRequiresReacceptanceProvider));
}};

const StreamProvider<std::vector<RoleModel>> customRolesProvider{
    "customRolesProvider",
    [](Ref ref) {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      // An empty stream gives no value, which differs from an empty list: a list would claim that
      // the restaurant has no custom roles.
      if (businessId.empty()) return Stream<std::vector<RoleModel>>::empty();
      const cloud::CollectionReference roles = cloud::FirestoreBusinessPaths(ref.watch(cloudClientProvider)).roles(businessId);
      // Takes a function that opens the snapshots rather than an open stream. The lambda holds its
      // own copy of the collection reference, because it is used after this build has returned.
      return resilientStream<cloud::QuerySnapshot>([roles] { return snapshotsOf(roles); }, "roles")
          .map([](const cloud::QuerySnapshot& snapshot) {
            return cloud::parseSnapshotDocs(
                snapshot,
                [](const std::string& id, const cloud::ValueMap& data) { return RoleModel::fromMap(data, id); },
                "roles");
          });
    },
    {.autoDispose = true}};

// The result is still an AsyncValue, so readers must handle loading and failure even for the
// built-in roles. Auto-disposed like its source, since a lasting watcher would keep the roles
// stream in use.
const Provider<AsyncValue<std::vector<RoleModel>>> allRolesProvider{
    "allRolesProvider", [](Ref& ref) { return deriveKnown(ref.watch(customRolesProvider), &mergeRoles); },
    {.autoDispose = true}};

}  // namespace quorvel
