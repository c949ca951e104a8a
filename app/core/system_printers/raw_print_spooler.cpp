/*
 * Sends one block of bytes to a Windows printer as a single spooler job, reaching the system only
 * through the calls it is given. The order is fixed: open, start the document, start the page,
 * write. The handle and two flags record how far that got, and finish undoes just that much in
 * reverse, after success and failure alike.
 */
#include "core/system_printers/raw_print_spooler.h"

#include "core/errors/printer_failure.h"

#include <QString>

#include <vector>

namespace quorvel {

namespace {

std::u16string utf16Of(const std::string& text) {
  const QString q = QString::fromStdString(text);
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<std::size_t>(q.size()));
}

std::string quotedPrinter(const std::string& name) { return "\"" + name + "\""; }

[[noreturn]] void spoolerCallFailed(const WindowsSpoolerCalls& calls, const std::string& message, const char* call) {
  // Read before the exception leaves, since the closing calls made by finish can replace the
  // thread's last error.
  const std::uint32_t code = calls.getLastError();
  throw PrinterFailure(message, nullptr, std::string(call) + ": Windows error " + std::to_string(code), true);
}

}  // namespace

void printOneCopyThroughSpooler(const WindowsSpoolerCalls& calls, const std::string& printerName,
                                const QByteArray& bytes, const std::string& jobName) {
  const std::u16string name = utf16Of(printerName);
  const std::u16string document = utf16Of(jobName);
  const std::u16string dataType = u"RAW";
  std::uintptr_t handle = 0;
  bool docStarted = false;
  bool pageStarted = false;
  auto finish = [&] {
    if (pageStarted) calls.endPagePrinter(handle);
    if (docStarted) calls.endDocPrinter(handle);
    if (handle != 0) calls.closePrinter(handle);
  };
  try {
    if (!calls.openPrinter(name.c_str(), &handle, nullptr)) {
      // Cleared in case the failed call wrote to it, so finish does not close a printer that was
      // never opened.
      handle = 0;
      spoolerCallFailed(calls, "Couldn't open the printer " + quotedPrinter(printerName) +
                                   ". Check that it is on and installed.",
                        "OpenPrinter");
    }
    const std::string printFailed =
        "Couldn't print on " + quotedPrinter(printerName) + ". Check the printer and try again.";
    // The three pointers follow the field order of DOC_INFO_1. They borrow from the strings above,
    // which outlive the call.
    const char16_t* docInfo[3] = {document.c_str(), nullptr, dataType.c_str()};
    if (calls.startDocPrinter(handle, 1, docInfo) == 0) spoolerCallFailed(calls, printFailed, "StartDocPrinter");
    docStarted = true;
    if (!calls.startPagePrinter(handle)) spoolerCallFailed(calls, printFailed, "StartPagePrinter");
    pageStarted = true;
    std::uint32_t written = 0;
    const auto count = static_cast<std::uint32_t>(bytes.size());
    if (!calls.writePrinter(handle, bytes.constData(), count, &written))
      spoolerCallFailed(calls, printFailed, "WritePrinter");
    // A write can succeed and still take fewer bytes: 500 of 800 counts as a failure, with no
    // Windows error to quote.
    if (written != count)
      throw PrinterFailure(quotedPrinter(printerName) + " didn't receive the whole ticket. Try again.");
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace quorvel
