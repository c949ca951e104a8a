// The system's spooler and printing against a private cupsd: a raw queue that captures each
// job's bytes and title, and a closed queue.

#include "core/errors/printer_failure.h"
#include "core/system_printers/raw_print_spooler.h"
#include "core/system_printers/system_printing.h"
#include "features/printing/services/device_printer_transport.h"
#include "printing_test_support.h"
#include "support/private_cupsd.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The server is static because gtest builds a new fixture object for each test, while all the
// tests here share one cupsd.
class SystemQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The third value, false, makes the queue refuse jobs. It is still installed, so a print to it
    // gets past the installed check and fails at the spooler.
    cupsd_ = new testing::PrivateCupsd({{"capture", "Capture"}, {"closed", "Closed", false}});
  }
  static void TearDownTestSuite() {
    delete cupsd_;
    cupsd_ = nullptr;
  }
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without cupsd reports
    // skipped tests instead of failures.
    if (!cupsd_->running()) GTEST_SKIP() << "cupsd (cups-daemon) is not available";
  }

  std::vector<std::pair<QString, QByteArray>> captured(int count) { return cupsd_->captured("capture", count); }

  // Drives a coroutine to its end from plain test code by spinning until it reports done. The
  // result is null on success, which is why callers write EXPECT_FALSE(run(...)); otherwise it
  // holds what the task threw.
  static std::exception_ptr run(QCoro::Task<void> task) {
    auto outcome = std::make_shared<testing::Followed>();
    auto followed = testing::followTask(std::move(task), outcome);
    testing::spinUntil([&] { return outcome->done; }, 20000);
    EXPECT_TRUE(outcome->done);
    return outcome->error;
  }

  // These are set when a fixture object is built, which happens after SetUpTestSuite, so the
  // private server has already been created by then.
  std::shared_ptr<RawPrintSpooler> spooler_ = RawPrintSpooler::system();
  std::shared_ptr<SystemPrinting> printing_ = SystemPrinting::system();
  static testing::PrivateCupsd* cupsd_;
};

// Turns a task that answers a bool into the void task that run() accepts. The answer leaves
// through the shared pointer; if the inner task throws, the pointer's value stays as it was and
// the exception travels on to run().
QCoro::Task<void> keepAnswer(QCoro::Task<bool> printed, std::shared_ptr<bool> answer) {
  *answer = co_await std::move(printed);
}

testing::PrivateCupsd* SystemQueueTest::cupsd_ = nullptr;

TEST_F(SystemQueueTest, EachCopyIsItsOwnJobByteForByteUnderTheJobName) {
  const auto installed = printing_->installedPrinters();
  EXPECT_NE(std::find(installed.begin(), installed.end(), InstalledPrinter{"capture", "Capture"}), installed.end());
  // The length is given because the ticket contains zero bytes. Measured as a C string it would
  // end after 5 bytes instead of 14.
  QByteArray ticket("\x1b@\x1dv0\x00raster\x00\xff", 14);
  int steps = 0;
  EXPECT_FALSE(run(printBytesThroughSpooler(spooler_, printing_, ticket, 2, "order_7-kitchen",
                                            [&]() -> QCoro::Task<void> {
                                              ++steps;
                                              co_return;
                                            },
                                            "capture")));
  EXPECT_EQ(steps, 2);
  // Two copies must arrive as two jobs, each with the full bytes and the same title, not as one
  // job holding both.
  const auto jobs = captured(2);
  ASSERT_EQ(jobs.size(), 2u);
  for (const auto& [title, bytes] : jobs) {
    EXPECT_EQ(title, "order_7-kitchen");
    EXPECT_EQ(bytes, ticket);
  }
}

TEST_F(SystemQueueTest, RefusalsOfTheSpoolerAndOfSystemPrinting) {
  const std::exception_ptr uninstalled =
      run(printBytesThroughSpooler(spooler_, printing_, "x", 1, "job", {}, "nope"));
  ASSERT_TRUE(printerFailureIn(uninstalled));
  EXPECT_EQ(printerFailureIn(uninstalled)->message(),
            "Couldn't open the printer \"nope\". Check that it is on and installed.");
  // The installed check refuses this one before any spooler call, so there is no CUPS error to
  // pass on as detail. The closed queue below does have one.
  EXPECT_FALSE(printerFailureIn(uninstalled)->detail());

  const std::exception_ptr closed = run(printBytesThroughSpooler(spooler_, printing_, "x", 1, "job", {}, "closed"));
  ASSERT_TRUE(printerFailureIn(closed));
  EXPECT_EQ(printerFailureIn(closed)->message(), "Couldn't print on \"closed\". Check the printer and try again.");
  ASSERT_TRUE(printerFailureIn(closed)->detail());
  // rfind from position 0 tests for a prefix, which leaves the error number and text after it free
  // to vary.
  EXPECT_EQ(printerFailureIn(closed)->detail()->rfind("cupsCreateJob: CUPS error ", 0), 0u)
      << *printerFailureIn(closed)->detail();

  // PDF printing goes through the transport, and its message for an absent queue differs from the
  // raw one: it does not name the printer.
  DevicePrinterTransport transport(kPrinterTimeout, spooler_, printing_);
  const std::exception_ptr gone =
      run(keepAnswer(transport.printPdf(SystemPrintTarget{"gone"}, 1, "job", {},
                                        [](const PdfPageOffer&) { return QByteArray("%PDF-"); }),
                     std::make_shared<bool>()));
  ASSERT_TRUE(printerFailureIn(gone));
  EXPECT_EQ(printerFailureIn(gone)->message(), "This printer is no longer available on this device.");
}

TEST_F(SystemQueueTest, APdfArrivesAsBuilt) {
  const QByteArray pdf("%PDF-1.4\n% a receipt as built\n%%EOF\n");
  // Starts at zero, so the sizes checked below can only come from the offer handed to the page
  // callback.
  PdfPageOffer offered{0, 0, 0};
  auto finished = std::make_shared<bool>(false);
  EXPECT_FALSE(run(keepAnswer(printing_->printPdf("capture", "bill_1-final-bill",
                                                  [&](const PdfPageOffer& offer) {
                                                    offered = offer;
                                                    return pdf;
                                                  }),
                              finished)));
  EXPECT_TRUE(*finished);
  EXPECT_DOUBLE_EQ(offered.width, 595.28);
  EXPECT_DOUBLE_EQ(offered.margin, 56.69);
  const auto jobs = captured(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].first, "bill_1-final-bill");
  // The queue is raw, so the PDF must arrive unchanged down to the last byte.
  EXPECT_EQ(jobs[0].second, pdf);
}

}  // namespace
}  // namespace quorvel
