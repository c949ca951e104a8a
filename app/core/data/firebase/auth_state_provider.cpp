/*
 * Turns the authentication client's listener callbacks into a stream and derives the sign-in state
 * from it. Each listen registers its own client listener, and cancelling removes it.
 */
#include "core/data/firebase/auth_state_provider.h"

#include "core/data/firestore/per_listen_stream.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/providers/known.h"

namespace quorvel {

Stream<std::optional<cloud::AuthUser>> authStateChanges(std::shared_ptr<cloud::CloudAuth> auth) {
  using User = std::optional<cloud::AuthUser>;
  return perListenStream<User>([auth](StreamHandlers<User> handlers) {
    // Shared and still empty here, because the cancel callback must exist before the client hands
    // out the registration.
    auto registration = std::make_shared<cloud::ListenerRegistration>();
    StreamController<User>::Callbacks callbacks;
    callbacks.onCancel = [registration] { registration->remove(); };
    auto output = std::make_shared<StreamController<User>>(std::move(callbacks));
    // Subscribed before the client's listener is added, so a user reported during registration
    // already has a receiver.
    auto subscription = output->stream().listen(std::move(handlers));
    // The client's listener holds the output until the stream is cancelled, which removes it.
    *registration = auth->authStateChanges([output](const User& user) {
      if (!output->isClosed()) output->add(user);
    });
    return subscription;
  });
}

Stream<std::optional<cloud::AuthUser>> watchAuthState(Ref ref) {
  auto auth = ref.watch(cloudAuthProvider);
  // Passes a factory, not a stream, because each stream from authStateChanges can be listened to
  // only once.
  return resilientStream<std::optional<cloud::AuthUser>>([auth] { return authStateChanges(auth); }, "auth state");
}

SignInFact readSignInFact(Ref& ref) {
  const auto state = ref.watch(authStateProvider);
  SignInFact fact;
  fact.known = !knownFact(state).isStillLoading();
  // Two tests: the pointer is null while there is no value, and the optional is empty when nobody
  // is signed in. Both leave uid at its default.
  if (const auto* user = state.valueOrNull(); user && *user) fact.uid = (*user)->uid;
  return fact;
}

}  // namespace quorvel
