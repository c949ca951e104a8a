/*
 * Sends print data by the route the target's kind selects: a TCP connection, the raw spooler, or
 * system printing for PDFs, with USB refused. Each route sends one copy at a time and awaits the
 * caller's step after it, so a count kept there does not run ahead of the copies handed over. The
 * network route turns socket signals into awaited outcomes and therefore needs a running event
 * loop. The transport class only picks the route and passes its time-out and services to free
 * coroutines that own their arguments.
 */
#include "features/printing/services/device_printer_transport.h"

#include "core/errors/error_types.h"
#include "core/errors/printer_failure.h"
#include "core/platform/clock.h"
#include "core/system_printers/raw_print_spooler.h"
#include "core/providers/completer.h"
#include "core/format/text_trim.h"
#include "features/printing/models/installed_printer_words.h"

#include <QTcpSocket>

#include <algorithm>

namespace quorvel {

namespace {

enum class SocketWait { done, failed, timedOut };

// Waits until `done` holds (checked on every progress signal), the socket reports an error, or
// the time-out passes.
QCoro::Task<SocketWait> waitOnSocket(QTcpSocket* socket, std::function<bool()> done,
                                     std::optional<std::chrono::milliseconds> timeout) {
  // Checked before connecting, because a condition that already holds may bring no further signal.
  if (done()) co_return SocketWait::done;
  Completer<int> outcome;
  // Destroyed with this frame, which disconnects all four handlers from a socket that lives on.
  QObject context;
  auto finish = [outcome](SocketWait how) mutable {
    // The first outcome wins. Later signals or a late timer find the completer done and change
    // nothing.
    if (!outcome.isCompleted()) outcome.complete(static_cast<int>(how));
  };
  auto check = [finish, done]() mutable {
    if (done()) finish(SocketWait::done);
  };
  QObject::connect(socket, &QTcpSocket::connected, &context, check);
  QObject::connect(socket, &QTcpSocket::bytesWritten, &context, check);
  QObject::connect(socket, &QTcpSocket::disconnected, &context, check);
  QObject::connect(socket, &QAbstractSocket::errorOccurred, &context, [finish]() mutable { finish(SocketWait::failed); });
  std::unique_ptr<ClockTimer> timer;
  // Without a time-out the wait ends only when the condition holds or the socket reports an error.
  if (timeout) timer = Clock::current().startTimer(*timeout, [finish]() mutable { finish(SocketWait::timedOut); });
  const int how = co_await outcome.future();
  co_return static_cast<SocketWait>(how);
}

// The cause is built before the abort, while the socket still has its error text. A time-out gets
// its own text, as the socket has no error to describe then. The abort drops unsent data.
[[noreturn]] void printerStopped(QTcpSocket& socket, const std::string& host, SocketWait how) {
  const std::exception_ptr cause =
      std::make_exception_ptr(how == SocketWait::timedOut ? NetworkException("the printer did not take the data in time", true)
                                                          : NetworkException(socket.errorString().toStdString()));
  socket.abort();
  throw PrinterFailure(printerStoppedMessage(host), cause, std::nullopt, true);
}

}  // namespace

QCoro::Task<void> sendOverNetwork(std::string host, int port, QByteArray bytes, int copies, CopyStep copySent,
                                  std::chrono::milliseconds timeout) {
  // QTcpSocket would wrap a larger port onto another service.
  if (port < 1 || port > 65535) throw ArgumentError("printer port " + std::to_string(port) + " is outside 1..65535");
  auto socket = std::make_unique<QTcpSocket>();
  // The conditions below capture this plain pointer; the frame owns the socket and outlives every
  // wait on it.
  QTcpSocket* s = socket.get();
  s->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
  const std::function<bool()> isConnected = [s] { return s->state() == QAbstractSocket::ConnectedState; };
  // Flushed only while still connected: a printer that hung up has not taken the ticket.
  const std::function<bool()> isFlushed = [s] {
    return s->bytesToWrite() == 0 && s->state() == QAbstractSocket::ConnectedState;
  };
  const std::function<bool()> isClosed = [s] { return s->state() == QAbstractSocket::UnconnectedState; };
  const SocketWait connected = co_await waitOnSocket(s, isConnected, std::nullopt);
  if (connected != SocketWait::done) {
    // Read before the abort, so the exception carries the reason for the failed connection.
    const std::string why = s->errorString().toStdString();
    s->abort();
    throw NetworkException(why);
  }
  for (int copy = 0; copy < copies; ++copy) {
    // The socket buffers the whole copy, so a short count means that the write failed.
    if (s->write(bytes) != bytes.size()) printerStopped(*s, host, SocketWait::failed);
    // The time-out applies to each copy anew. Flushed means the operating system has taken the
    // bytes, not that the paper is out.
    const SocketWait flushed = co_await waitOnSocket(s, isFlushed, timeout);
    if (flushed != SocketWait::done) printerStopped(*s, host, flushed);
    if (copySent) {
      try {
        co_await copySent();
      } catch (...) {
        // If the caller's step fails, the connection is cut and the remaining copies are not sent.
        s->abort();
        throw;
      }
    }
  }
  s->disconnectFromHost();
  // Closing first sends what is still pending. A failure here is thrown as a stopped printer even
  // though every copy has been counted.
  const SocketWait closed = co_await waitOnSocket(s, isClosed, timeout);
  if (closed != SocketWait::done) printerStopped(*s, host, closed);
}

// The checks run before anything is sent: a chosen name, some bytes, then an exact match with an
// installed printer. The copy count is clamped here, whereas the network route takes it as given.
QCoro::Task<void> printBytesThroughSpooler(std::shared_ptr<RawPrintSpooler> spooler,
                                           std::shared_ptr<SystemPrinting> printing, QByteArray bytes, int copies,
                                           std::string jobName, CopyStep copySent, std::string printerName) {
  if (isBlankText(printerName)) throw PrinterFailure(installed_printer_words::kChoosePrinter);
  if (bytes.isEmpty()) throw ArgumentError("Nothing to print.");
  // Only a printer installed on this device: a \\host\queue name would connect out with the
  // user's credentials.
  const auto installed = printing->installedPrinters();
  if (std::none_of(installed.begin(), installed.end(), [&](const InstalledPrinter& p) { return p.url == printerName; }))
    throw PrinterFailure("Couldn't open the printer \"" + printerName + "\". Check that it is on and installed.");
  const int count = clampPrintCopies(copies);
  for (int copy = 0; copy < count; ++copy) {
    // Each copy is its own call to the spooler under the same job name, which leaves room for the
    // caller's step in between.
    QCoro::Task<void> copied = spooler->printCopy(printerName, bytes, jobName);
    co_await std::move(copied);
    if (copySent) co_await copySent();
  }
}

namespace {

QCoro::Task<void> refuseUsb() {
  throw PrinterFailure("USB printing works only on the Android device the printer is plugged into.");
  // Never reached, but it makes this a coroutine, so the failure arrives when the task is awaited
  // and not at the call.
  co_return;
}

QCoro::Task<bool> printPdfCopies(std::shared_ptr<SystemPrinting> printing, SystemPrintTarget target, int copies,
                                 std::string jobName, CopyStep copySent, SystemPrinting::LayoutStep layout) {
  const auto installed = printing->installedPrinters();
  if (std::none_of(installed.begin(), installed.end(),
                   [&](const InstalledPrinter& p) { return p.url == target.printerUrl; }))
    throw PrinterFailure("This printer is no longer available on this device.");
  for (int copy = 0; copy < copies; ++copy) {
    QCoro::Task<bool> printed = printing->printPdf(target.printerUrl, jobName, layout);
    const bool finished = co_await std::move(printed);
    // Stops at the first copy not finished. With three copies and the second unfinished, the
    // caller's step has run once and the result is false.
    if (!finished) co_return false;
    if (copySent) co_await copySent();
  }
  co_return true;
}

}  // namespace

DevicePrinterTransport::DevicePrinterTransport(std::chrono::milliseconds timeout,
                                               std::shared_ptr<RawPrintSpooler> spooler,
                                               std::shared_ptr<SystemPrinting> printing)
    : timeout_(timeout), spooler_(std::move(spooler)), printing_(std::move(printing)) {}

std::shared_ptr<DevicePrinterTransport> DevicePrinterTransport::forDevice() {
  return std::make_shared<DevicePrinterTransport>(kPrinterTimeout, RawPrintSpooler::system(), SystemPrinting::system());
}

// Not a coroutine itself: it moves or copies what the chosen route needs into that route's frame,
// so the returned task does not depend on this call's locals or on the transport. For the same
// reason the error for a system printer is thrown at the call.
QCoro::Task<void> DevicePrinterTransport::sendBytes(PrintTarget target, QByteArray bytes, int copies,
                                                    std::string jobName, CopyStep copySent) {
  if (const auto* network = std::get_if<NetworkPrintTarget>(&target.kind))
    return sendOverNetwork(network->host, network->port, std::move(bytes), copies, std::move(copySent), timeout_);
  if (const auto* windows = std::get_if<WindowsRawPrintTarget>(&target.kind))
    return printBytesThroughSpooler(spooler_, printing_, std::move(bytes), copies, std::move(jobName),
                                    std::move(copySent), windows->printerName);
  if (std::holds_alternative<UsbPrintTarget>(target.kind)) return refuseUsb();
  throw ArgumentError("A system printer is sent a PDF, not raw bytes.");
}

QCoro::Task<bool> DevicePrinterTransport::printPdf(SystemPrintTarget target, int copies, std::string jobName,
                                                   CopyStep copySent, SystemPrinting::LayoutStep layout) {
  // The shared pointer is copied into the task, which keeps the printing service alive even if the
  // transport goes first.
  return printPdfCopies(printing_, std::move(target), copies, std::move(jobName), std::move(copySent),
                        std::move(layout));
}

}  // namespace quorvel
