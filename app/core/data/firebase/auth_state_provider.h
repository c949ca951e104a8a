#pragma once

// Who is signed in on this device, as the providers read it: the authentication client's
// sign-in and sign-out changes through the resilient stream "auth state" (errors forwarded),
// loading until the client has answered once; and the pair the connection status depends on.

#include "core/data/firebase/auth_user.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firestore/connection_status_stream.h"
#include "core/providers/providers.h"

#include <memory>
#include <optional>

namespace quorvel {

// The current user (or none) on listen, then every sign-in and sign-out; single-subscription.
Stream<std::optional<cloud::AuthUser>> authStateChanges(std::shared_ptr<cloud::CloudAuth> auth);

Stream<std::optional<cloud::AuthUser>> watchAuthState(Ref ref);
inline const StreamProvider<std::optional<cloud::AuthUser>> authStateProvider{"authStateProvider", &watchAuthState};

// Whether the sign-in state is known yet and who is signed in; watchers hear only a change of
// this pair, not of the rest of the user record.
SignInFact readSignInFact(Ref& ref);
inline const Provider<SignInFact> signInFactProvider{"signInFactProvider", &readSignInFact};

}  // namespace quorvel
