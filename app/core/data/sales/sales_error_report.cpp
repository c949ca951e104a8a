/*
 * Passes an error of the sales layer to one receiver. The overload that takes a file looks up the
 * file's receiver and hands it to the overload that takes a receiver, which calls it or, when it
 * is empty, falls back to reportToErrorReporter.
 */
#include "core/data/sales/sales_error_report.h"

#include "core/ledger/ledger_database.h"
#include "core/reporting/error_reporter.h"

#include <QString>

#include <type_traits>

namespace quorvel {

// The header only forward-declares LedgerDatabase and so spells the type out; this stops the build
// if the two drift apart.
static_assert(std::is_same_v<SalesErrorReceiver, LedgerDatabase::ProblemReceiver>);

const Provider<SalesErrorReceiver> salesErrorReceiverProvider{
    "salesErrorReceiverProvider", [](Ref&) { return SalesErrorReceiver(&reportToErrorReporter); }};

void reportToErrorReporter(const std::exception_ptr& error, const std::string& stack, const std::string& context) {
  ErrorReporter::report(error, QString::fromStdString(stack), QString::fromStdString(context), false);
}

void reportSalesError(const LedgerDatabase& file, const std::exception_ptr& error, const std::string& stack,
                      const std::string& context) {
  reportSalesError(file.problemReceiver(), error, stack, context);
}

void reportSalesError(const SalesErrorReceiver& receiver, const std::exception_ptr& error, const std::string& stack,
                      const std::string& context) {
  if (receiver) {
    const SalesErrorReceiver call = receiver;  // the receiver may replace itself while it runs
    call(error, stack, context);
  } else {
    reportToErrorReporter(error, stack, context);
  }
}

}  // namespace quorvel
