#pragma once

// The legal screens' words, in one table: their QML reads them from this singleton, and the tests
// assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class LegalTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString termsAndPrivacy READ termsAndPrivacy CONSTANT)
  Q_PROPERTY(QString appSection READ appSection CONSTANT)
  Q_PROPERTY(QString tradingDetails READ tradingDetails CONSTANT)
  Q_PROPERTY(QString appName READ appName CONSTANT)

 public:
  explicit LegalTexts(QObject* parent = nullptr) : QObject(parent) {}

  static QString termsAndPrivacy();
  static QString appSection();
  static QString tradingDetails();
  static QString appName();
};

}  // namespace quorvel
