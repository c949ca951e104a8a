/*
 * Connects the login to the person's own user document. One provider supplies a function that
 * opens a live record for a uid; the other watches the login and picks the stream to show. A known
 * login leads to none or to the reader's stream, a failed one to an error, and an undecided one to
 * a stream that stays silent.
 */
#include "core/data/business/signed_in_user.h"

#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/providers/known.h"

#include <memory>

namespace quorvel {

namespace {

MaybeUserDoc readUserDoc(const cloud::DocumentSnapshot& snapshot) {
  if (!snapshot.exists()) return std::nullopt;
  return cloud::parseDoc(
      snapshot.id(), [&] { return MaybeUserDoc(AuthUserModel::fromMap(snapshot.id(), *snapshot.data())); },
      "user doc");
}

}  // namespace

const Provider<UserDocumentReader> userDocumentReaderProvider{"userDocumentReaderProvider", [](Ref& ref) {
  const cloud::FirestoreBusinessPaths paths(ref.watch(cloudClientProvider));
  // The reader holds its own copy of paths, since it is called after this provider function has
  // returned.
  return UserDocumentReader([paths](const std::string& uid) {
    cloud::DocumentReference document = paths.user(uid);
    return resilientStream<cloud::DocumentSnapshot>([document] { return decisiveSnapshots(document); }, "user doc")
        .map(&readUserDoc);
  });
}};

const StreamProvider<MaybeUserDoc> currentUserDocProvider{"currentUserDocProvider", [](Ref ref) {
  const AsyncValue<std::optional<cloud::AuthUser>> login = ref.watch(authStateProvider);
  // The latest login it gave, also while the login stream retries after an error.
  if (const std::optional<cloud::AuthUser>* user = login.valueOrNull()) {
    if (!*user) return Stream<MaybeUserDoc>::value(std::nullopt);
    const UserDocumentReader reader = ref.watch(userDocumentReaderProvider);
    return reader((*user)->uid);
  }
  if (factState(login) == FactState::failed) return Stream<MaybeUserDoc>::error(login.error());
  // Still loading: giving none here would make readers take the person for signed out.
  return Stream<MaybeUserDoc>::never();
}};

}  // namespace quorvel
