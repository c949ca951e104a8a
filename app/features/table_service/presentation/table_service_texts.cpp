/*
 * Builds the English wording of the table service screens from static functions that keep no state
 * and can be called in any order. The fixed texts are QStringLiteral data laid out at compile
 * time, so a call converts nothing; the last four functions join fixed words to a value passed in.
 * The literals don't go through tr(), so an installed QTranslator leaves them as they are.
 */
#include "features/table_service/presentation/table_service_texts.h"

#include "core/format/bidi_isolate.h"

#include "shared/widgets/kit_texts.h"

namespace quorvel {

// Taken from the shared kit, as are cancel() and done(), so a change of wording there reaches
// these screens without an edit here.
QString TableServiceTexts::close() { return KitTexts::close(); }
// Lower case, with an article and no full stop, so it fits inside a sentence, unlike the titles
// around it.
QString TableServiceTexts::theBill() { return QStringLiteral("the bill"); }
QString TableServiceTexts::tableLoadFailed() { return QStringLiteral("Couldn't load the table"); }
QString TableServiceTexts::ordersTitle() { return QStringLiteral("Orders"); }
// Names the failure alone; ordersLoadFailedTryAgain() is the same sentence with the advice to
// retry, so a new wording belongs in both.
QString TableServiceTexts::ordersLoadFailed() { return QStringLiteral("Couldn't load this table's orders"); }
QString TableServiceTexts::noOrdersYet() { return QStringLiteral("No orders yet."); }
QString TableServiceTexts::voidOrder() { return QStringLiteral("Void"); }
QString TableServiceTexts::tableTitle() { return QStringLiteral("Table"); }
// The shorter of two forms: memberNotActiveAskOwner() opens with this same sentence and adds whom
// to ask.
QString TableServiceTexts::memberNotActive() { return QStringLiteral("Your account is not active in this restaurant."); }
QString TableServiceTexts::stillLoading() { return QStringLiteral("Still loading. Try again."); }
QString TableServiceTexts::voidOrderFailed() { return QStringLiteral("Couldn't void the order. Try again."); }
QString TableServiceTexts::ordersLoadFailedTryAgain() { return QStringLiteral("Couldn't load this table's orders. Try again."); }
QString TableServiceTexts::statusChangeFailed() { return QStringLiteral("Couldn't change the table. Try again."); }
QString TableServiceTexts::tableAlreadyClosed() { return QStringLiteral("This table is already closed."); }
QString TableServiceTexts::paymentFailed() { return QStringLiteral("Couldn't record the payment. Try again."); }
QString TableServiceTexts::billNotPrinted() { return QStringLiteral("Bill didn't print. Reprint it from History."); }
QString TableServiceTexts::nothingToCharge() { return QStringLiteral("Nothing to charge"); }
QString TableServiceTexts::closeTable() { return QStringLiteral("Close Table"); }
QString TableServiceTexts::closeTableFailed() { return QStringLiteral("Couldn't close the table. Try again."); }
QString TableServiceTexts::completePayment() { return QStringLiteral("Complete Payment"); }
QString TableServiceTexts::settingsLoadFailed() { return QStringLiteral("Couldn't load settings"); }
QString TableServiceTexts::discount() { return QStringLiteral("Discount"); }
QString TableServiceTexts::customPercent() { return QStringLiteral("Custom %"); }
QString TableServiceTexts::takePayment() { return QStringLiteral("Take Payment"); }
QString TableServiceTexts::unpaidOrdersTitle() { return QStringLiteral("Unpaid orders on this table"); }
// Ends in three plain dots, not the single ellipsis character, so a test that compares the text
// has to use the same three.
QString TableServiceTexts::voidOrders() { return QStringLiteral("Void Orders..."); }
QString TableServiceTexts::voidOrdersExample() { return QStringLiteral("e.g. table walkout, order entered on wrong table"); }
QString TableServiceTexts::memberNotActiveAskOwner() { return QStringLiteral("Your account is not active in this restaurant. Ask the owner."); }
// Differs from ordersVoided() in warning that the kitchen already holds a printed ticket for
// orders that are now void. The caller chooses between the two.
QString TableServiceTexts::ordersVoidedTicketPrinted() { return QStringLiteral("Orders voided. A kitchen ticket already printed. Tell the kitchen."); }
QString TableServiceTexts::ordersVoided() { return QStringLiteral("Orders voided and table updated."); }
QString TableServiceTexts::voidOrdersFailed() { return QStringLiteral("Couldn't void the orders. Try again."); }
// Reaches QML through TableLiveStatusModel::noBillText(), which fits a table whose bill is shown
// without an amount.
QString TableServiceTexts::noBillYet() { return QStringLiteral("No bill yet"); }
QString TableServiceTexts::floorLoadFailed() { return QStringLiteral("Couldn't load the tables"); }
QString TableServiceTexts::editLayout() { return QStringLiteral("Edit Layout"); }
QString TableServiceTexts::addTable() { return QStringLiteral("Add Table"); }
QString TableServiceTexts::cancel() { return KitTexts::cancel(); }
QString TableServiceTexts::done() { return KitTexts::done(); }
QString TableServiceTexts::addRoom() { return QStringLiteral("Add Room"); }
QString TableServiceTexts::noRoomsYet() { return QStringLiteral("No rooms yet."); }
QString TableServiceTexts::addRoomToPlace() { return QStringLiteral("Add a room to place tables."); }
QString TableServiceTexts::notPlaced() { return QStringLiteral("Not Placed"); }
QString TableServiceTexts::openBillHere() { return QStringLiteral("A table here has an open bill."); }
// TablesScreenModel::hint() gives this while the layout is being edited and an empty string
// otherwise.
QString TableServiceTexts::editHint() { return QStringLiteral("Drag tables to move them, and rooms to reorder them. Tap a table to set it up."); }
// Speaks for the whole room: TablesScreenModel::overlapMessage() returns it as soon as one table
// of the shown room is in conflict. It repeats the words of editLayout(), as editLayoutClosed()
// does, so renaming that button means changing all three.
QString TableServiceTexts::tablesOverlap() { return QStringLiteral("Some tables overlap. Move them in Edit Layout."); }
QString TableServiceTexts::widthLabel() { return QStringLiteral("Width"); }
QString TableServiceTexts::heightLabel() { return QStringLiteral("Height"); }
// This text, overlapsAnother() and roomNotFound() are the problems a tray row can carry.
// TablesScreenModel::refreshRoom() gives a row at most one of them, tried in the order they stand
// here.
QString TableServiceTexts::positionUnreadable() { return QStringLiteral("Position can't be read"); }
QString TableServiceTexts::overlapsAnother() { return QStringLiteral("Overlaps another table"); }
QString TableServiceTexts::roomNotFound() { return QStringLiteral("Room can't be found"); }
QString TableServiceTexts::editLayoutClosed() { return QStringLiteral("Edit Layout is closed. Open it again to change rooms."); }
QString TableServiceTexts::discardTitle() { return QStringLiteral("Discard your changes?"); }
QString TableServiceTexts::discardMessage() { return QStringLiteral("The floor plan goes back to how it was saved. This can't be undone."); }
QString TableServiceTexts::discardChanges() { return QStringLiteral("Discard Changes"); }
QString TableServiceTexts::layoutSaveFailed() { return QStringLiteral("Couldn't save the layout. Try again."); }
QString TableServiceTexts::layoutSaved() { return QStringLiteral("Layout saved."); }
QString TableServiceTexts::roomGone() { return QStringLiteral("This room no longer exists."); }
QString TableServiceTexts::deleteRoomTitle() { return QStringLiteral("Delete room?"); }
QString TableServiceTexts::deleteRoom() { return QStringLiteral("Delete Room"); }
QString TableServiceTexts::deleteTableTitle() { return QStringLiteral("Delete table?"); }
QString TableServiceTexts::deleteTable() { return QStringLiteral("Delete Table"); }
QString TableServiceTexts::tableCheckFailed() { return QStringLiteral("Couldn't check the table. Try again."); }
QString TableServiceTexts::enterRoomName() { return QStringLiteral("Enter a room name."); }
QString TableServiceTexts::roomName() { return QStringLiteral("Room Name"); }
QString TableServiceTexts::saveRoom() { return QStringLiteral("Save Room"); }
QString TableServiceTexts::editRoom() { return QStringLiteral("Edit Room"); }
QString TableServiceTexts::newTableTitle() { return QStringLiteral("New Table"); }
QString TableServiceTexts::chooseShapeToPlace() { return QStringLiteral("Choose a shape to place it."); }
QString TableServiceTexts::chooseSeats() { return QStringLiteral("Choose the number of seats."); }
QString TableServiceTexts::chooseShape() { return QStringLiteral("Choose a shape."); }
QString TableServiceTexts::chooseRoom() { return QStringLiteral("Choose a room."); }
QString TableServiceTexts::rotate() { return QStringLiteral("Rotate"); }
QString TableServiceTexts::removeFromPlan() { return QStringLiteral("Remove From Plan"); }
QString TableServiceTexts::tableName() { return QStringLiteral("Table Name"); }
QString TableServiceTexts::seats() { return QStringLiteral("Seats"); }
QString TableServiceTexts::shape() { return QStringLiteral("Shape"); }
QString TableServiceTexts::shapeRound() { return QStringLiteral("Round"); }
QString TableServiceTexts::shapeSquare() { return QStringLiteral("Square"); }
QString TableServiceTexts::shapeLong() { return QStringLiteral("Long"); }
QString TableServiceTexts::room() { return QStringLiteral("Room"); }

// The middle dot is written as an escape, so it doesn't depend on the encoding the source is read
// in. isolated() keeps a table name in a right-to-left script from reordering the words beside it.
QString TableServiceTexts::paymentTitle(const QString& tableName) { return QStringLiteral("Payment \u00B7 ") + isolated(tableName); }

// Only the lead depends on `voided`. The time is appended just as it is given, so the caller
// formats it first.
QString TableServiceTexts::orderHeader(bool voided, const QString& time) {
  return (voided ? QStringLiteral("Voided \u00B7 ") : QStringLiteral("Submitted at ")) + time;
}

// An empty note still yields the lead "Note: ", so the caller decides whether there is a note to
// show at all.
QString TableServiceTexts::orderNote(const QString& note) { return QStringLiteral("Note: ") + isolated(note); }

// The quotation marks stand outside the isolated name, so they stay on either side of it even when
// the name runs right to left. A quotation mark within the name is kept as it is, without
// escaping.
QString TableServiceTexts::removedFromPlan(const QString& name) {
  return QStringLiteral("\"") + isolated(name) + QStringLiteral("\" will be removed from the floor plan.");
}

}  // namespace quorvel
