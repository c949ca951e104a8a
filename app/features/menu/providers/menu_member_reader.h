#pragma once

// The one seam to the accounts feature: the menu's notifiers hold a function that gives the
// current member's async value at call time (liveMemberReader), so a change of the member record
// never rebuilds them; tests override it with a fake.

#include "core/providers/provider.h"
#include "features/auth/models/member_model.h"

#include <functional>

namespace quorvel {

using MenuMemberValue = MemberValue;
using MenuMemberReader = MemberReader;

extern const Provider<MenuMemberReader> menuMemberReaderProvider;

}  // namespace quorvel
