/*
 * Prints a table's final bill by turning it into a receipt document and handing that to the job
 * dispatcher. The public method only moves its arguments into a free coroutine, which checks the
 * station, renders, picks the number of copies and waits for the dispatcher to finish. Rendering
 * errors and dispatcher errors both surface from the returned task.
 */
#include "features/printing/services/session_bill_print_service.h"

#include "features/printing/services/receipt_job_dispatcher.h"
#include "features/printing/receipts/receipt_document_builder.h"

namespace quorvel {

namespace {

QCoro::Task<bool> printBillWork(std::shared_ptr<ReceiptJobDispatcher> dispatcher, SessionBillModel bill,
                                std::string businessName, ReceiptLayoutSettings layout, PrintStationSettings station,
                                bool training, std::optional<int> copies) {
  // Tested before rendering, so an unready station costs nothing and gives false rather than an
  // error.
  if (!station.isReady()) co_return false;
  ReceiptDocument document = ReceiptDocumentBuilder().buildSessionReceipt(bill, businessName, layout, training);
  // Read before the station is moved away below. Only an absent number falls back to the
  // station's: a given 0 is passed on as 0, and the dispatcher's clamp makes it 1.
  const int count = copies.value_or(station.printCopyCount);
  std::string jobName = bill.id + "-final-bill";
  QCoro::Task<void> printed = dispatcher->printDocument(count, std::move(document), std::move(jobName), std::move(station));
  co_await std::move(printed);
  co_return true;
}

}  // namespace

SessionBillPrintService::SessionBillPrintService(std::shared_ptr<ReceiptJobDispatcher> dispatcher)
    : dispatcher_(std::move(dispatcher)) {}

QCoro::Task<bool> SessionBillPrintService::printBill(SessionBillModel bill, std::string businessName,
                                                     ReceiptLayoutSettings layout, PrintStationSettings station,
                                                     bool training, std::optional<int> copies) const {
  // The task owns its own share of the dispatcher and all its arguments, so it may outlive this
  // service object.
  return printBillWork(dispatcher_, std::move(bill), std::move(businessName), std::move(layout), std::move(station),
                       training, copies);
}

}  // namespace quorvel
