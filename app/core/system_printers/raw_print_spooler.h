#pragma once

// Raw printer bytes through the system's spooler, one job per copy, each copy on its own
// short-lived worker (only the name, the bytes and the job name cross to it). Under _WIN32 the
// spooler is winspool.drv; elsewhere a CUPS raw job. Printer names go to the spooler as call
// arguments, never through a shell.

#include <QByteArray>
#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

class RawPrintSpooler {
 public:
  virtual ~RawPrintSpooler() = default;
  // One copy as one spooler job titled `jobName`; fails with the spooler's PrinterFailure.
  virtual QCoro::Task<void> printCopy(std::string printerName, QByteArray bytes, std::string jobName) = 0;

  // This platform's spooler.
  static std::shared_ptr<RawPrintSpooler> system();
};

// The seven spooler calls and GetLastError, as winspool.drv and kernel32.dll give them. Under
// _WIN32 they are bound to those libraries; tests record them through a fake.
struct WindowsSpoolerCalls {
  // Non-zero on success. `handle` receives the printer handle.
  std::function<std::int32_t(const char16_t* printerName, std::uintptr_t* handle, void* defaults)> openPrinter;
  // Level 1: the record holds the document name, a null output file and the data type "RAW".
  // Gives the job id, 0 on failure.
  std::function<std::uint32_t(std::uintptr_t handle, std::uint32_t level, const char16_t* const* docInfo1)>
      startDocPrinter;
  std::function<std::int32_t(std::uintptr_t handle)> startPagePrinter;
  std::function<std::int32_t(std::uintptr_t handle, const void* buffer, std::uint32_t count, std::uint32_t* written)>
      writePrinter;
  std::function<std::int32_t(std::uintptr_t handle)> endPagePrinter;
  std::function<std::int32_t(std::uintptr_t handle)> endDocPrinter;
  std::function<std::int32_t(std::uintptr_t handle)> closePrinter;
  std::function<std::uint32_t()> getLastError;
};

// One copy through the Windows spooler, on the calling thread: open, start the document and the
// page, write, then always end what was started and close what was opened. Fails with the
// PrinterFailure of the call that failed ("OpenPrinter: Windows error 1801" as its detail), or
// the short-write text.
void printOneCopyThroughSpooler(const WindowsSpoolerCalls& calls, const std::string& printerName,
                                const QByteArray& bytes, const std::string& jobName);

}  // namespace quorvel
