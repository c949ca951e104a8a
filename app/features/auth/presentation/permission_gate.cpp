#include "features/auth/presentation/permission_gate.h"

#include "features/auth/presentation/permission_check.h"

namespace quorvel {

PermissionGate::PermissionGate(QQuickItem* parent) : QQuickItem(parent), check_(new PermissionCheck(this)) {
  // Hidden until a member is known to be allowed.
  setVisible(false);
  connect(check_, &PermissionCheck::permissionChanged, this, &PermissionGate::permissionChanged);
  connect(check_, &PermissionCheck::allowedChanged, this, [this] {
    setVisible(check_->allowed());
    fitChildren();
    Q_EMIT allowedChanged();
  });
}

PermissionGate::~PermissionGate() {
  // Children still tell their size and visibility while the item base takes them down.
  for (QQuickItem* child : childItems()) disconnect(child, nullptr, this, nullptr);
  disconnect(check_, nullptr, this, nullptr);
}

QString PermissionGate::permission() const { return check_->permission(); }
void PermissionGate::setPermission(const QString& permission) { check_->setPermission(permission); }
bool PermissionGate::allowed() const { return check_->allowed(); }
void PermissionGate::useContainer(ProviderContainer* container) { check_->useContainer(container); }

void PermissionGate::componentComplete() {
  QQuickItem::componentComplete();
  // The check's view is the gate: it reads the container of the window the gate is shown in.
  check_->setView(this);
  check_->componentComplete();
}

void PermissionGate::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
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
  if (check_->allowed())
    for (QQuickItem* child : childItems()) {
      // A child the screen hides takes no room, as in a row or column.
      if (!child->isVisible()) continue;
      width = std::max(width, child->x() + child->width());
      height = std::max(height, child->y() + child->height());
    }
  setImplicitSize(width, height);
}

}  // namespace quorvel
