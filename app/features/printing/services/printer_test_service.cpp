/*
 * Builds a test page for one printer and sends it by the route that printer supports. The printing
 * switch is checked first, then the target is resolved, and only then is the page rendered. A raw
 * page goes through the dispatcher's lanes and waits behind other jobs for the same printer, while
 * a dialog page takes no lane.
 */
#include "features/printing/services/printer_test_service.h"

#include "core/errors/printer_failure.h"
#include "features/printing/services/print_target.h"
#include "features/printing/services/receipt_job_dispatcher.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/thermal_order_print_service.h"
#include "features/printing/models/printer_config.h"
#include "features/printing/data/print_station_providers.h"

namespace quorvel {

namespace {

ReceiptDocument testPageOf(const PrinterConfig& printer, const std::optional<std::string>& address) {
  return ReceiptDocumentBuilder().buildTestReceipt(address, printer.location,
                                                   printerConnectionModeLabel(printer.connectionType), printer.port,
                                                   printer.name);
}

}  // namespace

PrinterTestService::PrinterTestService(std::shared_ptr<const ReceiptJobDispatcher> dispatcher,
                                       std::shared_ptr<DevicePreferences> preferences)
    : dispatcher_(std::move(dispatcher)), preferences_(std::move(preferences)) {}

// The printer is taken by value, so the coroutine owns its settings while it is suspended.
QCoro::Task<void> PrinterTestService::printTestPage(PrinterConfig printer) const {
  // Copies kept in the frame: the service may go while the page is on its way.
  const auto dispatcher = dispatcher_;
  // preferences_ is read before the first co_await, so no member is needed after the coroutine
  // suspends.
  if (!loadPrintingEnabledPreference(*preferences_)) throw PrintingDisabledException();
  const std::optional<PrintTarget> target = PrintTarget::thermalForConfig(printer);
  const std::string jobName = printer.name + " Test Print";
  if (!target) {
    co_await dispatcher->printWithDialog(testPageOf(printer, std::nullopt), jobName, printer.paperSize);
    co_return;
  }
  std::optional<std::string> address;
  // Taken from the resolved target, so the page shows the trimmed host that is really used; other
  // kinds of target pass no address.
  if (const auto* network = std::get_if<NetworkPrintTarget>(&target->kind)) address = network->host;
  const QByteArray bytes =
      ThermalOrderPrintService().buildDocumentBytes(testPageOf(printer, address), printer.columnsPerLine, printer.paperSize);
  co_await dispatcher->sendBytes(bytes, jobName, *target);
}

}  // namespace quorvel
