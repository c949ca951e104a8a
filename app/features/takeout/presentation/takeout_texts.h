/*
 * Exposes fixed wording to QML as properties of an object, with static getters behind them so that
 * C++ can read the same words without an instance. Each property is served by the getter of the
 * same name, so a new text needs a property, a declaration and a definition. The properties are
 * CONSTANT and have no notify signal, so a binding would not follow a text that changed at run
 * time.
 */
#pragma once

// The takeout screens' words, in one table: the screens read them through their view models' `texts`, and the tests
// assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// QML can name this type and read its properties but cannot create one, so the instance has to
// come from C++.
class TakeoutTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the takeout view models.")
  Q_PROPERTY(QString close READ close CONSTANT)
  Q_PROPERTY(QString cancel READ cancel CONSTANT)
  Q_PROPERTY(QString confirm READ confirm CONSTANT)
  Q_PROPERTY(QString settingsLoadFailed READ settingsLoadFailed CONSTANT)
  Q_PROPERTY(QString pickup READ pickup CONSTANT)
  Q_PROPERTY(QString delivery READ delivery CONSTANT)
  Q_PROPERTY(QString customerName READ customerName CONSTANT)
  Q_PROPERTY(QString searchAddress READ searchAddress CONSTANT)
  Q_PROPERTY(QString mapAttribution READ mapAttribution CONSTANT)
  Q_PROPERTY(QString enterAddressManually READ enterAddressManually CONSTANT)
  Q_PROPERTY(QString addressLine READ addressLine CONSTANT)
  Q_PROPERTY(QString unitOptional READ unitOptional CONSTANT)
  Q_PROPERTY(QString city READ city CONSTANT)
  Q_PROPERTY(QString postalCode READ postalCode CONSTANT)
  Q_PROPERTY(QString country READ country CONSTANT)
  Q_PROPERTY(QString deliveryFee READ deliveryFee CONSTANT)
  Q_PROPERTY(QString deliveryFeeSavedHint READ deliveryFeeSavedHint CONSTANT)
  Q_PROPERTY(QString discount READ discount CONSTANT)
  Q_PROPERTY(QString customPercent READ customPercent CONSTANT)

 public:
  // A parent, if given, owns the object and deletes it.
  explicit TakeoutTexts(QObject* parent = nullptr) : QObject(parent) {}

  static QString close();
  static QString cancel();
  static QString confirm();
  static QString settingsLoadFailed();
  static QString pickup();
  static QString delivery();
  static QString customerName();
  static QString searchAddress();
  static QString mapAttribution();
  static QString enterAddressManually();
  static QString addressLine();
  static QString unitOptional();
  static QString city();
  static QString postalCode();
  static QString country();
  static QString deliveryFee();
  static QString deliveryFeeSavedHint();
  static QString discount();
  static QString customPercent();
};

}  // namespace quorvel
