#pragma once

// Who is at the till, as call-time functions and the e-mail confirmation every standing reads.
// The login stream and the user document stream are authStateProvider and
// currentUserDocProvider (core/data).

#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

using TextReader = std::function<std::optional<std::string>()>;

// The current login's uid at call time, or none; watches nothing that changes.
extern const Provider<TextReader> currentUidProvider;

// The name to record as the acting person at call time: the member record's display name,
// else the login's display name (both trimmed, when not empty), else the login's e-mail; none
// while signed out.
extern const Provider<TextReader> currentActorNameProvider;

// The login's e-mail-verified flag as the authentication client holds it now; false signed out.
extern const Provider<std::function<bool()>> emailVerifiedReaderProvider;

// The uid of the latest login the auth state gave (also while it reloads or has failed).
extern const Provider<std::optional<std::string>> signedInUidProvider;

// Whether the signed-in person's e-mail is confirmed, as read when the uid last changed, or set
// by markConfirmed after the standing screen's check. It doesn't follow the service by itself.
class SignedInEmailConfirmed : public Notifier<bool> {
 public:
  bool build(Ref& ref) override;
  void markConfirmed() { setState(true); }
};
extern const NotifierProvider<SignedInEmailConfirmed> signedInEmailConfirmedProvider;

}  // namespace quorvel
