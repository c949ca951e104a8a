/*
 * Supplies the staff repository and the live staff data of the current restaurant from Firestore.
 * The three streams share one path: watch the restaurant id, stop at an empty stream if there is
 * none, open a snapshot listener through resilientStream, then turn each snapshot into models.
 * Members and invites are parsed document by document, while the join code is one field of the
 * business document. The streams are disposed when unused and start over when the restaurant
 * changes.
 */
#include "features/settings/providers/staff_providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/owner_rule.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_functions_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "features/auth/providers/member_providers.h"
#include "features/settings/data/staff_repository.h"

#include <algorithm>

namespace quorvel {

const Provider<std::shared_ptr<StaffRepository>> staffRepositoryProvider{"staffRepositoryProvider", [](Ref& ref) {
  return std::make_shared<StaffRepository>(ref.watch(currentBusinessIdProvider), ref.watch(cloudClientProvider),
                                           ref.watch(cloudFunctionsProvider), liveMemberReader(ref),
                                           ref.watch(onlineWriterProvider));
}};

const StreamProvider<std::vector<MemberModel>> membersProvider{
    "membersProvider",
    [](Ref ref) {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      // Without a restaurant this gives no list at all, rather than an empty list that would read
      // as "no members".
      if (businessId.empty()) return Stream<std::vector<MemberModel>>::empty();
      const cloud::CollectionReference members =
          cloud::FirestoreBusinessPaths(ref.watch(cloudClientProvider)).members(businessId);
      // The id is captured by value because the mapping runs after this body has returned; the
      // inner lambda's reference points to that copy.
      return resilientStream<cloud::QuerySnapshot>([members] { return snapshotsOf(members); }, "members")
          .map([businessId](const cloud::QuerySnapshot& snapshot) {
            return cloud::parseSnapshotDocs(
                snapshot,
                [&businessId](const std::string& id, const cloud::ValueMap& data) {
                  // The parsed data is const, so a copy takes the document id as "uid". It
                  // replaces a "uid" stored in the document, which keeps the model tied to the
                  // document it came from.
                  cloud::ValueMap withUid = data;
                  withUid.set("uid", id);
                  // Whether a member is the owner is worked out from the two ids, not from a field
                  // of the document.
                  return MemberModel::fromMap(withUid, isOwnerUid(id, businessId));
                },
                "members");
          });
    },
    {.autoDispose = true}};

const StreamProvider<std::vector<InviteModel>> pendingInvitesProvider{
    "pendingInvitesProvider",
    [](Ref ref) {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      if (businessId.empty()) return Stream<std::vector<InviteModel>>::empty();
      // The status filter runs in the query, so an invite leaves the list once its status is no
      // longer "pending".
      const cloud::Query pending = cloud::FirestoreBusinessPaths(ref.watch(cloudClientProvider))
                                       .invites(businessId)
                                       .whereEqualTo("status", "pending");
      return resilientStream<cloud::QuerySnapshot>([pending] { return snapshotsOf(pending); }, "pending invites")
          .map([](const cloud::QuerySnapshot& snapshot) {
            auto invites = cloud::parseSnapshotDocs(
                snapshot,
                [](const std::string& id, const cloud::ValueMap& data) { return InviteModel::fromMap(data, id); },
                "pending invites");
            // The query asks for no order by creation time, so each snapshot is sorted here. The
            // sort is stable: invites with the same createdAt keep their snapshot order.
            std::stable_sort(invites.begin(), invites.end(),
                             [](const InviteModel& a, const InviteModel& b) { return a.createdAt < b.createdAt; });
            return invites;
          });
    },
    {.autoDispose = true}};

// Tells three cases apart: no value when the document or the field is absent, the text when there
// is one, and a failure when the field holds another type.
const StreamProvider<std::optional<std::string>> staffJoinCodeProvider{
    "staffJoinCodeProvider",
    [](Ref ref) {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      if (businessId.empty()) return Stream<std::optional<std::string>>::empty();
      const cloud::DocumentReference business =
          cloud::FirestoreBusinessPaths(ref.watch(cloudClientProvider)).business(businessId);
      return resilientStream<cloud::DocumentSnapshot>([business] { return snapshotsOf(business); }, "join code")
          .map([](const cloud::DocumentSnapshot& snapshot) -> std::optional<std::string> {
            // A business document that doesn't exist has no data, so this must come before the
            // field lookup.
            if (!snapshot.data()) return std::nullopt;
            const cloud::Value* code = snapshot.data()->find("joinCode");
            if (!code) return std::nullopt;
            // A code stored as a number, say 1234, ends here instead of being shown as if no code
            // were set.
            if (!code->isText()) throw FormatException("joinCode is not text");
            return code->asText();
          });
    },
    {.autoDispose = true}};

}  // namespace quorvel
