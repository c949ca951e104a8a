/*
 * Saves and removes the restaurant's printers by handing the online writer a body to run. Each
 * public method copies the readers, the client and its argument into a lambda; the body then
 * checks the member's switch, finds the restaurant's printers collection and puts its changes on
 * the SetUpWrite it is given. Generating an id bypasses the writer and gives its answer directly.
 */
#include "features/settings/data/printer_repository.h"

#include "core/data/firestore/auto_id.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/errors/exceptions.h"
#include "features/auth/services/permission_checks.h"

namespace quorvel {

namespace {

constexpr std::string_view kPrintersSwitch = "printersWrite";

// The restaurant's printers, read at the moment of the run.
cloud::CollectionReference printersOf(const std::shared_ptr<cloud::CloudClient>& client,
                                      const PrinterRepository::BusinessIdReader& businessId) {
  // Called when the body runs, not when the save is requested, so the path follows the restaurant
  // signed in at that moment. An empty id is refused before it can become part of a document path.
  const std::string id = businessId();
  if (id.empty()) throw FriendlyMessageException("No restaurant is signed in.");
  return cloud::FirestoreBusinessPaths(client).printers(id);
}

// The parameters after write are taken by value because this coroutine suspends at the query: its
// frame must own them, not borrow them from the lambda that called it.
QCoro::Task<std::string> savePrinterBody(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client,
                                         PrinterRepository::BusinessIdReader businessId, MemberReader member,
                                         PrinterConfig printer) {
  requireSwitch(member(), kPrintersSwitch);
  const cloud::CollectionReference printers = printersOf(client, businessId);
  // Saving a printer without the flag skips this step, so the other printers keep theirs.
  if (printer.isDefaultReceiptPrinter) {
    const QueriedDocuments defaults =
        co_await write.queryEqual(printers, "isDefaultReceiptPrinter", cloud::Value(true));
    // The saved printer is left out since the merge below writes its own record. With p1 and p2
    // both flagged, saving p2 changes p1 alone; a new printer has an empty id, matches none, and
    // every flagged one is cleared.
    for (const auto& [data, id] : defaults)
      if (id != printer.id) write.change(printers.doc(id), cloud::ValueMap{{"isDefaultReceiptPrinter", false}});
  }
  const cloud::DocumentReference document = printer.id.empty() ? printers.newDoc() : printers.doc(printer.id);
  // The final document id is copied into the printer first, so a new printer's stored fields carry
  // the generated id instead of an empty one.
  cloud::ValueMap data = printer.copyWith(document.id()).toMap();
  data.set("updatedAt", cloud::FieldValue::serverTimestamp());
  data.set("createdAt", cloud::FieldValue::serverTimestamp());
  write.merge(document, std::move(data));
  co_return document.id();
}

QCoro::Task<void> deletePrinterBody(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client,
                                    PrinterRepository::BusinessIdReader businessId, MemberReader member,
                                    std::string printerId) {
  requireSwitch(member(), kPrintersSwitch);
  write.remove(printersOf(client, businessId).doc(printerId));
  // Keeps this a coroutine although it awaits nothing, so a refused switch or a missing restaurant
  // becomes the task's failure.
  co_return;
}

}  // namespace

PrinterRepository::PrinterRepository(BusinessIdReader businessId, std::shared_ptr<cloud::CloudClient> client,
                                     MemberReader member, std::shared_ptr<OnlineWriter> writer)
    : businessId_(std::move(businessId)),
      client_(std::move(client)),
      member_(std::move(member)),
      writer_(std::move(writer)) {}

QCoro::Task<std::string> PrinterRepository::savePrinter(PrinterConfig printer) const {
  // Not a coroutine: the writer's task keeps the writer and the body alive.
  return writer_->save([client = client_, businessId = businessId_, member = member_,
                        printer = std::move(printer)](SetUpWrite& write) {
    // Copies go to the body and the lambda keeps its own, so running it again would start from the
    // same printer.
    return savePrinterBody(write, client, businessId, member, printer);
  });
}

QCoro::Task<void> PrinterRepository::deletePrinter(std::string printerId) const {
  return writer_->saveVoid([client = client_, businessId = businessId_, member = member_,
                            printerId = std::move(printerId)](SetUpWrite& write) {
    return deletePrinterBody(write, client, businessId, member, printerId);
  });
}

// With no restaurant signed in this throws straight at the caller, as there is no task to carry
// the error.
std::string PrinterRepository::newPrinterId() const {
  return printersOf(client_, businessId_).newDoc().id();
}

}  // namespace quorvel
