/*
 * Sorts a caught exception into what a device may read: a CloudException with an ordinary code
 * passes through, while other failures are logged in full and answered with a fixed text.
 */
#include "device_error.h"

#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"

namespace quorvel::cloudserver {

std::pair<std::string, std::string> deviceFacing(const std::exception& error, const std::string& what) {
  const auto* cloudError = dynamic_cast<const CloudException*>(&error);
  const std::string code = cloudError ? cloudError->code() : std::string("internal");
  if (cloudError && code != "internal" && code != "unavailable" && code != "unknown" && code != "data-loss")
    return {code, error.what()};
  ErrorReporter::deviceLog(
      QStringLiteral("quorvel-cloud: %1 failed: %2").arg(QString::fromStdString(what), QString::fromUtf8(error.what())));
  if (code == "unavailable") return {code, "The service is currently unavailable. Try again shortly."};
  // Unknown, data-loss and exceptions that are no CloudException all end here as internal.
  return {"internal", "The cloud could not answer this request."};
}

}  // namespace quorvel::cloudserver
