/*
 * Reads and writes access roles, supplies the built-in ones and merges them with the stored ones.
 * Reading is strict and throws on a bad field, while fullPermissions is lenient and counts
 * whatever isn't a stored true as off; writing and counting go through it. The built-in ids decide
 * whether a stored role overrides a built-in one or is a custom role.
 */
#include "features/auth/models/role_model.h"

#include "core/format/text_limits.h"
#include "features/auth/models/permission_switches.h"
#include "features/auth/models/record_readers.h"

#include <QString>

#include <map>

namespace quorvel {
namespace {

// The form in which role names are compared: " Staff " and "staff" count as the same name.
std::string trimmedLower(const std::string& text) {
  return QString::fromStdString(text).trimmed().toLower().toStdString();
}

RoleModel builtin(const char* id, const char* name, bool switches, double limit) {
  cloud::ValueMap permissions;
  for (const PermissionSwitch& entry : setupSwitches)
    permissions.set(std::string(entry.key), switches && entry.key != "settingsWrite");
  return RoleModel{id, name, permissions, limit};
}

}  // namespace

RoleModel RoleModel::fromMap(const cloud::ValueMap& data, const std::string& documentId) {
  RoleModel role;
  role.roleId = documentId;
  role.name = requiredRecordText(data, "name");
  role.permissions = parsePermissionSwitches(data.find("permissions"));
  role.maxDiscountPercent = parseDiscountPercent(data.find("maxDiscountPercent"));
  return role;
}

cloud::ValueMap RoleModel::toMap() const {
  return cloud::ValueMap{{"name", QString::fromStdString(name).trimmed().toStdString()},
                         {"permissions", fullPermissions()},
                         {"maxDiscountPercent", maxDiscountPercent},
                         {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

cloud::ValueMap RoleModel::fullPermissions() const {
  cloud::ValueMap full;
  for (const PermissionSwitch& entry : setupSwitches) {
    const cloud::Value* on = permissions.find(entry.key);
    // A missing key gives a null pointer and so false; isBool() comes before asBool() so that a
    // value of another type also ends as false.
    full.set(std::string(entry.key), on && on->isBool() && on->asBool());
  }
  return full;
}

int RoleModel::enabledCount() const {
  int count = 0;
  // No type test is needed here, because fullPermissions puts only booleans into its map.
  for (const cloud::MapEntry& entry : fullPermissions())
    if (entry.value.asBool()) ++count;
  return count;
}

RoleModel RoleModel::copyWith(std::string newName, std::optional<double> newLimit) const {
  // An omitted limit keeps the present one, while a given 0 is a real limit and replaces it.
  return RoleModel{roleId, std::move(newName), permissions, newLimit.value_or(maxDiscountPercent)};
}

const std::vector<RoleModel>& builtinRoles() {
  // Built on first use and then shared; mergeRoles lists the built-in roles in this order.
  static const std::vector<RoleModel> roles{builtin("manager", "Manager", true, 50), builtin("staff", "Staff", false, 5)};
  return roles;
}

const std::set<std::string>& builtinRoleIds() {
  static const std::set<std::string> ids = [] {
    std::set<std::string> made;
    for (const RoleModel& role : builtinRoles()) made.insert(role.roleId);
    return made;
  }();
  return ids;
}

std::optional<std::string> roleNameProblem(const std::string& proposed, const std::vector<RoleModel>& known,
                                           const std::optional<std::string>& editingRoleId) {
  const std::string wanted = trimmedLower(proposed);
  if (wanted.empty()) return "Give the role a name.";
  if (wanted == "owner") return "\"Owner\" is reserved. Choose another name.";
  if (const auto tooLong = textTooLong(proposed, textLimits::roleName)) return tooLong->toStdString();
  for (const RoleModel& role : known) {
    // Without this skip, saving a role under its own unchanged name would be refused as a
    // duplicate.
    if (editingRoleId && role.roleId == *editingRoleId) continue;
    if (trimmedLower(role.name) == wanted) return "There is already a role called \"" + role.name + "\".";
  }
  return std::nullopt;
}

std::vector<RoleModel> mergeRoles(const std::vector<RoleModel>& stored) {
  // Points into `stored` instead of copying. If two stored roles share an id, emplace keeps the
  // first, so that one supplies the override.
  std::map<std::string, const RoleModel*> byId;
  for (const RoleModel& role : stored) byId.emplace(role.roleId, &role);
  std::vector<RoleModel> merged;
  for (const RoleModel& role : builtinRoles()) {
    const auto found = byId.find(role.roleId);
    if (found == byId.end()) {
      merged.push_back(role);
    } else {
      // A stored "manager" with a limit of 30 gives a role named "Manager" with 30 instead of 50,
      // whatever name was stored.
      merged.push_back(RoleModel{role.roleId, role.name, found->second->permissions, found->second->maxDiscountPercent});
    }
  }
  for (const RoleModel& role : stored)
    if (!builtinRoleIds().count(role.roleId)) merged.push_back(role);
  return merged;
}

}  // namespace quorvel
