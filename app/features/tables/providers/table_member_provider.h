#pragma once

// The signed-in member as the floor's checks take it: the live member record of the current
// restaurant. Tests override it with a fixed member.

#include "core/providers/provider.h"
#include "features/auth/models/member_model.h"
#include "features/auth/providers/member_providers.h"

namespace quorvel {

inline const Provider<MemberValue> tableMemberProvider{
    "tableMemberProvider", [](Ref& ref) { return ref.watch(currentMemberProvider); }};

}  // namespace quorvel
