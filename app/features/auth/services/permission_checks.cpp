/*
 * Guards an action by first requiring an active member and then testing one switch or ownership;
 * passing returns quietly, and a refusal is thrown.
 */
#include "features/auth/services/permission_checks.h"

#include "core/errors/exceptions.h"
#include "features/auth/models/permission_switches.h"
#include "features/auth/services/sales_permissions.h"

namespace quorvel {

void requireSwitch(const MemberValue& member, std::string_view switchKey) {
  // Looked up before the member check, because that check puts these words into its own refusal.
  const std::string action = switchAction(switchKey);
  const MemberModel active = requireActiveMember(member, action);
  if (!active.can(switchKey)) throw FriendlyMessageException(setupRefusal(switchKey));
}

void requireOwner(const MemberValue& member, std::string_view action) {
  const MemberModel active = requireActiveMember(member, action);
  if (!active.isOwner) throw FriendlyMessageException("Only the owner can " + std::string(action) + ".");
}

}  // namespace quorvel
