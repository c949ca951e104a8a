#pragma once

#include "features/menu/presentation/menu_edit_gate.h"
#include "features/menu/presentation/menu_master_detail.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The menu kit's rules as QML calls them.
class MenuKit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString trainingText READ trainingText CONSTANT)

 public:
  explicit MenuKit(QObject* parent = nullptr) : QObject(parent) {}

  static QString trainingText() { return kMenuLockedInTrainingText; }
  // 0 beside, 1 above, 2 page.
  Q_INVOKABLE int listPlace(double width) const { return int(menuListPlaceFor(width)); }
};

}  // namespace quorvel
