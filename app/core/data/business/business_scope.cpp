/*
 * Derives the current restaurant's id and live name from the signed-in person's user document. The
 * id provider watches the user record, and the name provider watches that id, so a new record
 * flows through to a new document subscription. Each snapshot then passes through nameOf, which
 * yields the name or throws.
 */
#include "core/data/business/business_scope.h"

#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/business/signed_in_user.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/providers/known.h"

namespace quorvel {

namespace {

std::string nameOf(const std::string& businessId, const cloud::DocumentSnapshot& snapshot) {
  return cloud::parseDoc(
      snapshot.id(),
      [&] {
        // Thrown inside the parseDoc callback, so a missing document takes the same path as an
        // unreadable name.
        if (!snapshot.data()) throw StateError("business document " + businessId + " is missing");
        return cloud::requiredString(*snapshot.data(), "name");
      },
      "business name");
}

}  // namespace

const Provider<std::string> currentBusinessIdProvider{"currentBusinessIdProvider", [](Ref& ref) {
  const AsyncValue<MaybeUserDoc> record = ref.watch(currentUserDocProvider);
  const MaybeUserDoc* user = record.valueOrNull();
  return user && *user ? (*user)->businessId : std::string();
}};

const StreamProvider<std::string> currentBusinessNameProvider{"currentBusinessNameProvider", [](Ref ref) {
  const std::string businessId = ref.watch(currentBusinessIdProvider);
  // An empty stream gives no name, so readers never see a blank one while the id is unknown.
  if (businessId.empty()) return Stream<std::string>::empty();
  const cloud::FirestoreBusinessPaths paths(ref.watch(cloudClientProvider));
  cloud::DocumentReference document = paths.business(businessId);
  return resilientStream<cloud::DocumentSnapshot>([document] { return decisiveSnapshots(document); },
                                                  "business name")
      .map([businessId](const cloud::DocumentSnapshot& snapshot) { return nameOf(businessId, snapshot); });
}};

std::string requireBusinessName(const AsyncValue<std::string>& name) { return requireKnown(name); }

}  // namespace quorvel
