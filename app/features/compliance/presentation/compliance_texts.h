#pragma once

// The end-of-day screens' words, in one table: the screens read them through their view models'
// `texts`, and the tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class ComplianceTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the end-of-day view models.")
  Q_PROPERTY(QString takings READ takings CONSTANT)
  Q_PROPERTY(QString total READ total CONSTANT)
  Q_PROPERTY(QString voids READ voids CONSTANT)
  Q_PROPERTY(QString refunds READ refunds CONSTANT)
  Q_PROPERTY(QString discountsGiven READ discountsGiven CONSTANT)
  Q_PROPERTY(QString done READ done CONSTANT)
  Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
  Q_PROPERTY(QString recordsOpenFailed READ recordsOpenFailed CONSTANT)
  Q_PROPERTY(QString acceptNotice READ acceptNotice CONSTANT)

 public:
  explicit ComplianceTexts(QObject* parent = nullptr) : QObject(parent) {}

  static QString takings();
  static QString total();
  static QString voids();
  static QString refunds();
  static QString discountsGiven();
  static QString done();
  static QString tryAgain();
  static QString recordsOpenFailed();
  static QString acceptNotice();
};

}  // namespace quorvel
