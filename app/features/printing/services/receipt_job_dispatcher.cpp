/*
 * Runs print jobs so that those for the same printer go one after another, whichever dispatcher
 * they came from. Station documents and ready-made bytes pass through inLane to the transport,
 * while dialog prints go straight to the dialog. The lanes live in the process state and are
 * shared by every dispatcher made over it. The public print calls are wrapped in inPrinterWords,
 * which turns errors into printer failures but lets the switched-off exception through. The
 * printing switch is read again when a queued job gets its turn, because it may have been turned
 * off during the wait.
 */
#include "features/printing/services/receipt_job_dispatcher.h"

#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/errors/printer_failure.h"
#include "core/platform/device_preferences.h"
#include "core/providers/completer.h"
#include "core/providers/process_state.h"
#include "features/printing/receipts/receipt_pdf_builder.h"
#include "features/printing/receipts/thermal_order_print_service.h"
#include "features/printing/models/printer_paper_size.h"
#include "features/printing/data/print_station_providers.h"

#include <map>

namespace quorvel {

// Jobs hold this through a shared pointer, so they can finish after the dispatcher itself is gone.
struct ReceiptJobDispatcher::Parts {
  std::shared_ptr<ProcessState> process;  // holds the lanes
  std::shared_ptr<DevicePrinterTransport> transport;
  std::shared_ptr<DevicePreferences> preferences;
  std::shared_ptr<PrintDialog> dialog;
};

namespace {

using DispatchParts = std::shared_ptr<const ReceiptJobDispatcher::Parts>;
using Job = std::function<QCoro::Task<void>()>;

constexpr const char* kNotFinished = "The print was cancelled or didn't finish.";

// Lane key -> the completion of the last job queued in it; a part of the process state, shared by
// every dispatcher made over it.
struct PrinterLanes {
  // A lane has an entry only while a job runs or waits in it; the last job to leave removes it.
  std::map<std::string, std::shared_ptr<Completer<bool>>> lanes;
};

void requirePrintingEnabled(const DispatchParts& parts) {
  if (!loadPrintingEnabledPreference(*parts->preferences)) throw PrintingDisabledException();
}

// `process` is held until the job has left its lane.
QCoro::Task<void> inLane(std::shared_ptr<ProcessState> process, std::string key, Job job) {
  auto& lanes = process->part<PrinterLanes>().lanes;
  std::shared_ptr<Completer<bool>> previous;
  // Only the last job in the lane needs to be known, since it waits for the one before it, and so
  // on down the chain.
  if (auto it = lanes.find(key); it != lanes.end()) previous = it->second;
  auto mine = std::make_shared<Completer<bool>>();
  lanes[key] = mine;  // before anything is awaited, so the next job queues behind this one
  std::exception_ptr error;
  try {
    if (previous) co_await previous->future();
    co_await job();
  } catch (...) {
    // Kept for later so that the lane is released first; leaving here would skip the completion
    // and the next job would wait forever.
    error = std::current_exception();
  }
  // Completed with true even after an error: a failed job frees the lane, and its error reaches
  // only its own caller.
  mine->complete(true);
  // Looked up again because other jobs may have joined or left during the waits. If A leaves while
  // B waits, the entry is B's and must stay; erasing it would let a third job start beside B.
  if (auto it = lanes.find(key); it != lanes.end() && it->second == mine) lanes.erase(it);
  if (error) std::rethrow_exception(error);
}

QCoro::Task<void> inPrinterWords(QCoro::Task<void> work) {
  std::exception_ptr failure;
  try {
    co_await std::move(work);
  } catch (const PrintingDisabledException&) {
    // Passed on unchanged so that callers can tell a switched-off device from a printer that
    // failed.
    throw;
  } catch (...) {
    failure = printerFailureOf(std::current_exception());
  }
  if (!failure) co_return;
  const PrinterFailure* translated = printerFailureIn(failure);
  // An expected failure without detail is not reported, only thrown; an unexpected one, or one
  // that carries detail, is reported as well.
  if (!translated->expected() || translated->detail())
    ErrorReporter::report(failure, {}, QStringLiteral("printer failure"));
  std::rethrow_exception(failure);
}

QCoro::Task<void> rawSend(DispatchParts parts, QByteArray bytes, int copies, std::string jobName, CopyStep copySent,
                          PrintTarget target) {
  // Refused before the lane is entered, so a wrong target never holds up other jobs.
  if (target.isSystem()) throw ArgumentError("A system printer is sent a PDF, not raw bytes.");
  std::string key = target.laneKey();
  // Captures by value because the job may wait long after this call's arguments are gone. The
  // lambda runs when inLane calls it, so the switch is read at the job's turn and not when it was
  // queued.
  Job job = [parts, bytes, copies, jobName, copySent, target]() -> QCoro::Task<void> {
    requirePrintingEnabled(parts);
    // For ready-made bytes this is the only limit. Copies from printDocumentWork are already
    // between 1 and 5, so they pass unchanged.
    return parts->transport->sendBytes(target, bytes, clampPrintCopies(copies), jobName, copySent);
  };
  QCoro::Task<void> laned = inLane(parts->process, std::move(key), std::move(job));
  co_await std::move(laned);
}

QCoro::Task<void> printPdfInLane(DispatchParts parts, SystemPrintTarget target, int copies, std::string jobName,
                                 CopyStep copySent, SystemPrinting::LayoutStep layout) {
  requirePrintingEnabled(parts);
  const bool finished = co_await parts->transport->printPdf(target, copies, jobName, copySent, layout);
  // A print that ends unfinished without an exception becomes an error here, so the caller can't
  // take it for success.
  if (!finished) throw PrinterFailure(kNotFinished);
}

// The count is shared because the copy step may be copied, and every copy must advance the same
// number. It goes up before the callback, which therefore receives the total so far: with 2 copies
// already printed, the next one reports 3.
QCoro::Task<void> copyCounted(std::shared_ptr<int> printed, ReceiptJobDispatcher::CopyCounter onCopyPrinted) {
  ++*printed;
  if (onCopyPrinted) co_await onCopyPrinted(*printed);
}

SystemPrinting::LayoutStep pdfLayoutOf(ReceiptDocument document, PrinterPaperSize paperSize) {
  // The step owns the document and can build it again for a different page offer. The one offered
  // margin is used on all four sides.
  return [document = std::move(document), paperSize](const PdfPageOffer& offer) {
    ReceiptPageFormat format;
    format.width = offer.width;
    format.height = offer.height;
    format.marginLeft = format.marginTop = format.marginRight = format.marginBottom = offer.margin;
    return ReceiptPdfBuilder().build(document, format, paperSize);
  };
}

QCoro::Task<void> printDocumentWork(DispatchParts parts, int copies, ReceiptDocument document, std::string jobName,
                                    PrintStationSettings station, int already,
                                    ReceiptJobDispatcher::CopyCounter onCopyPrinted) {
  requirePrintingEnabled(parts);
  // Throws for a missing address or USB device before anything is queued or rendered.
  const PrintTarget target = PrintTarget::fromStation(station);
  const PrinterPaperSize paperSize = station.parsedPaperSize();
  // The limit applies to the total, not to what is left: 7 copies with 2 already printed become 5
  // - 2 = 3. A negative count of printed copies is taken as 0.
  const int wanted = clampPrintCopies(copies);
  const int done = already < 0 ? 0 : already;
  const int remaining = wanted - done;
  // Enough copies were already printed, so this succeeds without touching the printer or the
  // callback.
  if (remaining <= 0) co_return;
  auto printed = std::make_shared<int>(done);
  CopyStep copySent = [printed, onCopyPrinted] { return copyCounted(printed, onCopyPrinted); };
  // This branch moves the document into the layout step, so it must return before the raw
  // rendering below, which needs the document intact.
  if (const auto* system = std::get_if<SystemPrintTarget>(&target.kind)) {
    Job job = [parts, target = *system, remaining, jobName, copySent,
               layout = pdfLayoutOf(std::move(document), paperSize)] {
      return printPdfInLane(parts, target, remaining, jobName, copySent, layout);
    };
    QCoro::Task<void> laned = inLane(parts->process, target.laneKey(), std::move(job));
    co_await std::move(laned);
    co_return;
  }
  // Raw rendering happens before the job enters its lane.
  QByteArray bytes = ThermalOrderPrintService().buildDocumentBytes(document, station.columnsPerLine, paperSize);
  QCoro::Task<void> sent = rawSend(parts, std::move(bytes), remaining, std::move(jobName), std::move(copySent), target);
  co_await std::move(sent);
}

// Takes no lane, so a dialog left open does not hold up queued jobs.
QCoro::Task<void> printWithDialogWork(DispatchParts parts, ReceiptDocument document, std::string jobName,
                                      PrinterPaperSize paperSize) {
  requirePrintingEnabled(parts);
  if (!parts->dialog) throw StateError("No print dialog is set up on this device.");
  SystemPrinting::LayoutStep layout = pdfLayoutOf(std::move(document), paperSize);
  QCoro::Task<bool> printed = parts->dialog->print(jobName, std::move(layout));
  const bool finished = co_await std::move(printed);
  if (!finished) throw PrinterFailure(kNotFinished);
}

}  // namespace

ReceiptJobDispatcher::ReceiptJobDispatcher(std::shared_ptr<ProcessState> process,
                                           std::shared_ptr<DevicePrinterTransport> transport,
                                           std::shared_ptr<DevicePreferences> preferences,
                                           std::shared_ptr<PrintDialog> dialog) {
  // Without a process state there would be nowhere to keep the lanes. A missing dialog is accepted
  // here and refused only when a dialog print is requested.
  if (!process) throw ArgumentError("a receipt job dispatcher needs the process state");
  parts_ = std::make_shared<const Parts>(
      Parts{std::move(process), std::move(transport), std::move(preferences), std::move(dialog)});
}

QCoro::Task<void> ReceiptJobDispatcher::printDocument(int copies, ReceiptDocument document, std::string jobName,
                                                      PrintStationSettings station, int copiesAlreadyPrinted,
                                                      CopyCounter onCopyPrinted) const {
  // parts_ is copied into the work at the call, so the returned task does not depend on this
  // dispatcher staying alive.
  return inPrinterWords(printDocumentWork(parts_, copies, std::move(document), std::move(jobName), std::move(station),
                                          copiesAlreadyPrinted, std::move(onCopyPrinted)));
}

QCoro::Task<void> ReceiptJobDispatcher::printWithDialog(ReceiptDocument document, std::string jobName,
                                                        PrinterPaperSize paperSize) const {
  return inPrinterWords(printWithDialogWork(parts_, std::move(document), std::move(jobName), paperSize));
}

QCoro::Task<void> ReceiptJobDispatcher::sendBytes(QByteArray bytes, std::string jobName, PrintTarget target) const {
  // One copy, with an empty copy step because there is no progress to count.
  return inPrinterWords(rawSend(parts_, std::move(bytes), 1, std::move(jobName), {}, std::move(target)));
}

// Counts printers with a running or waiting job, not the jobs: three jobs queued for one printer
// count as 1.
std::size_t ReceiptJobDispatcher::busyLanes(ProcessState& process) { return process.part<PrinterLanes>().lanes.size(); }

}  // namespace quorvel
