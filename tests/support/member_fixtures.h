#pragma once

#include "features/auth/models/member_model.h"

#include <string>

namespace quorvel::testing {

// A member of the restaurant as the checks see it: the owner flag, the stored status and the
// member's own discount limit (switches all off).
inline MemberModel memberWith(bool owner, const std::string& status, double maxDiscountPercent = 0) {
  MemberModel member;
  member.uid = owner ? "uid_owner" : "uid_staff";
  member.email = owner ? "owner@example.com" : "staff@example.com";
  member.displayName = owner ? "Olivia" : "Sam";
  member.isOwner = owner;
  member.roleId = owner ? "owner" : "staff";
  member.role = owner ? "Owner" : "Staff";
  member.status = status;
  for (const char* key : {"menuWrite", "tablesWrite", "printersWrite", "closingTasksWrite", "settingsWrite"})
    member.permissions.set(key, false);
  member.maxDiscountPercent = maxDiscountPercent;
  return member;
}

inline MemberValue knownMember(bool owner, const std::string& status, double maxDiscountPercent = 0) {
  return MemberValue::data(memberWith(owner, status, maxDiscountPercent));
}

}  // namespace quorvel::testing
