#pragma once

// The one seam to the accounts feature: the menu's notifiers hold a function that gives the
// current member's async value at call time. Until the accounts feature's liveMemberReader
// lands, menuMemberReaderProvider makes it (the member reads as still loading, so a guarded menu
// write would refuse with "Still loading. Try again."); tests override it with a fake. Replace
// the provider's body with liveMemberReader when it lands.

#include "core/providers/provider.h"
#include "features/orders/services/sales_member.h"

#include <functional>

namespace quorvel {

using MenuMemberValue = SalesMemberValue;
using MenuMemberReader = std::function<MenuMemberValue()>;

extern const Provider<MenuMemberReader> menuMemberReaderProvider;

}  // namespace quorvel
