#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class PermissionCheck;
class ProviderContainer;

// A part of a screen that only members with one permission switch see. Its children show when
// the current member may (`PermissionCheck`); otherwise, also while the member loads or can't be
// read, the gate is an empty box: hidden and of no size. The gate sets its own visibility, so a
// screen hides or shows the child itself, not the gate; the gate's size follows its shown children.
class PermissionGate : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString permission READ permission WRITE setPermission NOTIFY permissionChanged)
  Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)

 public:
  explicit PermissionGate(QQuickItem* parent = nullptr);
  ~PermissionGate() override;

  QString permission() const;
  void setPermission(const QString& permission);
  bool allowed() const;

  // Tests give the container; in a window the gate finds it through the provider scope.
  void useContainer(ProviderContainer* container);

 Q_SIGNALS:
  void permissionChanged();
  void allowedChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void fitChildren();

  PermissionCheck* check_;
};

}  // namespace quorvel
