/*
 * Supplies the fixed words of the settings dialogs and pages, one function per text, so QML and
 * C++ take the same wording from one place. The functions take no arguments and keep no state:
 * RoleEditorModel hands QML an object of this type as its texts property, while
 * SettingsScreenModel calls some of them directly, without an object. Most return a literal of
 * their own, but common button words come from KitTexts and two printer texts from
 * installed_printer_words, so those are changed there and not here.
 */
#include "features/settings/presentation/settings_texts.h"
#include "features/printing/models/installed_printer_words.h"

#include "shared/widgets/kit_texts.h"

namespace quorvel {

// QStringLiteral builds the string data at compile time, so a call copies no characters and
// bindings can repeat it cheaply.
QString SettingsTexts::businessTaxTitle() { return QStringLiteral("Business & Tax"); }
QString SettingsTexts::businessTaxMessage() { return QStringLiteral("Used for prices and tax across the app."); }
QString SettingsTexts::saveSettings() { return QStringLiteral("Save Settings"); }
QString SettingsTexts::country() { return QStringLiteral("Country"); }
QString SettingsTexts::currency() { return QStringLiteral("Currency"); }
QString SettingsTexts::taxRate() { return QStringLiteral("Tax Rate"); }
QString SettingsTexts::percentSign() { return QStringLiteral("%"); }
QString SettingsTexts::bagFee() { return QStringLiteral("Bag Fee (per bag)"); }
// This hint and bagFeeHint describe the two states of the fee, left empty or filled with a price,
// so they should be reworded together.
QString SettingsTexts::bagFeeEmptyHint() { return QStringLiteral("Leave empty for no bag charge."); }
QString SettingsTexts::bagFeeHint() { return QStringLiteral("A price adds a Bags option to takeout and payment."); }
QString SettingsTexts::openingTimes() { return QStringLiteral("Opening times"); }
// The column headings carry their capitals in the text itself, so another style means editing the
// strings.
QString SettingsTexts::dayColumn() { return QStringLiteral("DAY"); }
QString SettingsTexts::opensColumn() { return QStringLiteral("OPENS"); }
QString SettingsTexts::closesColumn() { return QStringLiteral("CLOSES"); }
QString SettingsTexts::openColumn() { return QStringLiteral("OPEN"); }
QString SettingsTexts::closed() { return QStringLiteral("Closed"); }
QString SettingsTexts::edit() { return QStringLiteral("Edit"); }
// Forwarded, so that the word stays the same as wherever else KitTexts is used; a literal here
// would drift from it.
QString SettingsTexts::cancel() { return KitTexts::cancel(); }
QString SettingsTexts::save() { return KitTexts::save(); }
QString SettingsTexts::tryAgain() { return KitTexts::tryAgain(); }
QString SettingsTexts::inviteEmployee() { return QStringLiteral("Invite Employee"); }
QString SettingsTexts::inviteMessage() { return QStringLiteral("They use these details to join."); }
QString SettingsTexts::generateInvite() { return QStringLiteral("Generate Invite"); }
QString SettingsTexts::fullName() { return QStringLiteral("Full Name"); }
QString SettingsTexts::emailAddress() { return QStringLiteral("Email Address"); }
QString SettingsTexts::role() { return QStringLiteral("Role"); }
QString SettingsTexts::changeRole() { return QStringLiteral("Change Role"); }
QString SettingsTexts::changeRoleMessage() { return QStringLiteral("Changes apply immediately."); }
QString SettingsTexts::copy() { return QStringLiteral("Copy"); }
QString SettingsTexts::done() { return KitTexts::done(); }
QString SettingsTexts::choose() { return KitTexts::choose(); }
// Speaks of printers installed on the device, while noPrintersSavedYet speaks of printers saved in
// the app. The two can differ: a device may have several installed while none is saved.
QString SettingsTexts::noPrintersInstalled() { return QStringLiteral("No printers are installed on this device."); }
// managePrinters passes this as the dialog's title. SettingsScreenTexts::printerTitle holds the
// same words in a literal of its own, so a rename needs both.
QString SettingsTexts::printerSetup() { return QStringLiteral("Printer Setup"); }
// managePrinters passes this on as the dialog's button label, so a change of the word in KitTexts
// reaches that dialog too.
QString SettingsTexts::close() { return KitTexts::close(); }
QString SettingsTexts::printerFormMessage() { return QStringLiteral("Choose what this printer is used for."); }
QString SettingsTexts::whatIsThis() { return QStringLiteral("What is this?"); }
QString SettingsTexts::printFormat() { return QStringLiteral("PRINT FORMAT"); }
QString SettingsTexts::charactersPerLine() { return QStringLiteral("CHARACTERS PER LINE"); }
QString SettingsTexts::tryAnotherWidthHint() { return QStringLiteral("If a test print is too narrow or cut off, try another value."); }
QString SettingsTexts::connection() { return QStringLiteral("CONNECTION"); }
QString SettingsTexts::printerName() { return QStringLiteral("Printer Name"); }
QString SettingsTexts::locationOptional() { return QStringLiteral("Location (optional)"); }
QString SettingsTexts::locationExample() { return QStringLiteral("e.g. Front Counter, Kitchen"); }
// QStringLiteral takes only a literal written in place, not a named constant, so this text is
// decoded from UTF-8 on each call.
QString SettingsTexts::windowsPrinter() { return QString::fromUtf8(installed_printer_words::kField); }
QString SettingsTexts::choosePrinter() { return QStringLiteral("Choose Printer"); }
QString SettingsTexts::clear() { return QStringLiteral("Clear"); }
QString SettingsTexts::usbPrinter() { return QStringLiteral("USB Printer"); }
// Only words: the limit to Android has to be kept by the code that offers the choice.
QString SettingsTexts::usbOnlyOnAndroid() { return QStringLiteral("USB printers can only be chosen on the Android device they are plugged into."); }
QString SettingsTexts::findUsbPrinter() { return QStringLiteral("Find USB Printer"); }
QString SettingsTexts::printerIpAddress() { return QStringLiteral("Printer IP Address"); }
QString SettingsTexts::ipAddressExample() { return QStringLiteral("e.g. 192.168.1.100"); }
QString SettingsTexts::port() { return QStringLiteral("Port"); }
QString SettingsTexts::useAsDefaultReceiptPrinter() { return QStringLiteral("Use as default receipt printer"); }
QString SettingsTexts::autoPrintNewOrders() { return QStringLiteral("Auto-print new orders on this device"); }
QString SettingsTexts::autoPrintHint() { return QStringLiteral("This device prints new orders automatically."); }
QString SettingsTexts::receiptCopiesPerPrint() { return QStringLiteral("Receipt copies per print"); }
QString SettingsTexts::includeKitchenTicketOrders() { return QStringLiteral("Include kitchen ticket orders"); }
QString SettingsTexts::kitchenTicketsHint() { return QStringLiteral("Turn off for receipt-only devices."); }
QString SettingsTexts::advanced() { return QStringLiteral("Advanced"); }
QString SettingsTexts::printerRole() { return QStringLiteral("Printer Role"); }
// The unit is named in the label, so the value shown with it has to be in seconds.
QString SettingsTexts::stuckJobTimeoutSeconds() { return QStringLiteral("Stuck job timeout (seconds)"); }
// The 60 is typed into the sentence and not read from a setting, so a change of that default has
// to be repeated here.
QString SettingsTexts::stuckJobTimeoutHint() { return QStringLiteral("How long before another device takes over a stuck print job. Default: 60."); }
QString SettingsTexts::printerActive() { return QStringLiteral("Printer active"); }
QString SettingsTexts::reset() { return QStringLiteral("Reset"); }
QString SettingsTexts::couldntLoadTheReceiptLayout() { return QStringLiteral("Couldn't load the receipt layout"); }
QString SettingsTexts::backToSettings() { return QStringLiteral("Back to Settings"); }
// Same words as SettingsScreenTexts::receiptTitle, kept as a separate string; change both to keep
// them alike.
QString SettingsTexts::receiptLayout() { return QStringLiteral("Receipt Layout"); }
QString SettingsTexts::tapTheReceiptToEdit() { return QStringLiteral("Tap the receipt to edit"); }
QString SettingsTexts::tapToStyleHint() { return QStringLiteral("Tap any part of the receipt to style it."); }
// States a rule of the printed receipt that this text can't enforce, so it has to be changed along
// with that rule.
QString SettingsTexts::footerAlwaysPrints() { return QStringLiteral("The \"Powered by Quorvel\" footer always prints and can't be changed."); }
QString SettingsTexts::emptyNotPrinted() { return QStringLiteral("Empty = not printed"); }
QString SettingsTexts::size() { return QStringLiteral("Size"); }
QString SettingsTexts::boldMark() { return QStringLiteral("B"); }
QString SettingsTexts::bold() { return QStringLiteral("Bold"); }
QString SettingsTexts::italicMark() { return QStringLiteral("I"); }
QString SettingsTexts::italic() { return QStringLiteral("Italic"); }
QString SettingsTexts::underlineMark() { return QStringLiteral("U"); }
QString SettingsTexts::underline() { return QStringLiteral("Underline"); }
QString SettingsTexts::invertMark() { return QStringLiteral("INV"); }
QString SettingsTexts::whiteOnBlack() { return QStringLiteral("White on black"); }
// Not named after its word like its neighbours, because delete is a C++ keyword and can't name a
// function.
QString SettingsTexts::deleteLabel() { return QStringLiteral("Delete"); }
// Gives only the words; the function of the same name in RoleEditorModel does the deleting.
QString SettingsTexts::deleteRole() { return QStringLiteral("Delete Role"); }
QString SettingsTexts::roleName() { return QStringLiteral("Role Name"); }
QString SettingsTexts::roleNameExample() { return QStringLiteral("e.g. Chef, Bartender, Host"); }
QString SettingsTexts::maxDiscount() { return QStringLiteral("Max discount"); }
// Agrees with RoleEditorModel, where a new role starts at 0 and discount accepts 0 as a valid
// limit: 0 is a real choice, not a missing entry.
QString SettingsTexts::maxDiscountHint() { return QStringLiteral("Highest discount this role can give. 0 = none."); }
QString SettingsTexts::canChange() { return QStringLiteral("CAN CHANGE"); }
QString SettingsTexts::addPrinter() { return QStringLiteral("Add Printer"); }
// printerStatusRows has the same word as a row title in its own literal, so a change here leaves
// that row as it is.
QString SettingsTexts::printing() { return QStringLiteral("Printing"); }
QString SettingsTexts::connectedPrinters() { return QStringLiteral("Connected Printers"); }
QString SettingsTexts::connectedPrintersHint() { return QStringLiteral("Printers set up for this restaurant."); }
// SettingsScreenTexts::printersFailed says nearly the same, with "the" before printers; they are
// separate strings and change separately.
QString SettingsTexts::couldntLoadPrinters() { return QStringLiteral("Couldn't load printers"); }
QString SettingsTexts::noPrintersSavedYet() { return QStringLiteral("No printers saved yet."); }
// Comes from the same header as windowsPrinter, so the hint and the field's name can be kept in
// step there.
QString SettingsTexts::connectPrinterHint() { return QString::fromUtf8(installed_printer_words::kConnectHint); }
QString SettingsTexts::test() { return QStringLiteral("Test"); }

}  // namespace quorvel
