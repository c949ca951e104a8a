#pragma once

// Every print of the till passes through here: the printing switch is checked (and checked again
// when the job's turn comes in its printer's lane), the station becomes a target, the document is
// rendered for it and sent, one job at a time per physical printer across the whole process (the
// printers' lanes are a part of the ProcessState, shared by every dispatcher made over it).
// Every error but PrintingDisabledException reaches the caller as a PrinterFailure; unexpected
// ones and those with a detail are reported ("printer failure").

#include "features/printing/services/device_printer_transport.h"
#include "features/printing/receipts/receipt_document.h"
#include "features/printing/models/print_station_settings.h"

#include <QCoroTask>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

class DevicePreferences;
class ProcessState;
enum class PrinterPaperSize;

class ReceiptJobDispatcher {
 public:
  using CopyCounter = std::function<QCoro::Task<void>(int printed)>;

  // ArgumentError without a process state.
  ReceiptJobDispatcher(std::shared_ptr<ProcessState> process, std::shared_ptr<DevicePrinterTransport> transport,
                       std::shared_ptr<DevicePreferences> preferences, std::shared_ptr<PrintDialog> dialog = nullptr);

  // Copies are clamped to 1..5; those already printed are skipped (a negative count is 0).
  // onCopyPrinted is told the running total after each copy and waited for.
  QCoro::Task<void> printDocument(int copies, ReceiptDocument document, std::string jobName,
                                  PrintStationSettings station, int copiesAlreadyPrinted = 0,
                                  CopyCounter onCopyPrinted = {}) const;
  // Through the system print dialog; no lane.
  QCoro::Task<void> printWithDialog(ReceiptDocument document, std::string jobName, PrinterPaperSize paperSize) const;
  // One copy of ready-made raw bytes.
  QCoro::Task<void> sendBytes(QByteArray bytes, std::string jobName, PrintTarget target) const;

  // The lane keys of `process` that hold a running or waiting job.
  static std::size_t busyLanes(ProcessState& process);

  struct Parts;

 private:
  std::shared_ptr<const Parts> parts_;
};

}  // namespace quorvel
