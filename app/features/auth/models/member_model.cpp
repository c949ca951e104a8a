/*
 * Reads member documents and answers what a member may do. memberFromDocument adds the document id
 * to the data and has fromMap check it; can and discountLimit then test in the same order: owner
 * first, then active, then the stored values.
 */
#include "features/auth/models/member_model.h"

#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/error_types.h"
#include "features/auth/models/record_readers.h"

#include <algorithm>

namespace quorvel {

MemberModel MemberModel::fromMap(const cloud::ValueMap& data, bool isOwner) {
  MemberModel member;
  member.isOwner = isOwner;
  const cloud::Value* status = data.find("status");
  const std::string* statusText = status ? status->textOrNull() : nullptr;
  if (!statusText || (*statusText != "active" && *statusText != "inactive" && *statusText != "unverified")) {
    // The message describes the stored value, so a status of the wrong type can be told from a
    // missing one, shown as "null".
    throw MissingFieldException("status",
                                "not a member status: " + (status ? status->describe() : std::string("null")));
  }
  member.status = *statusText;
  member.uid = requiredRecordText(data, "uid");
  member.email = requiredRecordText(data, "email");
  member.roleId = requiredRecordText(data, "roleId");
  member.role = requiredRecordText(data, "role");
  member.permissions = parsePermissionSwitches(data.find("permissions"));
  member.maxDiscountPercent = parseDiscountPercent(data.find("maxDiscountPercent"));
  member.displayName = requiredRecordText(data, "displayName");
  return member;
}

// An inactive or unverified member gets false even with the switch on. A switch that is missing or
// not a boolean counts as off.
bool MemberModel::can(std::string_view switchKey) const {
  if (isOwner) return true;
  if (!isActive()) return false;
  const cloud::Value* on = permissions.find(switchKey);
  return on && on->isBool() && on->asBool();
}

double MemberModel::discountLimit() const {
  if (isOwner) return 100;
  if (!isActive()) return 0;
  // A stored 150 gives 100 and -5 gives 0, so an active member never exceeds the owner's limit.
  return std::clamp(maxDiscountPercent, 0.0, 100.0);
}

MaybeMember memberFromDocument(const std::string& documentId, const std::optional<cloud::ValueMap>& data, bool exists,
                               bool isOwner) {
  // Nobody is a normal answer here, kept apart from a document that exists but can't be read,
  // which throws.
  if (!exists || !data) return std::nullopt;
  // fromMap requires "uid", so the id is put into the data before it is parsed.
  return cloud::parseDoc(
      documentId, [&] { return MaybeMember(MemberModel::fromMap(data->with("uid", documentId), isOwner)); }, "member");
}

}  // namespace quorvel
