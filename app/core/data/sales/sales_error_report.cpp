#include "core/data/sales/sales_error_report.h"

#include <QtGlobal>

namespace quorvel {

namespace {

SalesErrorReceiver& installedReceiver() {
  static SalesErrorReceiver receiver;
  return receiver;
}

// Until the app's error reporter is wired in, only the context reaches the log: messages may hold
// stored values that are not to leave the sales file unscrubbed.
void logOnly(const std::exception_ptr&, const std::string&, const std::string& context) {
  qWarning("sales error: %s", context.c_str());
}

}  // namespace

void reportSalesError(const std::exception_ptr& error, const std::string& stack, const std::string& context) {
  const auto& receiver = installedReceiver();
  if (receiver) {
    receiver(error, stack, context);
  } else {
    logOnly(error, stack, context);
  }
}

void setSalesErrorReceiver(SalesErrorReceiver receiver) { installedReceiver() = std::move(receiver); }

}  // namespace quorvel
