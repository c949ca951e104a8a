/*
 * Keeps one yes-or-no answer in step with the permission name, the member value and the container,
 * and signals only when the answer flips.
 */
#include "features/auth/presentation/permission_check.h"

#include "core/providers/known.h"

#include <QPointer>

namespace quorvel {

void PermissionCheck::setPermission(const QString& permission) {
  if (permission == permission_) return;
  permission_ = permission;
  Q_EMIT permissionChanged();
  decide();
}

// An empty permission name allows no one, not even a known member.
bool PermissionCheck::allows(const MemberValue& member, const QString& permission) {
  if (permission.isEmpty() || factState(member) != FactState::known) return false;
  const MaybeMember& value = member.value();
  return value && value->can(permission.toStdString());
}

void PermissionCheck::decide() {
  const bool allowed = member_.known() && container() && allows(member_.value(), permission_);
  if (allowed == allowed_) return;
  allowed_ = allowed;
  Q_EMIT allowedChanged();
}

}  // namespace quorvel
