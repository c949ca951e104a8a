#pragma once

#include "core/errors/exceptions.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// Every error on the road from a receipt to a printer reaches staff as this: a message shown
// unchanged, the error it translates, a technical detail (a spooler call and its code), and
// whether it is a known printer or set-up condition. Unexpected ones, and those with a detail,
// are reported by the dispatcher.
class PrinterFailure : public FriendlyMessageException {
 public:
  explicit PrinterFailure(const std::string& message, std::exception_ptr cause = nullptr,
                          std::optional<std::string> detail = std::nullopt, bool expected = true);

  std::string message() const { return what(); }
  const std::exception_ptr& cause() const { return cause_; }
  const std::optional<std::string>& detail() const { return detail_; }
  bool expected() const { return expected_; }
  // The message, then the detail, then the cause's text, joined with " | ".
  std::string toString() const;

 private:
  std::exception_ptr cause_;
  std::optional<std::string> detail_;
  bool expected_;
};

// This device's printing switch is off. Never turned into a PrinterFailure.
class PrintingDisabledException : public FriendlyMessageException {
 public:
  static constexpr std::string_view kMessage =
      "Printing is turned off on this device. Turn it on in Settings \u203a Printer Setup.";
  PrintingDisabledException() : FriendlyMessageException(std::string(kMessage)) {}
};

inline constexpr std::string_view kPrinterConnectMessage =
    "Couldn't connect to the printer. Check that it is on and connected.";
inline constexpr std::string_view kPrinterGeneralMessage = "Couldn't print. Check the printer and try again.";

// An error holding a PrinterFailure: the same one when `error` already holds one; a socket error
// or a time-out (NetworkException) gives the connect text, expected; anything else the general
// text, not expected. Either new failure carries `error` as its cause.
std::exception_ptr printerFailureOf(const std::exception_ptr& error);
// The PrinterFailure held by `error` (valid while `error` lives), or null.
const PrinterFailure* printerFailureIn(const std::exception_ptr& error);

std::string printerStoppedMessage(std::string_view host);

}  // namespace quorvel
