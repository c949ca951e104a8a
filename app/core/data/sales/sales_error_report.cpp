#include "core/data/sales/sales_error_report.h"

#include "core/reporting/error_reporter.h"

#include <QString>

namespace quorvel {

namespace {

SalesErrorReceiver& installedReceiver() {
  static SalesErrorReceiver receiver;
  return receiver;
}


}  // namespace

void reportSalesError(const std::exception_ptr& error, const std::string& stack, const std::string& context) {
  const auto& receiver = installedReceiver();
  if (receiver) {
    receiver(error, stack, context);
  } else {
    ErrorReporter::report(error, QString::fromStdString(stack), QString::fromStdString(context), false);
  }
}

void setSalesErrorReceiver(SalesErrorReceiver receiver) { installedReceiver() = std::move(receiver); }

}  // namespace quorvel
