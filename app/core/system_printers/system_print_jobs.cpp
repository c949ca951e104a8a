// This platform's bodies of RawPrintSpooler and SystemPrinting: CUPS jobs on Linux, winspool and
// QtPdf onto a QPrinter under _WIN32. Each job runs on its own worker with copied inputs. They
// make the module system_printing, which the app loads on its first printer list or job
// (system_printing_calls.cpp), so the print system's libraries stay out of the start.

#include "core/reporting/error_reporter.h"
#include "core/errors/printer_failure.h"
#include "core/system_printers/raw_print_spooler.h"
#include "core/system_printers/system_printing.h"
#include "core/system_printers/system_printing_module.h"

#include <QCoroFuture>
#include <QPrinterInfo>
#include <QtConcurrent/QtConcurrentRun>

#ifdef _WIN32
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <windows.h>
#else
#include <cups/cups.h>
#endif

namespace quorvel {

namespace {

// Runs `work` on a fresh worker; its error comes back to the caller unchanged.
QCoro::Task<void> onPrintWorker(std::function<void()> work) {
  // The worker catches whatever is thrown and returns it as the future's ordinary result, with
  // null for success, so an error of any type can cross between threads.
  QFuture<std::exception_ptr> running = QtConcurrent::run([work = std::move(work)]() -> std::exception_ptr {
    try {
      work();
      return nullptr;
    } catch (...) {
      return std::current_exception();
    }
  });
  const std::exception_ptr error = co_await running;
  // Rethrown on the awaiting side with its type intact, so a caller can still catch a
  // PrinterFailure as such.
  if (error) std::rethrow_exception(error);
}

std::string quotedQueue(const std::string& name) { return "\"" + name + "\""; }

#ifndef _WIN32

// One CUPS job of `format` on the queue, titled `title`; the detail names the failing call and
// the IPP status.
void cupsJob(const std::string& queue, const QByteArray& bytes, const std::string& title, const char* format) {
  const std::string failed = "Couldn't print on " + quotedQueue(queue) + ". Check the printer and try again.";
  // Always throws, so each check below ends the job at the first call that fails.
  auto fail = [&](const char* call) {
    throw PrinterFailure(failed, nullptr,
                         std::string(call) + ": CUPS error " + std::to_string(static_cast<int>(cupsLastError())), true);
  };
  // A job id of 0 means failure. CUPS_HTTP_DEFAULT stands for the calling thread's own connection,
  // so all the calls for one job have to stay on one thread.
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), 0, nullptr);
  if (job == 0) fail("cupsCreateJob");
  // The final 1 marks this as the job's last document, so CUPS does not wait for another before
  // processing it. The server answers "continue" when it is ready for the bytes.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), format, 1) != HTTP_STATUS_CONTINUE)
    fail("cupsStartDocument");
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), static_cast<std::size_t>(bytes.size())) !=
      HTTP_STATUS_CONTINUE) {
    // The document is ended even after a failed write, so the thread's connection is not left in
    // the middle of a request that a later job would run into.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
    fail("cupsWriteRequestData");
  }
  // The server's answer for the document as a whole arrives here, so a write that went through is
  // not yet a successful job.
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK) fail("cupsFinishDocument");
}

// Prints through CUPS with CUPS_FORMAT_RAW, which has the bytes passed to the printer without
// conversion; they must already be in the printer's own language.
class CupsRawSpooler final : public RawPrintSpooler {
 public:
  QCoro::Task<void> printCopy(std::string printerName, QByteArray bytes, std::string jobName) override {
    // The lambda copies the name, the bytes and the title, so the worker holds nothing that
    // belongs to this coroutine.
    QCoro::Task<void> job = onPrintWorker([printerName, bytes, jobName] { cupsJob(printerName, bytes, jobName, CUPS_FORMAT_RAW); });
    co_await std::move(job);
  }
};

#else

// Looks the spooler functions up by name at run time and wraps them in the plain types of
// WindowsSpoolerCalls. Either the whole set is returned or a PrinterFailure is thrown, so no call
// in it is empty. The library is not released here, which keeps the captured addresses valid after
// the return.
WindowsSpoolerCalls boundSpoolerCalls() {
  HMODULE spooler = LoadLibraryW(L"winspool.drv");
  // A handle lookup is enough here because kernel32.dll is already loaded in every Windows
  // process.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!spooler || !kernel) throw PrinterFailure("Couldn't load the Windows print spooler.", nullptr, std::nullopt, false);
  using Open = BOOL(WINAPI*)(LPWSTR, LPHANDLE, LPVOID);
  using StartDoc = DWORD(WINAPI*)(HANDLE, DWORD, LPBYTE);
  using HandleCall = BOOL(WINAPI*)(HANDLE);
  using Write = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD);
  using LastError = DWORD(WINAPI*)();
  // Only OpenPrinter and StartDocPrinter take text, hence the W forms for these two. The casts
  // from char16_t work because wchar_t is also 16 bits wide on Windows.
  auto open = reinterpret_cast<Open>(GetProcAddress(spooler, "OpenPrinterW"));
  auto startDoc = reinterpret_cast<StartDoc>(GetProcAddress(spooler, "StartDocPrinterW"));
  auto startPage = reinterpret_cast<HandleCall>(GetProcAddress(spooler, "StartPagePrinter"));
  auto write = reinterpret_cast<Write>(GetProcAddress(spooler, "WritePrinter"));
  auto endPage = reinterpret_cast<HandleCall>(GetProcAddress(spooler, "EndPagePrinter"));
  auto endDoc = reinterpret_cast<HandleCall>(GetProcAddress(spooler, "EndDocPrinter"));
  auto close = reinterpret_cast<HandleCall>(GetProcAddress(spooler, "ClosePrinter"));
  auto lastError = reinterpret_cast<LastError>(GetProcAddress(kernel, "GetLastError"));
  if (!open || !startDoc || !startPage || !write || !endPage || !endDoc || !close || !lastError)
    throw PrinterFailure("Couldn't load the Windows print spooler.", nullptr, std::nullopt, false);
  WindowsSpoolerCalls calls;
  calls.openPrinter = [open](const char16_t* name, std::uintptr_t* handle, void* defaults) -> std::int32_t {
    // Starting from null means that a failed open which leaves the handle alone reports 0.
    HANDLE h = nullptr;
    const BOOL ok = open(reinterpret_cast<LPWSTR>(const_cast<char16_t*>(name)), &h, defaults);
    *handle = reinterpret_cast<std::uintptr_t>(h);
    return ok;
  };
  calls.startDocPrinter = [startDoc](std::uintptr_t h, std::uint32_t level, const char16_t* const* info) {
    return static_cast<std::uint32_t>(
        startDoc(reinterpret_cast<HANDLE>(h), level, reinterpret_cast<LPBYTE>(const_cast<char16_t**>(info))));
  };
  calls.startPagePrinter = [startPage](std::uintptr_t h) -> std::int32_t { return startPage(reinterpret_cast<HANDLE>(h)); };
  calls.writePrinter = [write](std::uintptr_t h, const void* buffer, std::uint32_t count, std::uint32_t* written) {
    // DWORD is unsigned long, a different type from std::uint32_t, so the count is received in a
    // local and copied out, even when the write fails.
    DWORD done = 0;
    const BOOL ok = write(reinterpret_cast<HANDLE>(h), const_cast<void*>(buffer), count, &done);
    *written = done;
    return static_cast<std::int32_t>(ok);
  };
  calls.endPagePrinter = [endPage](std::uintptr_t h) -> std::int32_t { return endPage(reinterpret_cast<HANDLE>(h)); };
  calls.endDocPrinter = [endDoc](std::uintptr_t h) -> std::int32_t { return endDoc(reinterpret_cast<HANDLE>(h)); };
  calls.closePrinter = [close](std::uintptr_t h) -> std::int32_t { return close(reinterpret_cast<HANDLE>(h)); };
  // Windows keeps the last error per thread, so this must be called on the thread whose spooler
  // call failed.
  calls.getLastError = [lastError] { return static_cast<std::uint32_t>(lastError()); };
  return calls;
}

// Prints through winspool. The functions are looked up inside the worker for every copy, so a
// failure to load them reaches the caller through the awaited task, like any other print error.
class WinspoolSpooler final : public RawPrintSpooler {
 public:
  QCoro::Task<void> printCopy(std::string printerName, QByteArray bytes, std::string jobName) override {
    QCoro::Task<void> job = onPrintWorker([printerName, bytes, jobName] {
      // Bound on first use in this worker.
      printOneCopyThroughSpooler(boundSpoolerCalls(), printerName, bytes, jobName);
    });
    co_await std::move(job);
  }
};

#endif

class QtSystemPrinting final : public SystemPrinting {
 public:
  std::vector<InstalledPrinter> installedPrinters() override {
    std::vector<InstalledPrinter> printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
      printers.push_back({info.printerName().toStdString(), info.description().toStdString()});
    return printers;
  }

  // On both platforms url is used as the printer's name. The layout step runs first, on the
  // calling thread and outside the try below, so its errors reach the caller instead of becoming
  // false.
  QCoro::Task<bool> printPdf(std::string url, std::string jobName, LayoutStep layout) override {
    const QByteArray pdf = layout(PdfPageOffer{});
#ifndef _WIN32
    try {
      QCoro::Task<void> job = onPrintWorker([url, pdf, jobName] { cupsJob(url, pdf, jobName, "application/pdf"); });
      co_await std::move(job);
    } catch (const PrinterFailure& failure) {
      // Reported inside the handler, because current_exception only has the failure while it is
      // being handled. Only a PrinterFailure becomes false; other errors go on to the caller.
      ErrorReporter::report(std::current_exception(), {}, "printer failure");
      co_return false;
    }
    co_return true;
#else
    QPdfDocument document;
    QBuffer buffer;
    // The data has to be set before opening, since QBuffer ignores setData while it is open.
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    // An unreadable or empty document is turned away before painter.begin, which is what starts
    // the print job.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0) co_return false;
    QPrinter printer(QPrinterInfo::printerInfo(QString::fromStdString(url)), QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(jobName));
    QPainter painter;
    if (!painter.begin(&printer)) co_return false;
    for (int page = 0; page < document.pageCount(); ++page) {
      // painter.begin already provides the first page, so a new one is asked for only from the
      // second on: three pages need two calls.
      if (page > 0 && !printer.newPage()) co_return false;
      // The viewport is measured in printer pixels, so each page is rendered at the size it is
      // drawn and needs no further scaling.
      const QRect target = painter.viewport();
      const QImage image = document.render(page, target.size());
      painter.drawImage(target, image);
    }
    // Ending the painter finishes the job, and its result becomes the answer.
    co_return painter.end();
#endif
  }
};

}  // namespace

}  // namespace quorvel

// C linkage keeps the exported name unmangled, so it can be looked up by that exact text. The
// caller owns the new object.
extern "C" Q_DECL_EXPORT quorvel::RawPrintSpooler* quorvel_new_raw_print_spooler() {
#ifdef _WIN32
  return new quorvel::WinspoolSpooler();
#else
  return new quorvel::CupsRawSpooler();
#endif
}

// Exported by plain name like the factory above, and the caller owns this object too.
extern "C" Q_DECL_EXPORT quorvel::SystemPrinting* quorvel_new_system_printing() { return new quorvel::QtSystemPrinting(); }
