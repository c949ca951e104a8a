#pragma once

// Moves a finished job to a physical printer, copy after copy, calling the copy step after each
// copy that left and waiting for it before the next.

#include "core/system_printers/system_printing.h"
#include "features/printing/services/print_target.h"

#include <QByteArray>
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

class RawPrintSpooler;

using CopyStep = std::function<QCoro::Task<void>()>;

inline constexpr std::chrono::seconds kPrinterTimeout{30};

// Raw bytes over TCP: one connection for every copy; each flush and the close are bounded by
// `timeout` (on the app's clock), the connect only by the system. A port outside 1..65535 is an
// argument error before anything connects. A refused connect is a NetworkException; a time-out
// or a socket error after connecting aborts the connection and fails with the "stopped
// printing" text; an error of the copy step aborts it and passes on unchanged.
QCoro::Task<void> sendOverNetwork(std::string host, int port, QByteArray bytes, int copies, CopyStep copySent,
                                  std::chrono::milliseconds timeout);

class DevicePrinterTransport {
 public:
  // The spooler is given only the names that `printing` lists as installed on this device.
  DevicePrinterTransport(std::chrono::milliseconds timeout, std::shared_ptr<RawPrintSpooler> spooler,
                         std::shared_ptr<SystemPrinting> printing);
  // The platform's spooler and printing, with the 30-second time-out.
  static std::shared_ptr<DevicePrinterTransport> forDevice();
  virtual ~DevicePrinterTransport() = default;

  // Network, Windows raw or USB (always refused); a system target is an argument error.
  virtual QCoro::Task<void> sendBytes(PrintTarget target, QByteArray bytes, int copies, std::string jobName,
                                      CopyStep copySent);
  // True when every copy finished; false at the first that did not (no later copy is printed).
  virtual QCoro::Task<bool> printPdf(SystemPrintTarget target, int copies, std::string jobName, CopyStep copySent,
                                     SystemPrinting::LayoutStep layout);

 private:
  std::chrono::milliseconds timeout_;
  std::shared_ptr<RawPrintSpooler> spooler_;
  std::shared_ptr<SystemPrinting> printing_;
};

// Raw bytes through the system spooler, one job per copy. A blank name is "Choose a Windows
// printer."; a name not installed here is refused before any spooler call.
QCoro::Task<void> printBytesThroughSpooler(std::shared_ptr<RawPrintSpooler> spooler,
                                           std::shared_ptr<SystemPrinting> printing, QByteArray bytes, int copies,
                                           std::string jobName, CopyStep copySent, std::string printerName);

inline int clampPrintCopies(int copies) { return copies < 1 ? 1 : copies > 5 ? 5 : copies; }

}  // namespace quorvel
