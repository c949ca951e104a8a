#pragma once

#include "shared/widgets/container_item.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

class ProviderSubscription;
struct MemberModel;
template <class T>
class AsyncValue;

// A part of a screen that only members with one permission switch see. Its children show when
// the current member is known and may (`MemberModel::can`); otherwise, also while the member
// loads or can't be read, the gate is an empty box: hidden and of no size. The gate sets its own
// visibility, so a screen hides or shows the child itself, not the gate; the gate's size follows
// its shown children.
class PermissionGate : public quorvel::ContainerItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString permission READ permission WRITE setPermission NOTIFY permissionChanged)
  Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)

 public:
  explicit PermissionGate(QQuickItem* parent = nullptr);
  ~PermissionGate() override;

  QString permission() const { return permission_; }
  void setPermission(const QString& permission);
  bool allowed() const { return allowed_; }

  // Whether a member value lets a permission through.
  static bool allows(const AsyncValue<std::optional<MemberModel>>& member, const QString& permission);

 Q_SIGNALS:
  void permissionChanged();
  void allowedChanged();

 protected:
  void follow() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void decide();
  void fitChildren();

  QString permission_;
  bool allowed_ = false;
  ProviderContainer* followed_ = nullptr;
  std::unique_ptr<ProviderSubscription> subscription_;
};

}  // namespace quorvel
