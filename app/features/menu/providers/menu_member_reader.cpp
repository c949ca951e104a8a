/*
 * Supplies the notifiers with the live member reader, a function asked at write time, never a
 * stored member.
 */
#include "features/menu/providers/menu_member_reader.h"

#include "features/auth/providers/member_providers.h"

namespace quorvel {

const Provider<MenuMemberReader> menuMemberReaderProvider{"menuMemberReaderProvider",
                                                          [](Ref& ref) { return liveMemberReader(ref); }};

}  // namespace quorvel
