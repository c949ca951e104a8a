/*
 * Checks the raw print path at two levels. The first test runs printOneCopyThroughSpooler against
 * a table of recorded fake calls and compares the order of those calls, the failure message and
 * its detail. The second runs printBytesThroughSpooler against a fake printer list and spooler, to
 * see which requests are refused before a copy goes out and how many copies an accepted one makes.
 * Both walk a table of cases and build new fakes for each row, so nothing recorded in one row
 * reaches the next.
 */
#include "core/errors/printer_failure.h"
#include "core/system_printers/raw_print_spooler.h"
#include "core/system_printers/system_printing.h"
#include "features/printing/services/device_printer_transport.h"
#include "printing_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

// Records each spooler call; the call named in `failing` returns 0 with `lastError`.
struct RecordingSpooler {
  // Compared as a whole list, so an extra, missing or reordered call fails the row.
  std::vector<std::string> calls;
  std::string failing;
  std::uint32_t lastError = 0;
  // Taken off the byte count that WritePrinter reports while the call itself still succeeds. With
  // the 8-byte ticket and a value of 3, the caller is told that 5 bytes were written.
  std::uint32_t shortBy = 0;
  std::u16string openedName;
  std::vector<std::u16string> docInfo;
  QByteArray written;

  // The lambdas hold `this`, so the recorder must stay alive and in place for as long as the
  // returned table is used.
  WindowsSpoolerCalls table() {
    WindowsSpoolerCalls t;
    auto result = [this](const char* name) { return failing == name ? 0 : 1; };
    t.openPrinter = [this, result](const char16_t* name, std::uintptr_t* handle, void* defaults) {
      calls.push_back("OpenPrinterW");
      openedName = name;
      EXPECT_EQ(defaults, nullptr);
      const int ok = result("OpenPrinterW");
      // The handle is set only on success. StartDocPrinterW then expects 0x42, which shows that
      // the opened handle was passed on.
      if (ok) *handle = 0x42;
      return ok;
    };
    t.startDocPrinter = [this, result](std::uintptr_t handle, std::uint32_t level, const char16_t* const* info) {
      calls.push_back("StartDocPrinterW");
      EXPECT_EQ(handle, 0x42u);
      EXPECT_EQ(level, 1u);
      // The middle entry may be null, and building a string from a null pointer is undefined, so
      // null is recorded as a marker text that the test can compare.
      docInfo = {info[0], info[1] ? std::u16string(info[1]) : u"<null>", info[2]};
      // StartDocPrinter answers with a job number, not a flag, so success is a nonzero value other
      // than 1 and 0 means failure.
      return static_cast<std::uint32_t>(result("StartDocPrinterW") ? 17 : 0);
    };
    t.startPagePrinter = [this, result](std::uintptr_t) {
      calls.push_back("StartPagePrinter");
      return result("StartPagePrinter");
    };
    t.writePrinter = [this, result](std::uintptr_t, const void* buffer, std::uint32_t count, std::uint32_t* done) {
      calls.push_back("WritePrinter");
      written = QByteArray(static_cast<const char*>(buffer), count);
      *done = count - shortBy;
      return result("WritePrinter");
    };
    // This call and the two after it succeed whatever `failing` says, because the cases only make
    // the opening, starting and writing steps fail.
    t.endPagePrinter = [this](std::uintptr_t) {
      calls.push_back("EndPagePrinter");
      return 1;
    };
    t.endDocPrinter = [this](std::uintptr_t) {
      calls.push_back("EndDocPrinter");
      return 1;
    };
    t.closePrinter = [this](std::uintptr_t) {
      calls.push_back("ClosePrinter");
      return 1;
    };
    // Not added to `calls`, so the expected lists have no entry for reading the error code.
    t.getLastError = [this] { return lastError; };
    return t;
  }
};

// Every step that succeeded must be undone in reverse order, and nothing else. When
// StartPagePrinter fails, for example, EndPagePrinter is absent but EndDocPrinter and ClosePrinter
// still follow. A failed WritePrinter needs all three, and a failed open needs none.
TEST(WindowsSpoolerSequence, EndsWhatWasStartedAndNamesTheFailingCall) {
  using Calls = std::vector<std::string>;
  const std::string printFailed = "Couldn't print on \"Bar Printer\". Check the printer and try again.";
  const struct {
    std::string failing;
    std::uint32_t shortBy;
    Calls calls;
    std::string message;  // empty: printed
    std::optional<std::string> detail;
  } cases[] = {
      {"", 0,
       {"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter", "WritePrinter", "EndPagePrinter", "EndDocPrinter",
        "ClosePrinter"},
       "", std::nullopt},
      {"OpenPrinterW", 0, {"OpenPrinterW"},
       "Couldn't open the printer \"Bar Printer\". Check that it is on and installed.",
       "OpenPrinter: Windows error 1801"},
      {"StartDocPrinterW", 0, {"OpenPrinterW", "StartDocPrinterW", "ClosePrinter"}, printFailed,
       "StartDocPrinter: Windows error 1801"},
      {"StartPagePrinter", 0, {"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter", "EndDocPrinter", "ClosePrinter"},
       printFailed, "StartPagePrinter: Windows error 1801"},
      {"WritePrinter", 0,
       {"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter", "WritePrinter", "EndPagePrinter", "EndDocPrinter",
        "ClosePrinter"},
       printFailed, "WritePrinter: Windows error 1801"},
      {"", 3,
       {"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter", "WritePrinter", "EndPagePrinter", "EndDocPrinter",
        "ClosePrinter"},
       "\"Bar Printer\" didn't receive the whole ticket. Try again.", std::nullopt},
  };
  for (const auto& c : cases) {
    // The error code is 1801 in every row, including the short write. That row expects no detail,
    // so the code may be reported only when a call really failed.
    RecordingSpooler spooler{.failing = c.failing, .lastError = 1801, .shortBy = c.shortBy};
    std::string message;
    std::optional<std::string> detail;
    try {
      // The ticket is 8 bytes: the escape byte, the @ sign and six letters.
      printOneCopyThroughSpooler(spooler.table(), "Bar Printer", QByteArray("\x1b@ticket", 8), "order_1-kitchen");
    } catch (const PrinterFailure& failure) {
      message = failure.message();
      detail = failure.detail();
      EXPECT_TRUE(failure.expected());
    }
    // If nothing was thrown, message and detail are still empty, which is what the printed row
    // expects.
    EXPECT_EQ(spooler.calls, c.calls) << c.failing;
    EXPECT_EQ(message, c.message) << c.failing;
    EXPECT_EQ(detail, c.detail) << c.failing;
    EXPECT_EQ(spooler.openedName, u"Bar Printer");
    // A failed open never reaches StartDocPrinterW, so there is no document info to compare. In
    // the other failing rows it is the job name, no output file and the RAW data type.
    if (!c.failing.empty() && c.failing != "OpenPrinterW") {
      EXPECT_EQ(spooler.docInfo, (std::vector<std::u16string>{u"order_1-kitchen", u"<null>", u"RAW"}));
    }
  }
}

// Installed printers as the system lists them, and a spooler that records each copy.
struct FakeSystem : SystemPrinting, RawPrintSpooler {
  // The first value is the one a print is addressed by and the second is the description: the
  // accepted row below asks for "Bar Printer", not "Bar".
  std::vector<InstalledPrinter> installed{{"Bar Printer", "Bar"}};
  std::vector<std::string> copies;
  std::vector<InstalledPrinter> installedPrinters() override { return installed; }
  QCoro::Task<bool> printPdf(std::string, std::string, LayoutStep) override { co_return true; }
  QCoro::Task<void> printCopy(std::string name, QByteArray bytes, std::string job) override {
    // One entry per copy with printer, job and size, such as "Bar Printer/job/3" for the bytes
    // "xyz".
    copies.push_back(name + "/" + job + "/" + std::to_string(bytes.size()));
    co_return;
  }
};

// A printer has to match an installed one exactly: "bar printer" is refused although "Bar Printer"
// is installed, and so is a network path that is not listed.
TEST(WindowsRawPrinter, RefusesBlankUninstalledAndEmptyBeforeAnySpoolerCall) {
  const struct {
    std::string name;
    QByteArray bytes;
    std::string message;  // empty: printed
  } cases[] = {
      {"  ", "x", "Choose a system printer."},
      {"\\\\host\\queue", "x", "Couldn't open the printer \"\\\\host\\queue\". Check that it is on and installed."},
      {"bar printer", "x", "Couldn't open the printer \"bar printer\". Check that it is on and installed."},
      {"Bar Printer", "", "Nothing to print."},
      {"Bar Printer", "xyz", ""},
  };
  for (const auto& c : cases) {
    // One object plays both roles, so it is passed twice to the call below.
    auto system = std::make_shared<FakeSystem>();
    int steps = 0;
    auto outcome = std::make_shared<testing::Followed>();
    auto task = testing::followTask(printBytesThroughSpooler(system, system, c.bytes, 9, "job",
                                                             [&]() -> QCoro::Task<void> {
                                                               ++steps;
                                                               co_return;
                                                             },
                                                             c.name),
                                    outcome);
    testing::spinUntil([&] { return outcome->done; });
    // The outcome means nothing until the task is done, so a task that never finishes ends the
    // test here.
    ASSERT_TRUE(outcome->done);
    if (c.message.empty()) {
      EXPECT_FALSE(outcome->error);
      EXPECT_EQ(system->copies, std::vector<std::string>(5, "Bar Printer/job/3")) << "9 copies clamped to 5";
      EXPECT_EQ(steps, 5);
      continue;
    }
    // Rethrowing a null exception pointer is undefined, so the test must stop here if no error was
    // stored.
    ASSERT_TRUE(outcome->error) << c.name;
    try {
      std::rethrow_exception(outcome->error);
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_TRUE(system->copies.empty()) << c.name;
    // The step callback runs once per copy, so a refusal must leave it uncalled as well.
    EXPECT_EQ(steps, 0);
  }
}

}  // namespace
}  // namespace quorvel
