/*
 * Exposes fixed wording to QML as constant properties, each read through a static function of the
 * same name. The page reaches the one instance its model owns, while C++ code can call the
 * functions with no instance at all.
 */
#pragma once

// The dashboard's words, in one table: the screen reads them through its model's `texts`, and the
// tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// QML may name this type but not create it. The properties are CONSTANT and have no change signal,
// so a binding reads a text once and would not notice if it changed while the page is open.
class DashboardTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the dashboard's model.")
  Q_PROPERTY(QString loadFailedTitle READ loadFailedTitle CONSTANT)
  Q_PROPERTY(QString tryAgainHint READ tryAgainHint CONSTANT)
  Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
  Q_PROPERTY(QString todaysSales READ todaysSales CONSTANT)
  Q_PROPERTY(QString paidBillsAndTakeout READ paidBillsAndTakeout CONSTANT)
  Q_PROPERTY(QString ordersTitle READ ordersTitle CONSTANT)
  Q_PROPERTY(QString confirmedToday READ confirmedToday CONSTANT)
  Q_PROPERTY(QString openTables READ openTables CONSTANT)
  Q_PROPERTY(QString tablesInUse READ tablesInUse CONSTANT)
  Q_PROPERTY(QString kitchenQueue READ kitchenQueue CONSTANT)
  Q_PROPERTY(QString ordersNotPaidYet READ ordersNotPaidYet CONSTANT)
  Q_PROPERTY(QString recentOrders READ recentOrders CONSTANT)
  Q_PROPERTY(QString noConfirmedOrders READ noConfirmedOrders CONSTANT)
  Q_PROPERTY(QString activeTables READ activeTables CONSTANT)
  Q_PROPERTY(QString noActiveTables READ noActiveTables CONSTANT)

 public:
  // The model passes itself as parent, so Qt deletes this object along with it.
  explicit DashboardTexts(QObject* parent = nullptr) : QObject(parent) {}

  // Static, so that `DashboardModel` can use the title and the hint without going through
  // `texts_`.
  static QString loadFailedTitle();
  static QString tryAgainHint();
  static QString tryAgain();
  static QString todaysSales();
  static QString paidBillsAndTakeout();
  static QString ordersTitle();
  static QString confirmedToday();
  static QString openTables();
  static QString tablesInUse();
  static QString kitchenQueue();
  static QString ordersNotPaidYet();
  static QString recentOrders();
  static QString noConfirmedOrders();
  static QString activeTables();
  static QString noActiveTables();
};

}  // namespace quorvel
