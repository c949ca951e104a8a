/*
 * Gives QML a set of interface strings as constant properties, and C++ the same strings as static
 * functions. A property keeps no data of its own: reading it calls the static function its READ
 * clause names, so both sides get the same words from one place. C++ code needs no object for
 * this; the staff tab calls the functions directly when it fills a dialog's property map. The
 * class declares no fields, setters or signals, so one instance serves as well as another.
 */
#pragma once

// The settings screens' words, in one table: the screens read them through their view models'
// `texts` (dialogs opened from C++ are given theirs), and the tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// QML knows this type by name but cannot create it: an attempt gives the QML_UNCREATABLE message,
// and a screen has to be handed an instance from C++. Q_OBJECT is needed for the properties to
// reach the meta-object system. The properties are CONSTANT, so they have no notify signal and a
// binding does not run again for a changed text. An accessor must therefore return the same words
// for as long as the object lives; switching language while a screen is open would need notify
// signals.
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
  Q_PROPERTY(QString printerFormMessage READ printerFormMessage CONSTANT)
  Q_PROPERTY(QString whatIsThis READ whatIsThis CONSTANT)
  Q_PROPERTY(QString printFormat READ printFormat CONSTANT)
  Q_PROPERTY(QString charactersPerLine READ charactersPerLine CONSTANT)
  Q_PROPERTY(QString tryAnotherWidthHint READ tryAnotherWidthHint CONSTANT)
  Q_PROPERTY(QString connection READ connection CONSTANT)
  Q_PROPERTY(QString printerName READ printerName CONSTANT)
  Q_PROPERTY(QString locationOptional READ locationOptional CONSTANT)
  Q_PROPERTY(QString locationExample READ locationExample CONSTANT)
  Q_PROPERTY(QString windowsPrinter READ windowsPrinter CONSTANT)
  Q_PROPERTY(QString choosePrinter READ choosePrinter CONSTANT)
  Q_PROPERTY(QString clear READ clear CONSTANT)
  Q_PROPERTY(QString usbPrinter READ usbPrinter CONSTANT)
  Q_PROPERTY(QString usbOnlyOnAndroid READ usbOnlyOnAndroid CONSTANT)
  Q_PROPERTY(QString findUsbPrinter READ findUsbPrinter CONSTANT)
  Q_PROPERTY(QString printerIpAddress READ printerIpAddress CONSTANT)
  Q_PROPERTY(QString ipAddressExample READ ipAddressExample CONSTANT)
  Q_PROPERTY(QString port READ port CONSTANT)
  Q_PROPERTY(QString useAsDefaultReceiptPrinter READ useAsDefaultReceiptPrinter CONSTANT)
  Q_PROPERTY(QString autoPrintNewOrders READ autoPrintNewOrders CONSTANT)
  Q_PROPERTY(QString autoPrintHint READ autoPrintHint CONSTANT)
  Q_PROPERTY(QString receiptCopiesPerPrint READ receiptCopiesPerPrint CONSTANT)
  Q_PROPERTY(QString includeKitchenTicketOrders READ includeKitchenTicketOrders CONSTANT)
  Q_PROPERTY(QString kitchenTicketsHint READ kitchenTicketsHint CONSTANT)
  Q_PROPERTY(QString advanced READ advanced CONSTANT)
  Q_PROPERTY(QString printerRole READ printerRole CONSTANT)
  Q_PROPERTY(QString stuckJobTimeoutSeconds READ stuckJobTimeoutSeconds CONSTANT)
  Q_PROPERTY(QString stuckJobTimeoutHint READ stuckJobTimeoutHint CONSTANT)
  Q_PROPERTY(QString printerActive READ printerActive CONSTANT)
  Q_PROPERTY(QString reset READ reset CONSTANT)
  Q_PROPERTY(QString couldntLoadTheReceiptLayout READ couldntLoadTheReceiptLayout CONSTANT)
  Q_PROPERTY(QString backToSettings READ backToSettings CONSTANT)
  Q_PROPERTY(QString receiptLayout READ receiptLayout CONSTANT)
  Q_PROPERTY(QString tapTheReceiptToEdit READ tapTheReceiptToEdit CONSTANT)
  Q_PROPERTY(QString tapToStyleHint READ tapToStyleHint CONSTANT)
  Q_PROPERTY(QString footerAlwaysPrints READ footerAlwaysPrints CONSTANT)
  Q_PROPERTY(QString emptyNotPrinted READ emptyNotPrinted CONSTANT)
  Q_PROPERTY(QString size READ size CONSTANT)
  Q_PROPERTY(QString boldMark READ boldMark CONSTANT)
  Q_PROPERTY(QString bold READ bold CONSTANT)
  Q_PROPERTY(QString italicMark READ italicMark CONSTANT)
  Q_PROPERTY(QString italic READ italic CONSTANT)
  Q_PROPERTY(QString underlineMark READ underlineMark CONSTANT)
  Q_PROPERTY(QString underline READ underline CONSTANT)
  Q_PROPERTY(QString invertMark READ invertMark CONSTANT)
  Q_PROPERTY(QString whiteOnBlack READ whiteOnBlack CONSTANT)
  Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
  Q_PROPERTY(QString deleteRole READ deleteRole CONSTANT)
  Q_PROPERTY(QString roleName READ roleName CONSTANT)
  Q_PROPERTY(QString roleNameExample READ roleNameExample CONSTANT)
  Q_PROPERTY(QString maxDiscount READ maxDiscount CONSTANT)
  Q_PROPERTY(QString maxDiscountHint READ maxDiscountHint CONSTANT)
  Q_PROPERTY(QString canChange READ canChange CONSTANT)
  Q_PROPERTY(QString addPrinter READ addPrinter CONSTANT)
  Q_PROPERTY(QString printing READ printing CONSTANT)
  Q_PROPERTY(QString connectedPrinters READ connectedPrinters CONSTANT)
  Q_PROPERTY(QString connectedPrintersHint READ connectedPrintersHint CONSTANT)
  Q_PROPERTY(QString couldntLoadPrinters READ couldntLoadPrinters CONSTANT)
  Q_PROPERTY(QString noPrintersSavedYet READ noPrintersSavedYet CONSTANT)
  Q_PROPERTY(QString connectPrinterHint READ connectPrinterHint CONSTANT)
  Q_PROPERTY(QString test READ test CONSTANT)

 public:
  // Follows the usual QObject ownership: with a parent the object is deleted along with it,
  // without one the creator must manage its lifetime. The object exists for QML's sake, since C++
  // can call the accessors through the class name.
  explicit SettingsTexts(QObject* parent = nullptr) : QObject(parent) {}

  // The accessors stand in the order of the properties above and bear the same names. A new text
  // needs both entries. With just the function, C++ compiles and QML finds no such property; with
  // just the property, the code generated by moc does not compile. Renaming one also means
  // changing the QML that reads it, where a wrong name yields undefined when the binding runs
  // instead of a build error.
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
  // One letter away from opensColumn and a separate entry. Swapping the two still compiles and
  // loads, so check the spelling where a heading is bound.
  static QString openColumn();
  static QString closed();
  static QString edit();
  // Labels the button of the role picker that the staff tab opens. The confirmation question that
  // follows the picker passes its own literal, so a change here does not reach that second dialog.
  static QString cancel();
  static QString save();
  // The staff tab's failure messages carry their own "Try again." inside longer literals, so
  // rewording this entry leaves those sentences as they are.
  static QString tryAgain();
  static QString inviteEmployee();
  static QString inviteMessage();
  static QString generateInvite();
  static QString fullName();
  static QString emailAddress();
  static QString role();
  // Title of the role picker in StaffTabModel::runRoleChange. The question asked after a pick has
  // a title of its own, written in changeRoleTo.
  static QString changeRole();
  // Shown inside the role picker, before a role is chosen. It is easily confused with
  // roleChangeMessage() in the staff rows, which builds the later question from the member and the
  // picked role; this one takes no arguments and so cannot name either.
  static QString changeRoleMessage();
  // Passed as copyLabel to the invite codes dialog, which receives its texts in a map instead of
  // reading them from an instance of this class.
  static QString copy();
  // Passed as buttonLabel to the invite codes dialog, together with copy().
  static QString done();
  static QString choose();
  static QString noPrintersInstalled();
  static QString printerSetup();
  static QString close();
  static QString printerFormMessage();
  static QString whatIsThis();
  static QString printFormat();
  static QString charactersPerLine();
  static QString tryAnotherWidthHint();
  static QString connection();
  static QString printerName();
  static QString locationOptional();
  static QString locationExample();
  static QString windowsPrinter();
  static QString choosePrinter();
  static QString clear();
  static QString usbPrinter();
  static QString usbOnlyOnAndroid();
  static QString findUsbPrinter();
  static QString printerIpAddress();
  static QString ipAddressExample();
  static QString port();
  static QString useAsDefaultReceiptPrinter();
  static QString autoPrintNewOrders();
  static QString autoPrintHint();
  static QString receiptCopiesPerPrint();
  static QString includeKitchenTicketOrders();
  static QString kitchenTicketsHint();
  static QString advanced();
  // Separate from role(), which is declared among the invite texts. Both names are valid on the
  // same object, so a mix-up is not reported.
  static QString printerRole();
  static QString stuckJobTimeoutSeconds();
  static QString stuckJobTimeoutHint();
  static QString printerActive();
  static QString reset();
  static QString couldntLoadTheReceiptLayout();
  static QString backToSettings();
  static QString receiptLayout();
  static QString tapTheReceiptToEdit();
  static QString tapToStyleHint();
  static QString footerAlwaysPrints();
  static QString emptyNotPrinted();
  static QString size();
  // The bold, italic and underline entries come in pairs, a plain name and the same name ending in
  // Mark. invertMark breaks the pattern: there is no plain invert, and whiteOnBlack stands next to
  // it. Use the full names and do not derive one from the other.
  static QString boldMark();
  static QString bold();
  static QString italicMark();
  static QString italic();
  static QString underlineMark();
  static QString underline();
  static QString invertMark();
  static QString whiteOnBlack();
  // Not named plain delete because that is a reserved word in C++ and cannot name a function; the
  // property follows the accessor's name.
  static QString deleteLabel();
  static QString deleteRole();
  static QString roleName();
  static QString roleNameExample();
  static QString maxDiscount();
  static QString maxDiscountHint();
  static QString canChange();
  static QString addPrinter();
  static QString printing();
  static QString connectedPrinters();
  static QString connectedPrintersHint();
  static QString couldntLoadPrinters();
  static QString noPrintersSavedYet();
  static QString connectPrinterHint();
  static QString test();
};

}  // namespace quorvel
