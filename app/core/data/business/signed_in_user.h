#pragma once

// Who is signed in on this device and their user document: what the restaurant's providers
// need of the accounts side.

#include "core/data/business/auth_user_model.h"
#include "core/data/firebase/auth_user.h"
#include "core/providers/provider.h"
#include "core/providers/stream.h"
#include "core/providers/stream_provider.h"

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

using MaybeAuthUser = std::optional<cloud::AuthUser>;
using MaybeUserDoc = std::optional<AuthUserModel>;

// The signed-in login or none: the resilient stream "auth state" over the sign-in changes of
// the device's cloud connection; loading until the authentication service has answered once.
extern const StreamProvider<MaybeAuthUser> authStateProvider;

// A uid to the live record of users/<uid>: the resilient stream "user doc" over its decisive
// snapshots; none when the server says the document does not exist; an unreadable document is
// reported ("user doc: unreadable document <uid>") and reaches readers as an error.
using UserDocumentReader = std::function<Stream<MaybeUserDoc>(const std::string& uid)>;
extern const Provider<UserDocumentReader> userDocumentReaderProvider;

// The signed-in person's record: none while signed out, else the reader's stream for the uid.
// Rebuilt whenever the login changes.
extern const StreamProvider<MaybeUserDoc> currentUserDocProvider;

}  // namespace quorvel
