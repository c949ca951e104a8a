/*
 * Holds the state of the form that adds or edits a printer, checks it, and turns it into a printer
 * to save or to test. The form is filled by start from a saved printer and this device's station;
 * the setters then change a field and emit changed, which also rebuilds the cards. Saving and
 * testing both pass check first and then run as coroutines on a draft of the fields, each behind
 * its own busy flag. The coroutines hold the form through a QPointer, because it may be destroyed
 * while they wait.
 */
#include "features/settings/presentation/printer_form_model.h"

#include "core/format/text_limits.h"
#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/process_state.h"
#include "core/providers/provider_container.h"
#include "features/printing/services/device_printer_transport.h"
#include "features/printing/models/installed_printer_words.h"
#include "features/printing/services/printer_test_service.h"
#include "features/printing/services/receipt_job_dispatcher.h"
#include "features/settings/data/printer_repository.h"
#include "features/settings/presentation/installed_printer_dialog.h"
#include "features/settings/presentation/settings_texts.h"
#include "features/printing/data/print_station_providers.h"
#include "features/settings/providers/printer_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"

#include <QVariantMap>

namespace quorvel {

namespace {

const QString kSaveFailed = QStringLiteral("Couldn't save the printer. Try again.");
const QString kTestFailed = QStringLiteral("Couldn't print. Check the printer and try again.");

// Blank text becomes none, so a field left empty or holding only spaces is stored as absent and
// not as an empty string: " till " gives "till" and "  " gives none.
std::optional<std::string> trimmedText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toStdString();
}

// Treats a missing, an empty and a whitespace-only text alike, so the "nothing selected" texts and
// the auto-print checks needn't tell them apart.
bool blankText(const std::optional<std::string>& text) {
  return !text || QString::fromStdString(*text).trimmed().isEmpty();
}

// Both card lists share these roles. The title is the key of a row, so two cards in one list
// mustn't have the same title.
std::unique_ptr<RowList<PrinterModeCard>> modeCardList(QObject* parent) {
  return std::make_unique<RowList<PrinterModeCard>>(
      std::vector<RowRole<PrinterModeCard>>{
          {"title", [](const PrinterModeCard& card) { return QVariant(card.title); }},
          {"subtitle", [](const PrinterModeCard& card) { return QVariant(card.subtitle); }},
          {"icon", [](const PrinterModeCard& card) { return QVariant(card.icon); }},
          {"selected", [](const PrinterModeCard& card) { return QVariant(card.selected); }},
          {"value", [](const PrinterModeCard& card) { return QVariant(card.value); }}},
      [](const PrinterModeCard& card) { return card.title; }, parent);
}

// Throws the failure met while building the service from inside the work, so the notifier running
// it meets it the same way as a failed print. The parameters are taken by value because they must
// live in the coroutine's frame while it waits.
QCoro::Task<void> printDraftTestPage(std::shared_ptr<PrinterTestService> service, std::exception_ptr noService,
                                     PrinterConfig draft) {
  if (noService) std::rethrow_exception(noService);
  co_await service->printTestPage(std::move(draft));
}

}  // namespace

// A number too large for an int also gives none, so "99999999999" counts as no number. Ranges are
// left to the callers: "-5" gives -5.
std::optional<int> wholeNumberOf(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

PrinterFormModel::PrinterFormModel(QObject* parent)
    : ScreenModel(parent), formatCards_(modeCardList(this)), connectionCards_(modeCardList(this)) {
  // The format and the connection change only with a `changed`.
  connect(this, &PrinterFormModel::changed, this, &PrinterFormModel::showCards);
  // No changed has reached the new connection yet, so the cards are filled once by hand.
  showCards();
}

PrinterFormModel::~PrinterFormModel() = default;

// Resets the whole form, then lets this device's station override the values it holds for the
// printer. Raising started_ keeps the container hook from starting the form again over values
// already typed.
void PrinterFormModel::start(const std::optional<PrinterConfig>& printer,
                             const std::optional<PrintStationSettings>& station) {
  started_ = true;
  given_ = printer;
  // An id reserved for an earlier new printer mustn't carry over to the next one.
  pendingId_.reset();
  submitted_ = false;
  advancedOpen_ = false;
  // True only when the station points at the very printer being edited. With a station enabled for
  // printer "b", editing "a" starts with auto-print off and the default copies, since those
  // settings belong to "b".
  const bool stationUsesIt = printer && station && station->printerConfigId && *station->printerConfigId == printer->id;
  if (!printer) {
    name_ = location_ = address_ = {};
    port_ = QStringLiteral("9100");
    role_ = PrinterRole::general;
    paper_ = PrinterPaperSize::a4;
    connection_ = PrinterConnectionType::system;
    columns_.reset();
    usbId_ = usbName_ = std::nullopt;
    isDefault_ = false;
    enabled_ = true;
  } else {
    name_ = QString::fromStdString(printer->name);
    location_ = QString::fromStdString(printer->location);
    address_ = QString::fromStdString(printer->address.value_or(""));
    port_ = printer->port ? QString::number(*printer->port) : QStringLiteral("9100");
    role_ = printer->role;
    // A standard printer starts as a full page on the system connection whatever connection it was
    // saved with, the same pairing selectFormat sets for A4.
    if (printer->type == PrinterType::standard) {
      paper_ = PrinterPaperSize::a4;
      connection_ = PrinterConnectionType::system;
    } else {
      // The form tells full-page from thermal by the paper alone, so a thermal printer stored with
      // A4 would turn into a standard one on the next save. It starts as 80mm instead.
      paper_ = printer->paperSize == PrinterPaperSize::a4 ? PrinterPaperSize::mm80 : printer->paperSize;
      connection_ = printer->connectionType;
    }
    columns_ = printer->columnsPerLine;
    usbId_ = printer->usbDeviceId;
    usbName_ = printer->usbDeviceName;
    isDefault_ = printer->isDefaultReceiptPrinter;
    enabled_ = printer->enabled;
  }
  autoPrint_ = stationUsesIt && station->enabled;
  // The station's choice comes first, then the saved printer's; a new printer starts with kitchen
  // tickets on.
  kitchen_ = stationUsesIt ? station->autoPrintKitchenTickets : printer ? printer->autoPrintKitchenTickets : true;
  copies_ = stationUsesIt ? station->printCopyCount : kDefaultPrintCopyCount;
  staleTimeout_ = stationUsesIt ? QString::number(station->staleTimeoutSeconds) : QStringLiteral("60");
  // The URL and the name are taken from the same source as a pair, so the name on show belongs to
  // the printer that will be used.
  if (stationUsesIt) {
    windowsUrl_ = station->printerUrl;
    windowsName_ = station->printerName;
  } else {
    windowsUrl_ = printer ? printer->systemPrinterUrl : std::nullopt;
    windowsName_ = printer ? printer->systemPrinterName : std::nullopt;
  }
  Q_EMIT changed();
}

// Without a container, a readable printer list or a match for the id, no printer is passed on and
// the form starts as one that adds.
void PrinterFormModel::startFor(const QString& printerId) {
  std::optional<PrinterConfig> printer;
  std::optional<PrintStationSettings> station;
  if (ProviderContainer* found = container()) {
    if (!printerId.isEmpty()) {
      const auto printers = found->read(printerConfigsProvider);
      if (printers.hasValue())
        for (const PrinterConfig& saved : printers.value())
          if (saved.id == printerId.toStdString()) printer = saved;
    }
    const auto stationValue = found->read(printStationSettingsProvider);
    // A station value that is still loading counts as unknown, so the form doesn't start from
    // settings about to be replaced.
    if (stationValue.hasValue() && !stationValue.isLoading()) station = stationValue.value();
  }
  start(printer, station);
}

QString PrinterFormModel::title() const {
  return given_ ? QStringLiteral("Edit Printer") : QStringLiteral("Add Printer");
}

QString PrinterFormModel::submitLabel() const {
  return given_ ? QStringLiteral("Update Printer") : QStringLiteral("Save Printer");
}

// An unchanged text returns early. Without that, a field that writes back the value it was just
// told of could set off changed again and again. The text setters below do the same.
void PrinterFormModel::setName(const QString& text) {
  if (text == name_) return;
  name_ = text;
  Q_EMIT changed();
}
void PrinterFormModel::setLocation(const QString& text) {
  if (text == location_) return;
  location_ = text;
  Q_EMIT changed();
}
void PrinterFormModel::setAddress(const QString& text) {
  if (text == address_) return;
  address_ = text;
  Q_EMIT changed();
}
void PrinterFormModel::setPort(const QString& text) {
  if (text == port_) return;
  port_ = text;
  Q_EMIT changed();
}
void PrinterFormModel::setStaleTimeout(const QString& text) {
  if (text == staleTimeout_) return;
  staleTimeout_ = text;
  Q_EMIT changed();
}

// Builds both lists anew from paper_ and connection_, so the selected mark can't drift from them.
// Each card carries its enum value as an int, the form in which selectFormat and selectConnection
// take it back.
void PrinterFormModel::showCards() {
  auto card = [](const char* title, const char* subtitle, const char* icon, bool selected, int value) {
    return PrinterModeCard{QString::fromUtf8(title), QString::fromUtf8(subtitle), QString::fromUtf8(icon), selected,
                           value};
  };
  formatCards_->replace({card("Full Page", "A4 / Letter", "document", paper_ == PrinterPaperSize::a4,
                              int(PrinterPaperSize::a4)),
                         card("80mm Receipt", "Thermal printer", "receipt", paper_ == PrinterPaperSize::mm80,
                              int(PrinterPaperSize::mm80)),
                         card("58mm Receipt", "Thermal printer", "receipt", paper_ == PrinterPaperSize::mm58,
                              int(PrinterPaperSize::mm58))});
  // In the order of the cards on screen: network, USB, system printer.
  const auto connection = [&](const char* title, const char* subtitle, const char* icon, PrinterConnectionType kind) {
    return card(title, subtitle, icon, connection_ == kind, int(kind));
  };
  connectionCards_->replace({connection("Wi-Fi / LAN", "Preferred", "wifi", PrinterConnectionType::network),
                             connection("USB Cable", "Android POS", "usb", PrinterConnectionType::usb),
                             connection(installed_printer_words::kConnectionCard, "Fallback", "computer", PrinterConnectionType::system)});
}

QString PrinterFormModel::connectionNote() const {
  // There is no default case, so the compiler can warn when a new connection type has no note. The
  // return after the switch covers a value outside the enum.
  switch (connection_) {
    case PrinterConnectionType::system:
      return QString::fromUtf8(installed_printer_words::kConnectionNote);
    case PrinterConnectionType::network:
      return QStringLiteral(
          "Prints straight to the printer's IP address on port 9100. If it prints blank paper, turn on ESC/POS mode on "
          "the printer.");
    case PrinterConnectionType::usb:
      return QStringLiteral("Prints over USB from the Android device the printer is plugged into.");
  }
  return {};
}

QStringList PrinterFormModel::columnChoices() {
  return {QStringLiteral("Auto"), QStringLiteral("48"), QStringLiteral("42"), QStringLiteral("32")};
}

// The stored count is looked up by its text among the choices: 42 gives index 2, and no count
// gives 0, which is Auto.
int PrinterFormModel::columnIndex() const {
  if (!columns_) return 0;
  const int index = int(columnChoices().indexOf(QString::number(*columns_)));
  // A stored count the list doesn't offer shows as Auto until another is chosen.
  return index < 0 ? 0 : index;
}

// Index 0 is Auto and is stored as none. Other indexes are read back from their label, so index 3
// gives 32, and a label after the first must be a plain number. An index outside the list changes
// nothing.
void PrinterFormModel::selectColumns(int index) {
  const QStringList choices = columnChoices();
  if (index < 0 || index >= choices.size()) return;
  columns_ = index == 0 ? std::nullopt : std::optional<int>(choices[index].toInt());
  Q_EMIT changed();
}

QString PrinterFormModel::windowsPrinterText() const {
  if (blankText(windowsName_)) return QStringLiteral("No printer selected");
  return QString::fromStdString(*windowsName_);
}

bool PrinterFormModel::canClearWindowsPrinter() const { return windowsUrl_ && !windowsUrl_->empty(); }

QString PrinterFormModel::usbPrinterText() const {
  if (blankText(usbName_)) return QStringLiteral("No USB printer selected");
  return QString::fromStdString(*usbName_);
}

bool PrinterFormModel::canClearUsbPrinter() const { return usbId_ && !usbId_->empty(); }

void PrinterFormModel::setDefaultReceipt(bool on) {
  if (on == isDefault_) return;
  isDefault_ = on;
  Q_EMIT changed();
}
void PrinterFormModel::setAutoPrint(bool on) {
  if (on == autoPrint_) return;
  autoPrint_ = on;
  Q_EMIT changed();
}
void PrinterFormModel::setKitchenTickets(bool on) {
  if (on == kitchen_) return;
  kitchen_ = on;
  Q_EMIT changed();
}
// The range matches copyChoices, where row n - 1 stands for n copies. A count outside 1 to 5 is
// ignored and the old one stays.
void PrinterFormModel::setCopies(int copies) {
  if (copies < 1 || copies > 5 || copies == copies_) return;
  copies_ = copies;
  Q_EMIT changed();
}

QStringList PrinterFormModel::copyChoices() {
  QStringList labels;
  for (int n = 1; n <= 5; ++n) labels << QString::number(n) + (n == 1 ? QStringLiteral(" copy") : QStringLiteral(" copies"));
  return labels;
}

// The bounds keep the cast within the roles on offer, which follow the order of roleChoices. A new
// role needs both changed together.
void PrinterFormModel::setRole(int role) {
  if (role < 0 || role > 2 || role == int(role_)) return;
  role_ = PrinterRole(role);
  Q_EMIT changed();
}

QStringList PrinterFormModel::roleChoices() {
  return {QStringLiteral("General"), QStringLiteral("Receipt"), QStringLiteral("Kitchen")};
}

void PrinterFormModel::setPrinterActive(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  Q_EMIT changed();
}

void PrinterFormModel::setAdvancedOpen(bool open) {
  if (open == advancedOpen_) return;
  advancedOpen_ = open;
  Q_EMIT changed();
}

// An empty text means the field is fine, here and in the checks below; check relies on that.
QString PrinterFormModel::nameError() const {
  if (name_.trimmed().isEmpty()) return QStringLiteral("Enter a printer name.");
  return textTooLong(name_, textLimits::printerName).value_or(QString());
}

QString PrinterFormModel::locationError() const {
  return textTooLong(location_, textLimits::printerLocation).value_or(QString());
}

// A system printer is required only once auto-print is on; until then the form can be saved with
// none chosen. The USB check follows the same rule, and neither speaks up while another connection
// is selected.
QString PrinterFormModel::windowsPrinterError() const {
  if (connection_ != PrinterConnectionType::system || !autoPrint_ || !blankText(windowsUrl_)) return {};
  return QString::fromUtf8(installed_printer_words::kChooseForAutoPrint);
}

QString PrinterFormModel::usbPrinterError() const {
  if (connection_ != PrinterConnectionType::usb || !autoPrint_ || !blankText(usbId_)) return {};
  return QStringLiteral("Choose the USB printer to turn on auto-print.");
}

QString PrinterFormModel::addressError() const {
  if (connection_ != PrinterConnectionType::network) return {};
  return address_.trimmed().isEmpty() ? QStringLiteral("Enter the printer IP address.") : QString();
}

// Both ends of the range pass, while 0, 70000 and "9100a" are refused. Other connections skip this
// check, and draftPrinter falls back to 9100 if the text left there isn't a number.
QString PrinterFormModel::portError() const {
  if (connection_ != PrinterConnectionType::network) return {};
  // A port the transport would refuse is refused here too, with the same words.
  const std::optional<int> port = wholeNumberOf(port_);
  if (!port || *port < 1 || *port > 65535) return QStringLiteral("Enter a valid port number.");
  return {};
}

QString PrinterFormModel::timeoutError() const {
  if (!showTimeout()) return {};
  const std::optional<int> seconds = wholeNumberOf(staleTimeout_);
  // 10 and 300 themselves pass; 9, 301 and an empty text don't.
  if (!seconds || *seconds < 10 || *seconds > 300) return QStringLiteral("Enter a value between 10 and 300");
  return {};
}

QString PrinterFormModel::testLabel() const {
  return testing_ ? QStringLiteral("Printing...") : QStringLiteral("Test Print");
}

// An entry is picked by its position in showInfo, so a change of order here changes which text an
// index opens.
std::vector<PrinterFormInfo> PrinterFormModel::infoTexts() {
  auto info = [](const char* key, const char* title, const char* text) {
    return PrinterFormInfo{QString::fromUtf8(key), QString::fromUtf8(title), QString::fromUtf8(text)};
  };
  return {
      info("default", "Default receipt printer",
           "Receipts you print by hand go straight to this printer. Set only one printer as the default."),
      info("autoPrint", "Auto-print new orders",
           "This device prints new orders automatically. Turn this on for one device only, the one next to the "
           "printer. If several devices have it on, they compete for the same print jobs."),
      info("copies", "Receipt copies per print", "Copies printed each time an order prints automatically."),
      info("kitchen", "Kitchen ticket orders",
           "Kitchen tickets list items and notes without prices. Turn this off if this printer is only for customer "
           "receipts."),
      info("role", "Printer role",
           "A label for what this printer is used for.\n\nReceipt: customer bills.\nKitchen: order tickets.\nGeneral: "
           "both."),
      info("active", "Printer active", "Turn this off to stop using this printer without deleting it."),
  };
}

// Describes the fields as they stand without checking them, so callers run check first. The draft
// starts from a default printer and not from given_, so a field not set here loses its saved value
// on an edit. A new printer gets an empty id, which tells runSave to reserve one.
PrinterConfig PrinterFormModel::draftPrinter() const {
  PrinterConfig draft;
  draft.id = given_ ? given_->id : std::string();
  draft.name = name_.trimmed().toStdString();
  draft.location = location_.trimmed().toStdString();
  // The type has no field of its own on the form: A4 makes the printer standard, and either
  // receipt width makes it thermal.
  draft.type = paper_ == PrinterPaperSize::a4 ? PrinterType::standard : PrinterType::thermal;
  draft.connectionType = connection_;
  draft.role = role_;
  draft.paperSize = paper_;
  // A full page has no receipt columns. A count picked earlier is left out of the draft but stays
  // in the form for a return to a receipt width.
  draft.columnsPerLine = paper_ == PrinterPaperSize::a4 ? std::nullopt : columns_;
  draft.address = trimmedText(address_);
  draft.port = wholeNumberOf(port_).value_or(9100);
  // Only the selected connection's device goes into the draft; a USB device chosen before a switch
  // to the network is left out.
  if (connection_ == PrinterConnectionType::system) {
    draft.systemPrinterUrl = windowsUrl_;
    draft.systemPrinterName = windowsName_;
  }
  if (connection_ == PrinterConnectionType::usb) {
    draft.usbDeviceId = usbId_;
    draft.usbDeviceName = usbName_;
  }
  draft.isDefaultReceiptPrinter = isDefault_;
  draft.autoPrintKitchenTickets = kitchen_;
  draft.enabled = enabled_;
  draft.thermalCommandSet = ThermalPrinterCommandSet::escPos;
  return draft;
}

// The form shows its errors only once submitted, so the flag is raised and announced whatever the
// outcome. That makes a failed check visible without any further call.
bool PrinterFormModel::check() {
  submitted_ = true;
  Q_EMIT changed();
  return nameError().isEmpty() && locationError().isEmpty() && windowsPrinterError().isEmpty() && usbPrinterError().isEmpty() &&
         addressError().isEmpty() && portError().isEmpty() && timeoutError().isEmpty();
}

// Picking A4 moves the form to the system connection, and leaving A4 for a receipt width moves it
// to the network. A change between 80mm and 58mm keeps the connection, so a USB printer stays on
// USB.
void PrinterFormModel::selectFormat(int format) {
  if (format < 0 || format > 2) return;
  const auto paper = PrinterPaperSize(format);
  if (paper == PrinterPaperSize::a4) {
    connection_ = PrinterConnectionType::system;
  } else if (paper_ == PrinterPaperSize::a4) {
    connection_ = PrinterConnectionType::network;
  }
  // Written after the branches above, because they compare the new format with the old one.
  paper_ = paper;
  Q_EMIT changed();
}

// The device, address and port entered for the connection being left are kept, so switching back
// finds them again.
void PrinterFormModel::selectConnection(int connection) {
  if (connection < 0 || connection > 2) return;
  connection_ = PrinterConnectionType(connection);
  Q_EMIT changed();
}

// The task isn't awaited: a QCoro task starts at once and runs on after its handle is dropped. The
// same goes for save and testPrint.
void PrinterFormModel::choosePrinter() { runChoose(QPointer<PrinterFormModel>(this)); }

QCoro::Task<void> PrinterFormModel::runChoose(QPointer<PrinterFormModel> self) {
  const AppNotifier notifier = AppNotifier::forItem(viewOf(self));
  std::vector<InstalledPrinter> printers;
  try {
    printers = SystemPrinting::system()->installedPrinters();
  } catch (...) {
    notifier.error(friendlyError(std::current_exception(), QStringLiteral("Couldn't open the printer list. Try again.")));
    co_return;
  }
  auto picking = pickInstalledPrinter(QPointer<QQuickItem>(viewOf(self)), std::move(printers),
                                      QStringLiteral("Choose Printer"), SettingsTexts::choose());
  const std::optional<InstalledPrinter> picked = co_await std::move(picking);
  // The form may have been destroyed while the picker was open, and no pick means there is nothing
  // to change.
  if (!self || !picked) co_return;
  // A printer without a name is shown by its URL, so the field has something to display.
  self->chooseWindowsPrinter(picked->url, picked->name.empty() ? picked->url : picked->name);
}

void PrinterFormModel::chooseWindowsPrinter(const std::string& url, const std::string& name) {
  windowsUrl_ = url;
  windowsName_ = name;
  Q_EMIT changed();
}

void PrinterFormModel::clearWindowsPrinter() {
  windowsUrl_.reset();
  windowsName_.reset();
  // Auto-print goes off with the printer, since windowsPrinterError would otherwise refuse the
  // next save on the system connection.
  autoPrint_ = false;
  Q_EMIT changed();
}

// No search takes place; the call just shows the notice. The USB device held by this form comes
// from the saved printer.
void PrinterFormModel::findUsbPrinter() {
  AppNotifier::forItem(view()).error(
      QStringLiteral("USB printing works only on the Android device the printer is plugged into."));
}

void PrinterFormModel::showInfo(int entry) {
  const std::vector<PrinterFormInfo> texts = infoTexts();
  if (entry < 0 || entry >= int(texts.size())) return;
  const PrinterFormInfo& info = texts[std::size_t(entry)];
  showAppNotice(QPointer<QQuickItem>(view()), {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppNoticeDialog")},
                QVariantMap{{QStringLiteral("title"), info.title},
                            {QStringLiteral("message"), info.text},
                            {QStringLiteral("buttonLabel"), QStringLiteral("Got It")},
                            {QStringLiteral("frameWidth"), 420}});
}

void PrinterFormModel::clearUsbPrinter() {
  usbId_.reset();
  usbName_.reset();
  Q_EMIT changed();
}

// The busy flag is tested before check, so a second press during a save neither starts another nor
// marks the form again. The dialog is held weakly because it may be gone when the write ends.
void PrinterFormModel::save(DialogResult* result) {
  if (saving_ || !check()) return;
  runSave(QPointer<PrinterFormModel>(this), QPointer<DialogResult>(result));
}

// For callers that wait for the outcome. False covers a save already running, a failed check and a
// failed write alike. No dialog is passed, so none is closed.
QCoro::Task<bool> PrinterFormModel::saveNow() {
  if (saving_ || !check()) co_return false;
  co_return co_await runSave(QPointer<PrinterFormModel>(this), QPointer<DialogResult>());
}

// Works in two stages: the printer goes to the repository first, because the station needs the id
// that comes back, and then this device's station is pointed at it or released. An error in either
// stage is reported and shown, and the dialog stays open.
QCoro::Task<bool> PrinterFormModel::runSave(QPointer<PrinterFormModel> self, QPointer<DialogResult> result) {
  ProviderContainer* container = self->container();
  const AppNotifier notifier = AppNotifier::forItem(viewOf(self));
  self->saving_ = true;
  Q_EMIT self->changed();
  bool saved = false;
  try {
    if (!container) throw StateError("The printer form has no provider container.");
    PrinterConfig draft = self->draftPrinter();
    const std::shared_ptr<PrinterRepository> repository = container->read(printerRepositoryProvider);
    if (draft.id.empty()) {
      // Reserved once and kept after a failure, so another try saves under the same id and doesn't
      // add a second printer.
      if (!self->pendingId_) self->pendingId_ = repository->newPrinterId();
      draft = draft.copyWith(*self->pendingId_);
    }
    // Copied before the wait, because the fields can change or vanish while the repository writes.
    // The station has to match the printer that was saved.
    const bool autoPrint = self->autoPrint_;
    const bool editing = self->given_.has_value();
    const std::string usbId = self->usbId_ ? QString::fromStdString(*self->usbId_).trimmed().toStdString() : "";
    const std::string windowsUrl = self->windowsUrl_.value_or("");
    const std::optional<std::string> windowsName = self->windowsName_;
    const int copies = self->copies_;
    const int staleTimeout = wholeNumberOf(self->staleTimeout_).value_or(kDefaultStaleTimeoutSeconds);
    auto saving = repository->savePrinter(draft);
    const std::string id = co_await std::move(saving);
    // The printer is already written at this point, so the answer is true even though the form has
    // gone; the station and the dialog are left alone.
    if (!self) co_return true;
    // Read again after the wait, since the container found before it may no longer be the form's.
    container = self->container();
    if (!container) throw StateError("The printer form has no provider container.");
    const auto station = container->read(printStationSettingsProvider.notifier());
    const std::string paper = enumName(draft.paperSize);
    if (autoPrint) {
      station->setEnabled(true);
      if (draft.type == PrinterType::thermal && draft.connectionType == PrinterConnectionType::usb) {
        UsbPrinterChoice choice;
        choice.autoPrintKitchenTickets = draft.autoPrintKitchenTickets;
        choice.columnsPerLine = draft.columnsPerLine;
        choice.paperSize = paper;
        choice.printCopyCount = copies;
        choice.printerConfigId = id;
        // The device's own name is preferred, and the name typed in the form stands in when there
        // is none.
        choice.printerName = draft.usbDeviceName.value_or(draft.name);
        choice.staleTimeoutSeconds = staleTimeout;
        choice.usbDeviceId = usbId;
        station->setThermalUsbPrinter(choice);
      } else if (draft.type == PrinterType::thermal && draft.connectionType == PrinterConnectionType::network) {
        NetworkPrinterChoice choice;
        choice.address = draft.address.value_or("");
        choice.autoPrintKitchenTickets = draft.autoPrintKitchenTickets;
        choice.columnsPerLine = draft.columnsPerLine;
        choice.paperSize = paper;
        choice.port = draft.port.value_or(9100);
        choice.printCopyCount = copies;
        choice.printerConfigId = id;
        choice.printerName = draft.name;
        choice.staleTimeoutSeconds = staleTimeout;
        station->setThermalNetworkPrinter(choice);
      } else {
        // Takes the system connection and also A4 on any connection, because the branches above
        // ask for a thermal printer. The isThermalSystem flag then tells a receipt printer from a
        // full-page one.
        SystemPrinterChoice choice;
        choice.autoPrintKitchenTickets = draft.autoPrintKitchenTickets;
        choice.columnsPerLine = draft.columnsPerLine;
        choice.isThermalSystem = draft.type == PrinterType::thermal;
        choice.paperSize = paper;
        choice.printCopyCount = copies;
        choice.printerConfigId = id;
        choice.printerName = windowsName.value_or(draft.name);
        choice.printerUrl = windowsUrl;
        choice.staleTimeoutSeconds = staleTimeout;
        station->setPrinter(choice);
      }
    } else if (editing) {
      // With auto-print off, the station is released only if it points at this printer, so editing
      // one printer doesn't disturb a station set to another. A new printer can't be in use yet
      // and doesn't come here.
      const auto now = container->read(printStationSettingsProvider);
      if (now.hasValue() && now.value().printerConfigId && *now.value().printerConfigId == draft.id) {
        station->setEnabled(false);
        station->clearPrinter();
      }
    }
    saved = true;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    ErrorReporter::reportUnexpected(error, {}, QStringLiteral("save printer"));
    notifier.error(friendlyError(error, kSaveFailed));
  }
  if (saved) {
    notifier.success(QStringLiteral("Printer saved."));
    // The pointer is null when saveNow started the save or the dialog has already gone.
    if (result) result->close(QVariant(true));
  }
  // Tested again because closing the dialog may have destroyed the form. The flag is lowered after
  // a failure too, or the form could never save again.
  if (self) {
    self->saving_ = false;
    Q_EMIT self->changed();
  }
  co_return saved;
}

// Built on first use and kept, so later test pages share one dispatcher. A service handed in
// through useTestService is returned as it is, even without a container; otherwise a missing
// container throws, and runTest catches that.
std::shared_ptr<PrinterTestService> PrinterFormModel::testService() {
  if (testService_) return testService_;
  ProviderContainer* found = container();
  if (!found) throw StateError("The printer form has no provider container.");
  auto preferences = found->read(devicePreferencesProvider);
  auto dispatcher = std::make_shared<ReceiptJobDispatcher>(
      found->read(processStateProvider), DevicePrinterTransport::forDevice(), preferences,
      std::make_shared<WindowPrintDialog>(QPointer<QQuickItem>(view()), SystemPrinting::system()));
  testService_ = std::make_shared<PrinterTestService>(std::move(dispatcher), std::move(preferences));
  return testService_;
}

// A test needs the same valid fields as a save, and one already running turns a second away.
void PrinterFormModel::testPrint() {
  if (testing_ || !check()) return;
  runTest(QPointer<PrinterFormModel>(this));
}

QCoro::Task<void> PrinterFormModel::testPrintNow() {
  if (testing_ || !check()) co_return;
  co_await runTest(QPointer<PrinterFormModel>(this));
}

QCoro::Task<void> PrinterFormModel::runTest(QPointer<PrinterFormModel> self) {
  self->testing_ = true;
  Q_EMIT self->changed();
  std::shared_ptr<PrinterTestService> service;
  std::exception_ptr noService;
  try {
    service = self->testService();
  } catch (...) {
    // Kept for the work below to throw. Letting it escape here would skip the lowering of testing_
    // and leave the test button busy.
    noService = std::current_exception();
  }
  // Taken before the wait, so the page shows the values at the press and later edits don't reach
  // it.
  const PrinterConfig draft = self->draftPrinter();
  // The lambda holds copies and not the form, so the print can go on after the form is gone. It
  // hands them to a separate coroutine as parameters, because a lambda's captures die with the
  // lambda while parameters are kept in the coroutine's frame.
  AppNotifier::Work work = [service, noService, draft] { return printDraftTestPage(service, noService, draft); };
  auto running = AppNotifier::forItem(viewOf(self)).run(std::move(work), kTestFailed, QStringLiteral("Test print sent."));
  co_await std::move(running);
  if (self) {
    self->testing_ = false;
    Q_EMIT self->changed();
  }
}

}  // namespace quorvel
