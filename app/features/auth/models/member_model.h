#pragma once

// A person in the current restaurant: the app's reading of businesses/<id>/members/<uid>. The
// only place the app decides what a member may do: the owner everything, an active member what
// its switches allow, anyone else nothing.

#include "core/data/firestore/value.h"
#include "core/providers/async_value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct MemberModel {
  std::string uid;
  std::string email;
  std::string displayName;
  bool isOwner = false;  // not stored: the signed-in uid is the restaurant's id
  std::string roleId;
  std::string role;    // the role's name
  std::string status;  // "active", "inactive" or "unverified"
  cloud::ValueMap permissions;  // exactly the five switches, in switch order
  double maxDiscountPercent = 0;

  // Checks in this order: status, uid, email, roleId, role, permissions, maxDiscountPercent,
  // displayName; the first failure is thrown (MissingFieldException). Texts are trimmed.
  static MemberModel fromMap(const cloud::ValueMap& data, bool isOwner);

  bool can(std::string_view switchKey) const;
  bool canWork() const { return isOwner || isActive(); }
  bool isActive() const { return status == "active"; }
  // Percent: 100 for the owner, the own limit for an active member, else 0.
  double discountLimit() const;

  bool operator==(const MemberModel&) const = default;
};

using MaybeMember = std::optional<MemberModel>;
// The current member as checks receive it: loading, failed, or known (possibly nobody).
using MemberValue = AsyncValue<MaybeMember>;
// Gives the current member's async value at call time.
using MemberReader = std::function<MemberValue()>;

// None for a missing document or one without data; else the data with "uid" set to the id, read
// by fromMap (an unreadable record is reported as "member: unreadable document <id>" and thrown).
MaybeMember memberFromDocument(const std::string& documentId, const std::optional<cloud::ValueMap>& data, bool exists,
                               bool isOwner);

}  // namespace quorvel
