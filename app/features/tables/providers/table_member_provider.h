#pragma once

// The one seam through which the floor reads the signed-in member: the member's standing as the
// sales checks take it. The accounts feature overrides it with the live current member; until
// then it answers loading, so writes are refused with "Still loading. Try again.".

#include "core/providers/provider.h"
#include "features/orders/services/sales_member.h"

namespace quorvel {

inline const Provider<SalesMemberValue> tableMemberProvider{
    "tableMemberProvider", [](Ref&) { return SalesMemberValue::loading(); }};

}  // namespace quorvel
