/*
 * Decides ownership by comparing ids, refusing empty ones, which would otherwise match.
 */
#include "core/data/business/owner_rule.h"

namespace quorvel {

bool isOwnerUid(const std::optional<std::string>& uid, std::string_view businessId) {
  return uid && !uid->empty() && !businessId.empty() && *uid == businessId;
}

}  // namespace quorvel
