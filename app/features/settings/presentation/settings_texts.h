#pragma once

// The settings screens' words, in one table: the screens read them through their view models'
// `texts` (dialogs opened from C++ are given theirs), and the tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class SettingsTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the settings view models.")
  Q_PROPERTY(QString businessTaxTitle READ businessTaxTitle CONSTANT)
  Q_PROPERTY(QString businessTaxMessage READ businessTaxMessage CONSTANT)
  Q_PROPERTY(QString saveSettings READ saveSettings CONSTANT)
  Q_PROPERTY(QString country READ country CONSTANT)
  Q_PROPERTY(QString currency READ currency CONSTANT)
  Q_PROPERTY(QString taxRate READ taxRate CONSTANT)
  Q_PROPERTY(QString percentSign READ percentSign CONSTANT)
  Q_PROPERTY(QString bagFee READ bagFee CONSTANT)
  Q_PROPERTY(QString bagFeeEmptyHint READ bagFeeEmptyHint CONSTANT)
  Q_PROPERTY(QString bagFeeHint READ bagFeeHint CONSTANT)
  Q_PROPERTY(QString openingTimes READ openingTimes CONSTANT)
  Q_PROPERTY(QString dayColumn READ dayColumn CONSTANT)
  Q_PROPERTY(QString opensColumn READ opensColumn CONSTANT)
  Q_PROPERTY(QString closesColumn READ closesColumn CONSTANT)
  Q_PROPERTY(QString openColumn READ openColumn CONSTANT)
  Q_PROPERTY(QString closed READ closed CONSTANT)
  Q_PROPERTY(QString edit READ edit CONSTANT)
  Q_PROPERTY(QString cancel READ cancel CONSTANT)
  Q_PROPERTY(QString save READ save CONSTANT)
  Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
  Q_PROPERTY(QString inviteEmployee READ inviteEmployee CONSTANT)
  Q_PROPERTY(QString inviteMessage READ inviteMessage CONSTANT)
  Q_PROPERTY(QString generateInvite READ generateInvite CONSTANT)
  Q_PROPERTY(QString fullName READ fullName CONSTANT)
  Q_PROPERTY(QString emailAddress READ emailAddress CONSTANT)
  Q_PROPERTY(QString role READ role CONSTANT)
  Q_PROPERTY(QString changeRole READ changeRole CONSTANT)
  Q_PROPERTY(QString changeRoleMessage READ changeRoleMessage CONSTANT)
  Q_PROPERTY(QString copy READ copy CONSTANT)
  Q_PROPERTY(QString done READ done CONSTANT)
  Q_PROPERTY(QString choose READ choose CONSTANT)
  Q_PROPERTY(QString noPrintersInstalled READ noPrintersInstalled CONSTANT)
  Q_PROPERTY(QString printerSetup READ printerSetup CONSTANT)
  Q_PROPERTY(QString close READ close CONSTANT)

 public:
  explicit SettingsTexts(QObject* parent = nullptr) : QObject(parent) {}

  static QString businessTaxTitle();
  static QString businessTaxMessage();
  static QString saveSettings();
  static QString country();
  static QString currency();
  static QString taxRate();
  static QString percentSign();
  static QString bagFee();
  static QString bagFeeEmptyHint();
  static QString bagFeeHint();
  static QString openingTimes();
  static QString dayColumn();
  static QString opensColumn();
  static QString closesColumn();
  static QString openColumn();
  static QString closed();
  static QString edit();
  static QString cancel();
  static QString save();
  static QString tryAgain();
  static QString inviteEmployee();
  static QString inviteMessage();
  static QString generateInvite();
  static QString fullName();
  static QString emailAddress();
  static QString role();
  static QString changeRole();
  static QString changeRoleMessage();
  static QString copy();
  static QString done();
  static QString choose();
  static QString noPrintersInstalled();
  static QString printerSetup();
  static QString close();
};

}  // namespace quorvel
