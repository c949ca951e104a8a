/*
 * Checks the one error type that printing code hands on. printerFailureOf turns any error into a
 * PrinterFailure and leaves an existing one alone, while printerFailureIn looks inside an
 * exception pointer and gives null when it holds something else. The remaining tests fix the
 * joined text form and two fixed messages.
 */
#include "core/errors/printer_failure.h"

#include "core/errors/error_types.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(PrinterFailureOf, KeepsAFailureAndTranslatesEveryOtherError) {
  const auto original = std::make_exception_ptr(PrinterFailure("No printer IP address is set.", nullptr,
                                                               std::string("OpenPrinter: Windows error 5"), true));
  // Pointer equality means the very same exception object, so translating twice can't wrap a
  // failure in another or lose its detail.
  EXPECT_EQ(printerFailureOf(original), original) << "the same object comes back";
  EXPECT_EQ(printerFailureIn(printerFailureOf(original))->detail(), "OpenPrinter: Windows error 5");

  // Network errors count as expected and get the connection text; everything else, even a friendly
  // message from elsewhere, gets the general printing text and counts as unexpected.
  const struct {
    const char* name;
    std::exception_ptr error;
    std::string message;
    bool expected;
  } cases[] = {
      {"socket error", std::make_exception_ptr(NetworkException("Connection refused")),
       "Couldn't connect to the printer. Check that it is on and connected.", true},
      {"time-out", std::make_exception_ptr(NetworkException("timed out", true)),
       "Couldn't connect to the printer. Check that it is on and connected.", true},
      {"argument error", std::make_exception_ptr(ArgumentError("Nothing to print.")),
       "Couldn't print. Check the printer and try again.", false},
      {"a friendly error of elsewhere", std::make_exception_ptr(FriendlyMessageException("Still loading. Try again.")),
       "Couldn't print. Check the printer and try again.", false},
      {"not an exception at all", std::make_exception_ptr(42), "Couldn't print. Check the printer and try again.",
       false},
  };
  for (const auto& c : cases) {
    // The raw pointer below owns nothing, so the translated error is held here while its members
    // are read.
    const std::exception_ptr translated = printerFailureOf(c.error);
    const PrinterFailure* failure = printerFailureIn(translated);
    ASSERT_NE(failure, nullptr) << c.name;
    EXPECT_EQ(failure->message(), c.message) << c.name;
    EXPECT_EQ(failure->expected(), c.expected) << c.name;
    // The original error stays attached as the cause, so the general text doesn't hide what
    // happened.
    EXPECT_EQ(failure->cause(), c.error) << c.name;
    EXPECT_FALSE(failure->detail()) << c.name;
  }
  // Looking is not translating: a foreign error gives null here, where printerFailureOf would have
  // made a failure of it.
  EXPECT_EQ(printerFailureIn(std::make_exception_ptr(std::runtime_error("x"))), nullptr);
}

TEST(PrinterFailure, TextFormJoinsMessageDetailAndCause) {
  // Parts that are absent leave no separator behind: a message alone has no bar, and a message
  // with only a cause gives "m | c".
  EXPECT_EQ(PrinterFailure("Choose a Windows printer.").toString(), "Choose a Windows printer.");
  EXPECT_EQ(PrinterFailure("Couldn't print on \"Bar\". Check the printer and try again.",
                           std::make_exception_ptr(std::runtime_error("spooler gone")),
                           std::string("WritePrinter: Windows error 6"))
                .toString(),
            "Couldn't print on \"Bar\". Check the printer and try again. | WritePrinter: Windows error 6 | spooler gone");
  EXPECT_EQ(PrinterFailure("m", std::make_exception_ptr(std::runtime_error("c"))).toString(), "m | c");
}

TEST(PrinterFailure, FixedTexts) {
  EXPECT_STREQ(PrintingDisabledException().what(),
               "Printing is turned off on this device. Turn it on in Settings \u203a Printer Setup.");
  EXPECT_EQ(printerStoppedMessage("192.168.1.50"),
            "The printer at 192.168.1.50 stopped printing. Check the paper, cover and power.");
}

}  // namespace
}  // namespace quorvel
