/*
 * Leads from the user document to the person's member record and standing. The document is first
 * narrowed to a key, the key opens the member stream, and the standing joins that record with
 * ownership and the e-mail confirmation. Services that are made once use liveMemberReader instead
 * of watching the stream.
 */
#include "features/auth/providers/member_providers.h"

#include "core/data/business/owner_rule.h"
#include "core/data/business/signed_in_user.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/providers/known.h"
#include "features/auth/providers/identity_providers.h"

namespace quorvel {

const Provider<std::optional<MemberKey>> currentMemberKeyProvider{"currentMemberKeyProvider", [](Ref& ref) {
  const AsyncValue<MaybeUserDoc> record = ref.watch(currentUserDocProvider);
  const MaybeUserDoc* user = record.valueOrNull();
  if (!user || !*user) return std::optional<MemberKey>();
  return std::optional<MemberKey>(MemberKey{(*user)->businessId, (*user)->email, (*user)->uid});
}};

const StreamProvider<MaybeMember> currentMemberProvider{
    "currentMemberProvider",
    [](Ref ref) {
      const std::optional<MemberKey> key = ref.watch(currentMemberKeyProvider);
      // The e-mail isn't needed for the path, yet as part of the key a change of it opens the
      // stream again.
      if (!key || key->businessId.empty() || key->uid.empty()) return Stream<MaybeMember>::empty();
      // Can be fixed for the stream's life, as another uid or restaurant id makes a new key and a
      // new build.
      const bool isOwner = isOwnerUid(key->uid, key->businessId);
      const cloud::DocumentReference document =
          cloud::FirestoreBusinessPaths(ref.watch(cloudClientProvider)).member(key->businessId, key->uid);
      return resilientStream<cloud::DocumentSnapshot>([document] { return decisiveSnapshots(document); }, "member")
          .map([isOwner](const cloud::DocumentSnapshot& snapshot) {
            return memberFromDocument(snapshot.id(), snapshot.data(), snapshot.exists(), isOwner);
          });
    },
    {.autoDispose = true}};

const Provider<std::optional<MemberStanding>> currentStandingProvider{
    "currentStandingProvider",
    [](Ref& ref) -> std::optional<MemberStanding> {
      const AsyncValue<MaybeUserDoc> record = ref.watch(currentUserDocProvider);
      const MaybeUserDoc* user = record.valueOrNull();
      if (!user || !*user || (*user)->businessId.empty()) return std::nullopt;
      const MemberValue member = ref.watch(currentMemberProvider);
      // None here means undecided, not refused. A known value may still hold no member, and
      // memberStandingOf judges that case.
      if (!knownFact(member).isKnown()) return std::nullopt;
      const bool confirmed = ref.watch(signedInEmailConfirmedProvider);
      const bool ownerAccount = isOwnerUid((*user)->uid, (*user)->businessId);
      // At most one flag is true: an unconfirmed owner gives true and false, confirmed staff false
      // and true, and the other two cases false and false.
      return memberStandingOf(member.value(), ownerAccount,
                              {.ownerEmailUnconfirmed = ownerAccount && !confirmed,
                               .staffEmailConfirmed = !ownerAccount && confirmed});
    },
    {.autoDispose = true}};

MemberReader liveMemberReader(const Ref& ref) {
  // The empty listener is what holds the auto-disposed stream; without it a call-time read could
  // find the record still loading.
  ref.listen(currentMemberProvider, [](const MemberValue&) {});
  return [ref]() { return ref.read(currentMemberProvider); };
}

}  // namespace quorvel
