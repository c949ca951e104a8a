/*
 * Turns errors met while printing into one type that carries a staff message, and can write out
 * the whole chain of causes as text. printerFailureOf first looks for an existing PrinterFailure,
 * so translating an error twice doesn't wrap it twice.
 */
#include "core/errors/printer_failure.h"

#include "core/errors/error_types.h"

namespace quorvel {

PrinterFailure::PrinterFailure(const std::string& message, std::exception_ptr cause,
                               std::optional<std::string> detail, bool expected)
    : FriendlyMessageException(message), cause_(std::move(cause)), detail_(std::move(detail)), expected_(expected) {}

namespace {

std::string printerCauseText(const std::exception_ptr& cause) {
  try {
    // The cause must not be null, because rethrowing a null pointer is undefined; toString checks
    // before it calls.
    std::rethrow_exception(cause);
  } catch (const PrinterFailure& failure) {
    // This handler must come before std::exception, a base of PrinterFailure, or the inner
    // failure's detail and own cause would be lost. With a NetworkException saying "timed out" as
    // cause, the connect message ends in " | timed out".
    return failure.toString();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

std::string PrinterFailure::toString() const {
  std::string text = what();
  if (detail_) text += " | " + *detail_;
  if (cause_) text += " | " + printerCauseText(cause_);
  return text;
}

const PrinterFailure* printerFailureIn(const std::exception_ptr& error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const PrinterFailure& failure) {
    return &failure;
  } catch (...) {
    return nullptr;
  }
}

std::exception_ptr printerFailureOf(const std::exception_ptr& error) {
  if (printerFailureIn(error)) return error;
  try {
    // With a null error nothing is thrown, and control falls through to the general failure with a
    // null cause.
    if (error) std::rethrow_exception(error);
  } catch (const NetworkException&) {
    return std::make_exception_ptr(PrinterFailure(std::string(kPrinterConnectMessage), error, std::nullopt, true));
  } catch (...) {
  }
  return std::make_exception_ptr(PrinterFailure(std::string(kPrinterGeneralMessage), error, std::nullopt, false));
}

std::string printerStoppedMessage(std::string_view host) {
  return "The printer at " + std::string(host) + " stopped printing. Check the paper, cover and power.";
}

}  // namespace quorvel
