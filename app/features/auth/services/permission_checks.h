#pragma once

// The checks before every guarded cloud write. They read the member's own copy of the
// switches, never the role. Refusals are FriendlyMessageExceptions shown to staff unchanged.

#include "features/auth/models/member_model.h"

#include <string>
#include <string_view>

namespace quorvel {

// First the active-member check with the switch's action words ("Still loading. Try again.",
// the value's own error, or "Can't <action words>: your account is not active ..."), then the
// switch itself (setupRefusal). An unknown key is an ArgumentError.
void requireSwitch(const MemberValue& member, std::string_view switchKey);

// The active-member check with `action`, then "Only the owner can <action>." for anyone else.
void requireOwner(const MemberValue& member, std::string_view action);

}  // namespace quorvel
