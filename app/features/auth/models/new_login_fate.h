#pragma once

// What becomes of a login made for a registration or a joining whose later steps failed.

#include "core/errors/exceptions.h"

#include <exception>

namespace quorvel {

enum class NewLoginFate {
  remove,         // nothing reached the server: delete the new login
  serverDecides,  // the account records are on the server: the server cleans up
  keepAndTell,    // the records may have landed: keep the login, tell the person to sign in later
};

// serverDecides once the records were confirmed; else keepAndTell for a save whose outcome is
// unconfirmed; else remove.
NewLoginFate newLoginFate(const std::exception_ptr& error, bool recordsConfirmed);

// A set-up refusal shown to the person unchanged.
class RegistrationSetupException : public FriendlyMessageException {
 public:
  using FriendlyMessageException::FriendlyMessageException;
};

}  // namespace quorvel
