#pragma once

// The window's own words (its title, the start-up and signing-out lines, the unknown page), in one
// table: the root views read them from this singleton, and the tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class RootTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString appName READ appName CONSTANT)
  Q_PROPERTY(QString starting READ starting CONSTANT)
  Q_PROPERTY(QString pageNotFound READ pageNotFound CONSTANT)
  Q_PROPERTY(QString pageDoesNotExist READ pageDoesNotExist CONSTANT)
  Q_PROPERTY(QString signingOut READ signingOut CONSTANT)

 public:
  explicit RootTexts(QObject* parent = nullptr) : QObject(parent) {}

  static QString appName();
  static QString starting();
  static QString pageNotFound();
  static QString pageDoesNotExist();
  static QString signingOut();
};

}  // namespace quorvel
