#pragma once

// The signed-in person's user document: what the restaurant's providers need of the accounts
// side. Who is signed in comes from authStateProvider.

#include "core/data/business/auth_user_model.h"
#include "core/data/firebase/auth_state_provider.h"
#include "core/providers/provider.h"
#include "core/providers/stream.h"
#include "core/providers/stream_provider.h"

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

using MaybeUserDoc = std::optional<AuthUserModel>;

// A uid to the live record of users/<uid>: the resilient stream "user doc" over its decisive
// snapshots; none when the server says the document does not exist; an unreadable document is
// reported ("user doc: unreadable document <uid>") and reaches readers as an error.
using UserDocumentReader = std::function<Stream<MaybeUserDoc>(const std::string& uid)>;
extern const Provider<UserDocumentReader> userDocumentReaderProvider;

// The signed-in person's record: none while signed out, else the reader's stream for the uid.
// Rebuilt whenever the login changes.
extern const StreamProvider<MaybeUserDoc> currentUserDocProvider;

}  // namespace quorvel
