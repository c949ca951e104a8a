#pragma once

#include "features/auth/providers/member_providers.h"
#include "shared/widgets/watched.h"

#include <QString>

namespace quorvel {

// Whether the current member may use one permission switch, kept current from the container the
// check follows: only a member known and allowed (`MemberModel::can`) is; while the member loads,
// can't be read, or there is no container, no one is.
class PermissionCheck : public quorvel::ScreenModel {
  Q_OBJECT
  Q_PROPERTY(QString permission READ permission WRITE setPermission NOTIFY permissionChanged)
  Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)

 public:
  explicit PermissionCheck(QObject* parent = nullptr) : ScreenModel(parent) {}

  QString permission() const { return permission_; }
  void setPermission(const QString& permission);
  bool allowed() const { return allowed_; }

  // Whether a member value lets a permission through.
  static bool allows(const MemberValue& member, const QString& permission);

 Q_SIGNALS:
  void permissionChanged();
  void allowedChanged();

 private:
  void decide();

  QString permission_;
  bool allowed_ = false;
  WatchedOf<decltype(currentMemberProvider)> member_{*this, currentMemberProvider, [this] { decide(); }};
  // A container gone (or none yet) allows no one.
  ContainerBound decideWithout_{*this, {}, [this] { decide(); }};
};

}  // namespace quorvel
