#pragma once

// An access role: a named set of the five switches and a discount limit. Members and invites
// carry copies of their role; permission checks read only those copies, never the role.

#include "core/data/firestore/value.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

struct RoleModel {
  std::string roleId;  // "manager", "staff" or a custom role's document id
  std::string name;
  cloud::ValueMap permissions;  // may lack keys
  double maxDiscountPercent = 0;

  // name (trimmed, required), permissions and maxDiscountPercent read by the member record's
  // strict readers; failures are MissingFieldException naming the field.
  static RoleModel fromMap(const cloud::ValueMap& data, const std::string& documentId);
  // name, permissions (fullPermissions), maxDiscountPercent and updatedAt (server time).
  cloud::ValueMap toMap() const;

  // Exactly the five switches in order, each true only where `permissions` holds true.
  cloud::ValueMap fullPermissions() const;
  int enabledCount() const;
  RoleModel copyWith(std::string newName, std::optional<double> newLimit = std::nullopt) const;

  bool operator==(const RoleModel&) const = default;
};

// Manager (four switches on, settings off, 50 %) then Staff (none, 5 %); never stored as such.
const std::vector<RoleModel>& builtinRoles();
const std::set<std::string>& builtinRoleIds();

// The refusal text for a proposed role name among the known roles (the one being edited, by id,
// skipped), or none.
std::optional<std::string> roleNameProblem(const std::string& proposed, const std::vector<RoleModel>& known,
                                           const std::optional<std::string>& editingRoleId);

// The built-in roles first (their names kept, a stored copy's switches and limit taken), then the
// stored custom roles in their order.
std::vector<RoleModel> mergeRoles(const std::vector<RoleModel>& stored);

}  // namespace quorvel
