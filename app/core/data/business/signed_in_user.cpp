#include "core/data/business/signed_in_user.h"

#include "core/data/business/business_cloud.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/providers/known.h"

#include <memory>

namespace quorvel {

namespace {

// The sign-in changes for one listener of the stream; cancelling removes the auth listener.
Stream<MaybeAuthUser> signInChanges(std::shared_ptr<cloud::CloudAuth> auth) {
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  StreamController<MaybeAuthUser>::Callbacks callbacks;
  callbacks.onCancel = [registration] { registration->remove(); };
  StreamController<MaybeAuthUser> output(std::move(callbacks));
  *registration = auth->authStateChanges([output](const MaybeAuthUser& user) mutable {
    if (!output.isClosed()) output.add(user);
  });
  return output.stream();
}

MaybeUserDoc readUserDoc(const cloud::DocumentSnapshot& snapshot) {
  if (!snapshot.exists()) return std::nullopt;
  return cloud::parseDoc(
      snapshot.id(), [&] { return MaybeUserDoc(AuthUserModel::fromMap(snapshot.id(), *snapshot.data())); },
      "user doc");
}

}  // namespace

const StreamProvider<MaybeAuthUser> authStateProvider{"authStateProvider", [](Ref& ref) {
  std::shared_ptr<cloud::CloudAuth> auth = ref.watch(businessCloudProvider)->auth();
  return resilientStream<MaybeAuthUser>([auth] { return signInChanges(auth); }, "auth state");
}};

const Provider<UserDocumentReader> userDocumentReaderProvider{"userDocumentReaderProvider", [](Ref& ref) {
  std::shared_ptr<cloud::CloudClient> client = ref.watch(businessCloudProvider)->firestore();
  return UserDocumentReader([client](const std::string& uid) {
    cloud::DocumentReference document = client->collection("users").doc(uid);
    return resilientStream<cloud::DocumentSnapshot>([document] { return decisiveSnapshots(document); }, "user doc")
        .map(&readUserDoc);
  });
}};

const StreamProvider<MaybeUserDoc> currentUserDocProvider{"currentUserDocProvider", [](Ref& ref) {
  const AsyncValue<MaybeAuthUser> login = ref.watch(authStateProvider);
  // The latest login it gave, also while the login stream retries after an error.
  if (const MaybeAuthUser* user = login.valueOrNull()) {
    if (!*user) return Stream<MaybeUserDoc>::value(std::nullopt);
    const UserDocumentReader reader = ref.watch(userDocumentReaderProvider);
    return reader((*user)->uid);
  }
  if (factState(login) == FactState::failed) return Stream<MaybeUserDoc>::error(login.error());
  return Stream<MaybeUserDoc>::never();
}};

}  // namespace quorvel
