/*
 * Offers each text as a static function, so C++ can read it without an object, and repeats some of
 * them as properties for QML. Each property reads the static function of the same name, which
 * keeps one source for both sides. A text without a property can't be read from QML through this
 * type; it has to arrive by way of a view model, as the editing hint does through
 * TablesScreenModel::hint().
 */
#pragma once

// The words of the table service screens, in one table: the screens read them through their view
// models' `texts` (or properties built from them), and the tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// Every property is CONSTANT: QML bindings read it with no change signal to wait for, so a text
// must not vary during the object's life. To give QML another text, add a property here beside its
// function. QML can name the type but not create it, so instances come from C++.
class TableServiceTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the table service view models.")
  Q_PROPERTY(QString close READ close CONSTANT)
  Q_PROPERTY(QString theBill READ theBill CONSTANT)
  Q_PROPERTY(QString tableLoadFailed READ tableLoadFailed CONSTANT)
  Q_PROPERTY(QString ordersTitle READ ordersTitle CONSTANT)
  Q_PROPERTY(QString ordersLoadFailed READ ordersLoadFailed CONSTANT)
  Q_PROPERTY(QString noOrdersYet READ noOrdersYet CONSTANT)
  Q_PROPERTY(QString voidOrder READ voidOrder CONSTANT)
  Q_PROPERTY(QString completePayment READ completePayment CONSTANT)
  Q_PROPERTY(QString settingsLoadFailed READ settingsLoadFailed CONSTANT)
  Q_PROPERTY(QString discount READ discount CONSTANT)
  Q_PROPERTY(QString customPercent READ customPercent CONSTANT)
  Q_PROPERTY(QString takePayment READ takePayment CONSTANT)
  Q_PROPERTY(QString voidOrders READ voidOrders CONSTANT)
  Q_PROPERTY(QString floorLoadFailed READ floorLoadFailed CONSTANT)
  Q_PROPERTY(QString editLayout READ editLayout CONSTANT)
  Q_PROPERTY(QString addTable READ addTable CONSTANT)
  Q_PROPERTY(QString cancel READ cancel CONSTANT)
  Q_PROPERTY(QString done READ done CONSTANT)
  Q_PROPERTY(QString addRoom READ addRoom CONSTANT)
  Q_PROPERTY(QString noRoomsYet READ noRoomsYet CONSTANT)
  Q_PROPERTY(QString addRoomToPlace READ addRoomToPlace CONSTANT)
  Q_PROPERTY(QString notPlaced READ notPlaced CONSTANT)
  Q_PROPERTY(QString openBillHere READ openBillHere CONSTANT)
  Q_PROPERTY(QString widthLabel READ widthLabel CONSTANT)
  Q_PROPERTY(QString heightLabel READ heightLabel CONSTANT)
  Q_PROPERTY(QString rotate READ rotate CONSTANT)
  Q_PROPERTY(QString removeFromPlan READ removeFromPlan CONSTANT)
  Q_PROPERTY(QString tableName READ tableName CONSTANT)
  Q_PROPERTY(QString seats READ seats CONSTANT)
  Q_PROPERTY(QString shape READ shape CONSTANT)
  Q_PROPERTY(QString shapeRound READ shapeRound CONSTANT)
  Q_PROPERTY(QString shapeSquare READ shapeSquare CONSTANT)
  Q_PROPERTY(QString shapeLong READ shapeLong CONSTANT)
  Q_PROPERTY(QString room READ room CONSTANT)

 public:
  // Holds nothing of its own; an instance exists just so that QML has an object to read the
  // properties from.
  explicit TableServiceTexts(QObject* parent = nullptr) : QObject(parent) {}

  static QString close();
  static QString theBill();
  static QString tableLoadFailed();
  static QString ordersTitle();
  static QString ordersLoadFailed();
  static QString noOrdersYet();
  static QString voidOrder();
  // From here to closeTableFailed() the texts have no property, so they are for C++ callers.
  static QString tableTitle();
  static QString memberNotActive();
  static QString stillLoading();
  static QString voidOrderFailed();
  static QString ordersLoadFailedTryAgain();
  static QString statusChangeFailed();
  static QString tableAlreadyClosed();
  static QString paymentFailed();
  static QString billNotPrinted();
  static QString nothingToCharge();
  static QString closeTable();
  static QString closeTableFailed();
  static QString completePayment();
  static QString settingsLoadFailed();
  static QString discount();
  static QString customPercent();
  static QString takePayment();
  static QString unpaidOrdersTitle();
  static QString voidOrders();
  static QString voidOrdersExample();
  static QString memberNotActiveAskOwner();
  static QString ordersVoidedTicketPrinted();
  static QString ordersVoided();
  static QString voidOrdersFailed();
  // Has no property here, since TableLiveStatusModel exposes it under its own name, noBillText.
  static QString noBillYet();
  static QString floorLoadFailed();
  static QString editLayout();
  static QString addTable();
  static QString cancel();
  static QString done();
  static QString addRoom();
  static QString noRoomsYet();
  static QString addRoomToPlace();
  static QString notPlaced();
  static QString openBillHere();
  // This and tablesOverlap() depend on the state of the page, so TablesScreenModel hands them out,
  // or an empty string in their place.
  static QString editHint();
  static QString tablesOverlap();
  static QString widthLabel();
  static QString heightLabel();
  // From here to chooseRoom() there are no properties either: these are problems, questions,
  // results and prompts that C++ picks and passes on.
  static QString positionUnreadable();
  static QString overlapsAnother();
  static QString roomNotFound();
  static QString editLayoutClosed();
  static QString discardTitle();
  static QString discardMessage();
  static QString discardChanges();
  static QString layoutSaveFailed();
  static QString layoutSaved();
  static QString roomGone();
  static QString deleteRoomTitle();
  static QString deleteRoom();
  static QString deleteTableTitle();
  static QString deleteTable();
  static QString tableCheckFailed();
  static QString enterRoomName();
  static QString roomName();
  static QString saveRoom();
  static QString editRoom();
  static QString newTableTitle();
  static QString chooseShapeToPlace();
  static QString chooseSeats();
  static QString chooseShape();
  static QString chooseRoom();
  // From here to room() each text has a property again, so QML can bind to it directly.
  static QString rotate();
  static QString removeFromPlan();
  static QString tableName();
  static QString seats();
  static QString shape();
  static QString shapeRound();
  static QString shapeSquare();
  static QString shapeLong();
  static QString room();

  // Texts around a value.
  static QString paymentTitle(const QString& tableName);  // "Payment · One"
  // Takes the time as finished text, which leaves the clock format to the caller.
  static QString orderHeader(bool voided, const QString& time);  // "Voided · 3:05 PM", "Submitted at 3:05 PM"
  static QString orderNote(const QString& note);  // "Note: ..."
  // The name goes in without quotation marks, as the function adds them.
  static QString removedFromPlan(const QString& name);  // "\"Patio\" will be removed from the floor plan."
};

}  // namespace quorvel
