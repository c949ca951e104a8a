#include "features/auth/presentation/permission_gate.h"

#include "core/providers/known.h"
#include "core/providers/provider_container.h"
#include "features/auth/providers/member_providers.h"

#include <QPointer>

namespace quorvel {

PermissionGate::PermissionGate(QQuickItem* parent) : ContainerItem(parent) {
  // Hidden until a member is known to be allowed.
  setVisible(false);
}

PermissionGate::~PermissionGate() {
  // Children still tell their size and visibility while the item base takes them down.
  for (QQuickItem* child : childItems()) disconnect(child, nullptr, this, nullptr);
}

void PermissionGate::setPermission(const QString& permission) {
  if (permission == permission_) return;
  permission_ = permission;
  Q_EMIT permissionChanged();
  decide();
}

bool PermissionGate::allows(const MemberValue& member, const QString& permission) {
  if (permission.isEmpty() || factState(member) != FactState::known) return false;
  const MaybeMember& value = member.value();
  return value && value->can(permission.toStdString());
}

void PermissionGate::follow() {
  ProviderContainer* now = container();
  if (now == followed_ && (subscription_ || !now)) return;
  subscription_.reset();
  followed_ = now;
  if (now) {
    QPointer<PermissionGate> self(this);
    // The listener may run while the container notifies others that dispose or re-read it: it only
    // re-reads through `decide`, which finds the container again.
    subscription_ = std::make_unique<ProviderSubscription>(now->listen(currentMemberProvider, [self](const MemberValue&) {
      if (self) self->decide();
    }));
  }
  decide();
}

void PermissionGate::decide() {
  ProviderContainer* now = subscription_ ? container() : nullptr;
  const bool allowed = now && allows(now->read(currentMemberProvider), permission_);
  if (allowed != allowed_) {
    allowed_ = allowed;
    Q_EMIT allowedChanged();
  }
  setVisible(allowed_);
  fitChildren();
}

void PermissionGate::itemChange(ItemChange change, const ItemChangeData& value) {
  ContainerItem::itemChange(change, value);
  if (change == ItemChildAddedChange && value.item) {
    // The gate is as big as its shown children: layouts and anchors place it like the child itself.
    connect(value.item, &QQuickItem::widthChanged, this, &PermissionGate::fitChildren);
    connect(value.item, &QQuickItem::heightChanged, this, &PermissionGate::fitChildren);
    connect(value.item, &QQuickItem::xChanged, this, &PermissionGate::fitChildren);
    connect(value.item, &QQuickItem::yChanged, this, &PermissionGate::fitChildren);
    connect(value.item, &QQuickItem::visibleChanged, this, &PermissionGate::fitChildren);
    fitChildren();
  } else if (change == ItemChildRemovedChange && value.item) {
    disconnect(value.item, nullptr, this, nullptr);
    fitChildren();
  }
}

void PermissionGate::fitChildren() {
  qreal width = 0;
  qreal height = 0;
  if (allowed_)
    for (QQuickItem* child : childItems()) {
      // A child the screen hides takes no room, as in a row or column.
      if (!child->isVisible()) continue;
      width = std::max(width, child->x() + child->width());
      height = std::max(height, child->y() + child->height());
    }
  setImplicitSize(width, height);
}

}  // namespace quorvel
