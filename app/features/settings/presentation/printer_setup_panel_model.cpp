/*
 * Turns three watched values, the saved printers, the printing switch and this device's print
 * station, into what the printer setup panel shows, and carries out the panel's actions. A change
 * in a watched value runs rebuild(), which works out the card, the load state and the rows afresh
 * and then emits changed(). Row actions receive an index and look it up in the current printers(),
 * so rows must stay in that list's order. Remove and test copy what they need out of the model
 * before waiting, and hand runAndReport the texts for success and failure.
 */
#include "features/settings/presentation/printer_setup_panel_model.h"

#include "core/format/bidi_isolate.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/process_state.h"
#include "core/providers/known.h"
#include "features/printing/services/device_printer_transport.h"
#include "features/printing/services/printer_test_service.h"
#include "features/printing/services/receipt_job_dispatcher.h"
#include "features/settings/data/printer_repository.h"
#include "features/settings/presentation/installed_printer_dialog.h"
#include "features/printing/data/print_station_providers.h"
#include "features/settings/providers/printer_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"

#include <QVariantMap>

namespace quorvel {

namespace {

const QString kRemoveFailed = QStringLiteral("Couldn't remove the printer. Try again.");
const QString kRowTestFailed = QStringLiteral("Couldn't print. Check the printer and try again.");

// Parameters are taken by value so the coroutine's own frame keeps the repository and id alive
// while it waits. A coroutine lambda would keep its captures in the lambda object, which may be
// gone by then.
QCoro::Task<void> removeSavedPrinter(std::shared_ptr<PrinterRepository> repository, std::string id) {
  co_await repository->deletePrinter(std::move(id));
}

QCoro::Task<void> printRowTestPage(std::shared_ptr<PrinterTestService> service, PrinterConfig printer) {
  co_await service->printTestPage(std::move(printer));
}

}  // namespace

// An empty location or a missing command set adds no part, so no stray separator appears. A
// printer at "Bar" without a command set gives three parts: Bar, the type label and the transport
// label.
QString printerDetailLine(const PrinterConfig& printer) {
  QStringList parts;
  if (!printer.location.empty()) parts << QString::fromStdString(printer.location);
  parts << QString::fromStdString(printerTypeLabel(printer.type));
  parts << QString::fromStdString(printer.thermalTransportLabel());
  if (const auto commandSet = printer.thermalCommandSetLabel()) parts << QString::fromStdString(*commandSet);
  return parts.join(QStringLiteral(" | "));
}

QStringList printerTags(const PrinterConfig& printer, const AsyncValue<PrintStationSettings>& station) {
  QStringList tags{QString::fromStdString(printerRoleLabel(printer.role)),
                   QString::fromStdString(printerPaperSizeTag(printer.paperSize))};
  if (printer.isDefaultReceiptPrinter) tags << QStringLiteral("Default Receipt");
  // The hasValue() test has to come before value() is read. While the station is loading or
  // failed, the tag is left out.
  if (station.hasValue() && station.value().enabled && station.value().printerConfigId == printer.id)
    tags << QStringLiteral("Auto Print On This Device");
  return tags;
}

// A present value is tested before an error, so it decides the card even if an error comes with
// it. Without a value the card is off and not movable, and setPrintingEnabled() then refuses to
// write.
PrintingSwitchCard printingSwitchCard(const AsyncValue<bool>& printing) {
  if (printing.hasValue()) {
    if (printing.value()) return {true, true, QStringLiteral("Printing is on for this device.")};
    return {false, true,
            QStringLiteral("Printing is turned off on this device, including auto-print and receipts.")};
  }
  if (printing.hasError()) return {false, false, QStringLiteral("Couldn't load the printing switch.")};
  return {false, false, QStringLiteral("Loading printer settings...")};
}

PrinterSetupPanelModel::PrinterSetupPanelModel(QObject* parent)
    : ScreenModel(parent),
      rows_(std::make_unique<RowList<PrinterSetupRow>>(
          std::vector<RowRole<PrinterSetupRow>>{
              {"name", [](const PrinterSetupRow& row) { return QVariant(row.name); }},
              {"icon", [](const PrinterSetupRow& row) { return QVariant(row.icon); }},
              {"pill", [](const PrinterSetupRow& row) { return QVariant(row.pill); }},
              {"pillOn", [](const PrinterSetupRow& row) { return QVariant(row.pillOn); }},
              {"detail", [](const PrinterSetupRow& row) { return QVariant(row.detail); }},
              {"tags", [](const PrinterSetupRow& row) { return QVariant(row.tags); }},
              {"removeMessage", [](const PrinterSetupRow& row) { return QVariant(row.removeMessage); }}},
          [](const PrinterSetupRow& row) { return row.id; }, this)) {
  // Gives the card a status text and the list a loading state before the first rebuild(); a
  // default card has an empty status.
  card_ = printingSwitchCard(printing_.value());
  printersFact_.setLoading();
}

PrinterSetupPanelModel::~PrinterSetupPanelModel() = default;

void PrinterSetupPanelModel::rebuild() {
  card_ = printingSwitchCard(printing_.value());
  switch (factState(printers_.value())) {
    case FactState::failed: printersFact_.setFailed(printers_->error().error); break;
    case FactState::loading: printersFact_.setLoading(); break;
    case FactState::known: printersFact_.setKnown(true); break;
  }
  std::vector<PrinterSetupRow> rows;
  // Row n is built from printers()[n], the same lookup the row actions make. Sorting or filtering
  // here would make them act on the wrong printer.
  for (const PrinterConfig& printer : printers()) {
    rows.push_back({QString::fromStdString(printer.id), QString::fromStdString(printer.name),
                    printer.type == PrinterType::thermal ? QStringLiteral("receipt") : QStringLiteral("print"),
                    printer.enabled ? QStringLiteral("Configured") : QStringLiteral("Disabled"), printer.enabled,
                    printerDetailLine(printer), printerTags(printer, station_.value()), removeMessage(printer)});
  }
  // Rows are replaced before changed() goes out, so a handler that reads both the rows and the
  // properties finds them in step.
  rows_->replace(std::move(rows));
  Q_EMIT changed();
}

const std::vector<PrinterConfig>& PrinterSetupPanelModel::printers() const {
  // Returned by reference, so the empty list must outlive the call; a local vector would dangle.
  static const std::vector<PrinterConfig> none;
  return printers_->hasValue() ? printers_->value() : none;
}

void PrinterSetupPanelModel::setPrintingEnabled(bool on) {
  ProviderContainer* found = container();
  // movable is false until the stored switch value is known, which stops a write made from a
  // guessed position. card_ is left alone here, since rebuild() derives it from the watched value.
  if (!found || !card_.movable) return;
  try {
    found->read(printingEnabledProvider.notifier())->setEnabled(on);
  } catch (...) {
    // The card keeps showing the stored value; it has no message of its own.
    Q_EMIT changed();
  }
}

void PrinterSetupPanelModel::retry() {
  // Reloads the printer list alone; the switch and the station keep their values.
  if (ProviderContainer* found = container()) found->invalidate(printerConfigsProvider);
}

void PrinterSetupPanelModel::addPrinter() {
  showAppDialog(QPointer<QQuickItem>(view()), {QStringLiteral("Quorvel.Settings"), QStringLiteral("PrinterFormDialog")},
                QVariantMap{{QStringLiteral("printerId"), QString()}});
}

void PrinterSetupPanelModel::editPrinter(int row) {
  // Valid rows run from 0 to size - 1: with three printers, 3 is refused. While the list is not
  // loaded printers() is empty, so every row is refused.
  if (row < 0 || row >= int(printers().size())) return;
  showAppDialog(QPointer<QQuickItem>(view()), {QStringLiteral("Quorvel.Settings"), QStringLiteral("PrinterFormDialog")},
                QVariantMap{{QStringLiteral("printerId"), QString::fromStdString(printers()[std::size_t(row)].id)}});
}

QString PrinterSetupPanelModel::removeMessage(const PrinterConfig& printer) {
  // The name is isolated so that right-to-left text in it can't reorder the quotes and words
  // around it.
  return QStringLiteral("\"%1\" will be removed.").arg(isolated(QString::fromStdString(printer.name)));
}

// The returned task is dropped on purpose: a QCoro task starts at once and keeps running without
// its handle.
void PrinterSetupPanelModel::removeConfirmed(int row) { removeConfirmedNow(row); }

QCoro::Task<void> PrinterSetupPanelModel::removeConfirmedNow(int row) {
  ProviderContainer* found = container();
  if (!found || row < 0 || row >= int(printers().size())) co_return;
  // The id is copied before the wait, because a rebuilt list could put another printer at this
  // row. Nothing after the co_await touches the model.
  const std::string id = printers()[std::size_t(row)].id;
  const std::shared_ptr<PrinterRepository> repository = found->read(printerRepositoryProvider);
  AppNotifier::Work work = [repository, id] { return removeSavedPrinter(repository, id); };
  co_await runAndReport(view(), std::move(work), kRemoveFailed, QStringLiteral("Printer removed."));
}

std::shared_ptr<PrinterTestService> PrinterSetupPanelModel::testService() {
  // A service given through useTestService() is returned here too, so the default one is built
  // just when none is set and a container exists.
  if (testService_) return testService_;
  ProviderContainer* found = container();
  if (!found) return nullptr;
  auto preferences = found->read(devicePreferencesProvider);
  // The dispatcher gets a copy of preferences, as the service below still needs it and takes it by
  // move.
  auto dispatcher = std::make_shared<ReceiptJobDispatcher>(
      found->read(processStateProvider), DevicePrinterTransport::forDevice(), preferences,
      std::make_shared<WindowPrintDialog>(QPointer<QQuickItem>(view()), SystemPrinting::system()));
  testService_ = std::make_shared<PrinterTestService>(std::move(dispatcher), std::move(preferences));
  return testService_;
}

void PrinterSetupPanelModel::testPrinter(int row) { testPrinterNow(row); }

// Gives false for a bad row or when no service can be made; otherwise the result is what
// runAndReport returns.
QCoro::Task<bool> PrinterSetupPanelModel::testPrinterNow(int row) {
  if (row < 0 || row >= int(printers().size())) co_return false;
  // A whole copy, since both the work and the success message use it and the list may change
  // meanwhile. The enabled flag isn't checked here, so a disabled printer can be tested as well.
  const PrinterConfig printer = printers()[std::size_t(row)];
  std::shared_ptr<PrinterTestService> service = testService();
  if (!service) co_return false;
  AppNotifier::Work work = [service, printer] { return printRowTestPage(service, printer); };
  co_return co_await runAndReport(view(), std::move(work), kRowTestFailed,
                                  QStringLiteral("Test print sent to %1.").arg(isolated(QString::fromStdString(printer.name))));
}

}  // namespace quorvel
