#include "features/menu/providers/menu_member_reader.h"

namespace quorvel {

const Provider<MenuMemberReader> menuMemberReaderProvider{
    "menuMemberReaderProvider", [](Ref&) -> MenuMemberReader { return [] { return MenuMemberValue::loading(); }; }};

}  // namespace quorvel
