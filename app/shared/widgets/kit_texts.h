#pragma once

// The widget kit's own words (its default button labels and fixed captions), in one table: the
// kit's QML reads them from this singleton, and the tests assert them.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class KitTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString cancel READ cancel CONSTANT)
  Q_PROPERTY(QString ok READ ok CONSTANT)
  Q_PROPERTY(QString close READ close CONSTANT)
  Q_PROPERTY(QString done READ done CONSTANT)
  Q_PROPERTY(QString save READ save CONSTANT)
  Q_PROPERTY(QString am READ am CONSTANT)
  Q_PROPERTY(QString pm READ pm CONSTANT)
  Q_PROPERTY(QString stillLoading READ stillLoading CONSTANT)
  Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
  Q_PROPERTY(QString notNow READ notNow CONSTANT)
  Q_PROPERTY(QString choose READ choose CONSTANT)
  Q_PROPERTY(QString reason READ reason CONSTANT)
  Q_PROPERTY(QString cantStart READ cantStart CONSTANT)
  Q_PROPERTY(QString brandInitial READ brandInitial CONSTANT)
  Q_PROPERTY(QString leaveTrainingMode READ leaveTrainingMode CONSTANT)
  Q_PROPERTY(QString leaveTrainingMessage READ leaveTrainingMessage CONSTANT)
  Q_PROPERTY(QString changeToGive READ changeToGive CONSTANT)

 public:
  explicit KitTexts(QObject* parent = nullptr) : QObject(parent) {}

  static QString cancel();
  static QString ok();
  static QString close();
  static QString done();
  static QString save();
  static QString am();
  static QString pm();
  static QString stillLoading();
  static QString tryAgain();
  static QString notNow();
  static QString choose();
  static QString reason();
  static QString cantStart();
  static QString brandInitial();
  static QString leaveTrainingMode();
  static QString leaveTrainingMessage();
  static QString changeToGive();
  // "Bags (£0.10 each)"
  Q_INVOKABLE static QString bagsEach(const QString& feeText);
  // "Need help? Email <address>" as markup, the address a mail link in `linkColour`.
  Q_INVOKABLE static QString supportLine(const QColor& linkColour);
};

}  // namespace quorvel
