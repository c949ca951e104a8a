#pragma once

// The test page of a saved or unsaved printer, sent straight to it outside the sales file's
// print queue: raw bytes to a thermal printer's own target, or the system print dialog for a
// full-page printer.

#include <QCoroTask>

#include <memory>

namespace quorvel {

class DevicePreferences;
class ReceiptJobDispatcher;
struct PrinterConfig;

class PrinterTestService {
 public:
  PrinterTestService(std::shared_ptr<const ReceiptJobDispatcher> dispatcher,
                     std::shared_ptr<DevicePreferences> preferences);

  // Fails with PrintingDisabledException while this device's printing switch is off (before any
  // target is built), with the target's PrinterFailure for a missing address or USB device, and
  // with the dispatcher's failures.
  QCoro::Task<void> printTestPage(PrinterConfig printer) const;

 private:
  std::shared_ptr<const ReceiptJobDispatcher> dispatcher_;
  std::shared_ptr<DevicePreferences> preferences_;
};

}  // namespace quorvel
