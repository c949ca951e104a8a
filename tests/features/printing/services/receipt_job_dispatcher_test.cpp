/*
 * Runs receipt and ticket jobs through the dispatcher against a fake transport and checks when
 * each may start, how many copies it sends and how it fails. Jobs for one printer queue in a lane
 * held by the process state, while jobs for other printers go ahead. The fake logs the start and
 * end of a job and can hold it at a gate, so a test can look at the queue while a printer is busy.
 * Tasks make progress only while the event loop turns, so a test starts them, spins until they are
 * done and then reads the outcome. The last test goes through the bill service, which sits on top
 * of the dispatcher.
 */
#include "features/printing/services/receipt_job_dispatcher.h"

#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/error_types.h"
#include "core/errors/printer_failure.h"
#include "core/platform/device_preferences.h"
#include "core/providers/completer.h"
#include "core/providers/process_state.h"
#include "features/printing/services/session_bill_print_service.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "printing_test_support.h"
#include "support/receipt_fixtures.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

using testing::Followed;
using testing::followTask;
using testing::spinUntil;

// Records each job; a job whose name has a gate waits for it; `failures` make a job fail.
class FakeTransport final : public DevicePrinterTransport {
 public:
  // The two null arguments are enough because both ways of sending used here are overridden below
  // and reach no device.
  FakeTransport() : DevicePrinterTransport(kPrinterTimeout, nullptr, nullptr) {}

  std::vector<std::string> events;
  // An entry closes the gate just by being there. Naming the key with operator[] creates it, and
  // complete(true) lets the job go on.
  std::map<std::string, Completer<bool>> gates;
  std::map<std::string, std::exception_ptr> failures;
  std::vector<int> copiesAsked;
  // What printPdf returns once its copies have run; false plays a print that was cancelled or
  // didn't finish.
  bool pdfFinishes = true;

  QCoro::Task<void> sendBytes(PrintTarget target, QByteArray bytes, int copies, std::string jobName,
                              CopyStep copySent) override {
    return run(this, target.laneKey(), copies, jobName, copySent);
  }
  QCoro::Task<bool> printPdf(SystemPrintTarget target, int copies, std::string jobName, CopyStep copySent,
                             SystemPrinting::LayoutStep layout) override {
    // The layout step is called even though nothing is printed, so the PDF is really built and an
    // empty one fails the test.
    EXPECT_FALSE(layout(PdfPageOffer{}).isEmpty());
    QCoro::Task<void> ran = run(this, "sys:" + target.printerUrl, copies, jobName, copySent);
    co_await std::move(ran);
    co_return pdfFinishes;
  }

 private:
  // The coroutine takes its strings and the copy step by value because it can be suspended at a
  // gate long after the caller's own are gone. The transport comes as a plain pointer and has to
  // outlive the job.
  static QCoro::Task<void> run(FakeTransport* self, std::string lane, int copies, std::string jobName,
                               CopyStep copySent) {
    self->events.push_back("start " + jobName + " " + lane);
    self->copiesAsked.push_back(copies);
    // The gate comes before the failure, so a job can hold its lane for a while and then fail with
    // others already waiting behind it.
    if (auto gate = self->gates.find(jobName); gate != self->gates.end()) co_await gate->second.future();
    if (auto failure = self->failures.find(jobName); failure != self->failures.end())
      std::rethrow_exception(failure->second);
    // Reports each copy on its own, as a printer would, which is what lets the dispatcher give a
    // running total. Jobs without a copy step skip this.
    for (int i = 0; i < copies; ++i)
      if (copySent) co_await copySent();
    self->events.push_back("end " + jobName);
  }
};

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    preferences_ = std::make_shared<DevicePreferences>(dir_.filePath("prefs.json"));
    dispatcher_ = std::make_shared<ReceiptJobDispatcher>(process_, transport_, preferences_);
  }
  static PrintStationSettings networkStation(std::string address = "10.0.0.20", int port = 9100) {
    PrintStationSettings s;
    s.deviceId = "device_1";
    s.enabled = true;
    s.isThermalNetwork = true;
    s.printerAddress = std::move(address);
    s.printerPort = port;
    return s;
  }
  static ReceiptDocument document() {
    return ReceiptDocumentBuilder().buildTestReceipt(std::string("10.0.0.20"), "Kitchen", "Raw Network Socket", 9100,
                                                     "Kitchen");
  }
  // Keeps the task in running_ so that it lives on after this returns, and hands back the shared
  // outcome for the test to watch. An exception is stored there and not thrown, so a test must
  // look at error itself.
  std::shared_ptr<Followed> start(QCoro::Task<void> task) {
    auto outcome = std::make_shared<Followed>();
    running_.push_back(followTask(std::move(task), outcome));
    return outcome;
  }
  std::shared_ptr<Followed> send(const std::string& job, const std::string& host, int port) {
    return start(dispatcher_->sendBytes(QByteArray("ticket"), job, PrintTarget{NetworkPrintTarget{host, port}}));
  }
  // The condition never holds, so this turns the loop for the full 50 ms. It is for checking that
  // something has not happened, where there is no event to wait for.
  void settle() { spinUntil([] { return false; }, 50); }

  QTemporaryDir dir_;
  std::shared_ptr<DevicePreferences> preferences_;
  std::shared_ptr<FakeTransport> transport_ = std::make_shared<FakeTransport>();
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  std::shared_ptr<ReceiptJobDispatcher> dispatcher_;
  // Declared last and so destroyed first, which lets go of the tasks before the dispatcher and
  // transport they use.
  std::vector<QCoro::Task<void>> running_;
};

TEST_F(DispatcherTest, CountsCopiesFromThoseAlreadyPrinted) {
  // Copies is the wanted total and already is how many of them are out. 7 is capped at 5, so with
  // 2 printed the totals run 3, 4, 5. A wanted 0 becomes 1, and -4 already printed counts as 0.
  // When already reaches the wanted number, as with 2 of 2 or 3 of 2, nothing is sent.
  const struct {
    int copies;
    int already;
    std::vector<int> totals;  // empty: nothing sent, no lane
  } cases[] = {
      {7, 2, {3, 4, 5}}, {2, 2, {}}, {2, 3, {}}, {0, 0, {1}}, {3, -4, {1, 2, 3}}, {1, 0, {1}},
  };
  for (const auto& c : cases) {
    transport_->events.clear();
    transport_->copiesAsked.clear();
    std::vector<int> totals;
    auto outcome = start(dispatcher_->printDocument(c.copies, document(), "job", networkStation(), c.already,
                                                    [&totals](int printed) -> QCoro::Task<void> {
                                                      totals.push_back(printed);
                                                      co_return;
                                                    }));
    // Read before the event loop turns, since a lane taken and quickly freed would no longer show
    // afterwards.
    if (c.totals.empty()) EXPECT_EQ(ReceiptJobDispatcher::busyLanes(*process_), 0u) << "entered no lane";
    spinUntil([&] { return outcome->done; });
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(totals, c.totals) << c.copies << " with " << c.already;
    // The remaining copies go out as one job, so 7 with 2 printed asks the transport once for 3.
    EXPECT_EQ(transport_->copiesAsked,
              c.totals.empty() ? std::vector<int>{} : std::vector<int>{static_cast<int>(c.totals.size())});
  }
  EXPECT_EQ(ReceiptJobDispatcher::busyLanes(*process_), 0u);
}

TEST_F(DispatcherTest, OnePrinterTakesOneJobAtATime) {
  // Closes the gate for "first", which then holds its lane until the test completes it.
  transport_->gates["first"];
  auto first = send("first", "10.0.0.20", 9100);
  auto second = send("second", "10.0.0.20", 9100);
  auto otherPort = send("other port", "10.0.0.20", 9101);
  auto otherHost = send("other host", "10.0.0.21", 9100);
  settle();
  // The same host on another port is a separate lane, so that job runs to its end. "second"
  // doesn't appear even as started, which shows it waits before reaching the transport.
  EXPECT_EQ(transport_->events, (std::vector<std::string>{"start first net:10.0.0.20:9100",
                                                           "start other port net:10.0.0.20:9101",
                                                           "end other port", "start other host net:10.0.0.21:9100",
                                                           "end other host"}));
  // Lanes whose jobs have ended are no longer counted; what is left is the one that "first" holds
  // and "second" waits for.
  EXPECT_EQ(ReceiptJobDispatcher::busyLanes(*process_), 1u);
  transport_->gates["first"].complete(true);
  spinUntil([&] { return second->done; });
  EXPECT_EQ(transport_->events.back(), "end second");
  // The last three events must be the end of "first", then the start and the end of "second", so
  // the two never overlapped.
  EXPECT_EQ(transport_->events[transport_->events.size() - 3], "end first");
  EXPECT_EQ(ReceiptJobDispatcher::busyLanes(*process_), 0u);
}

// The lanes are the process state's: a dispatcher made over it later (a rebuilt container's) waits
// for the printer's job; one over another process state does not.
TEST_F(DispatcherTest, DispatchersShareTheLanesOfTheirProcessState) {
  for (const bool sameState : {true, false}) {
    SCOPED_TRACE(sameState ? "the same process state" : "another process state");
    transport_->events.clear();
    // The gate from the previous round is already completed and would let the job straight
    // through, so a new one takes its place.
    transport_->gates.erase("first");
    transport_->gates["first"];
    auto first = send("first", "10.0.0.20", 9100);
    const auto other = std::make_shared<ReceiptJobDispatcher>(
        sameState ? process_ : std::make_shared<ProcessState>(), transport_, preferences_);
    auto second =
        start(other->sendBytes(QByteArray("ticket"), "second", PrintTarget{NetworkPrintTarget{"10.0.0.20", 9100}}));
    settle();
    // With a shared process state the second job is still waiting; with a separate one it has
    // finished while the first is held.
    EXPECT_EQ(second->done, !sameState);
    transport_->gates["first"].complete(true);
    spinUntil([&] { return first->done && second->done; });
    EXPECT_EQ(transport_->events.back(), sameState ? "end second" : "end first");
    EXPECT_EQ(ReceiptJobDispatcher::busyLanes(*process_), 0u);
  }
}

TEST_F(DispatcherTest, AFailingJobFreesItsLane) {
  transport_->gates["first"];
  // Thrown once the gate opens, when "second" is already waiting in the lane. A lane left taken
  // after the error would keep "second" from ever finishing.
  transport_->failures["first"] = std::make_exception_ptr(NetworkException("Connection refused"));
  auto first = send("first", "10.0.0.20", 9100);
  auto second = send("second", "10.0.0.20", 9100);
  settle();
  transport_->gates["first"].complete(true);
  spinUntil([&] { return first->done && second->done; });
  const auto* failure = testing::errorAs<PrinterFailure>(first->error);
  ASSERT_NE(failure, nullptr);
  // The network error comes out as a PrinterFailure with text for the user; its own "Connection
  // refused" is not in the message.
  EXPECT_EQ(failure->message(), "Couldn't connect to the printer. Check that it is on and connected.");
  EXPECT_FALSE(second->error);
  EXPECT_EQ(transport_->events.back(), "end second");
  EXPECT_EQ(ReceiptJobDispatcher::busyLanes(*process_), 0u);
}

TEST_F(DispatcherTest, TheSwitchIsReadBeforeTheJobAndAgainWhenItsTurnComes) {
  preferences_->setBool("printing_enabled", false);
  auto refused = send("refused", "10.0.0.20", 9100);
  spinUntil([&] { return refused->done; });
  EXPECT_TRUE(testing::errorAs<PrintingDisabledException>(refused->error));
  EXPECT_TRUE(transport_->events.empty());

  preferences_->setBool("printing_enabled", true);
  transport_->gates["first"];
  auto first = send("first", "10.0.0.20", 9100);
  auto waiting = send("waiting", "10.0.0.20", 9100);
  settle();
  // Turned off while "first" is at its gate and "waiting" has passed the early check, so only the
  // second reading, at its turn, can stop that job.
  preferences_->setBool("printing_enabled", false);
  transport_->gates["first"].complete(true);
  spinUntil([&] { return first->done && waiting->done; });
  EXPECT_FALSE(first->error) << "a job already running finishes";
  EXPECT_TRUE(testing::errorAs<PrintingDisabledException>(waiting->error));
  EXPECT_EQ(transport_->events, (std::vector<std::string>{"start first net:10.0.0.20:9100", "end first"}));
}

TEST_F(DispatcherTest, StationProblemsFailBeforeAnyLaneAndOnlyUnexpectedOrDetailedFailuresAreReported) {
  testing::ScopedRecordingSink reports;
  auto reported = [&] {
    // Counts just the reports filed under this context, so other entries in the sink don't affect
    // the numbers.
    return std::count(reports.contexts().begin(), reports.contexts().end(), QString("printer failure"));
  };
  PrintStationSettings usb = networkStation();
  // The network flag has to be cleared because it wins over the others. No device id is set, and
  // that is the problem this case is about.
  usb.isThermalNetwork = false;
  usb.isThermalUsb = true;
  PrintStationSettings paper = networkStation();
  paper.printerPaperSize = "MM80";
  const struct {
    const char* name;
    PrintStationSettings station;
    std::string message;
  } cases[] = {
      {"blank address", networkStation("   "), "No printer IP address is set."},
      {"no USB device", usb,
       "No USB printer chosen. On the device the printer is plugged into, open Printer Setup and tap Find USB "
       "Printer."},
      {"unknown paper", paper, "Unknown paper size \"MM80\". Check the printer setup."},
  };
  for (const auto& c : cases) {
    auto outcome = start(dispatcher_->printDocument(1, document(), "job", c.station));
    // Looked at before the loop turns, to show that a faulty station doesn't take a place in a
    // queue on its way to failing.
    EXPECT_EQ(ReceiptJobDispatcher::busyLanes(*process_), 0u) << c.name;
    spinUntil([&] { return outcome->done; });
    const auto* failure = testing::errorAs<PrinterFailure>(outcome->error);
    ASSERT_NE(failure, nullptr) << c.name;
    EXPECT_EQ(failure->message(), c.message);
  }
  EXPECT_TRUE(transport_->events.empty());
  EXPECT_EQ(reported(), 0) << "expected failures without a detail are not reported";

  // The third argument is the detail. Having one is enough to get the failure reported, while the
  // three station problems above carry none.
  transport_->failures["detailed"] = std::make_exception_ptr(
      PrinterFailure("Couldn't print on \"Bar\". Check the printer and try again.", nullptr,
                     std::string("StartDocPrinter: Windows error 5")));
  auto detailed = send("detailed", "10.0.0.20", 9100);
  spinUntil([&] { return detailed->done; });
  EXPECT_EQ(reported(), 1);
  // An error of an unforeseen type is wrapped in a general message and marked as not expected, so
  // it is reported without a detail and the count goes from 1 to 2.
  transport_->failures["odd"] = std::make_exception_ptr(std::runtime_error("renderer broke"));
  auto odd = send("odd", "10.0.0.20", 9100);
  spinUntil([&] { return odd->done; });
  const auto* failure = testing::errorAs<PrinterFailure>(odd->error);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->message(), "Couldn't print. Check the printer and try again.");
  EXPECT_FALSE(failure->expected());
  EXPECT_EQ(reported(), 2);
}

TEST_F(DispatcherTest, ASystemStationPrintsPdfInItsLane) {
  PrintStationSettings system = networkStation();
  // With no thermal flag left the station falls to the system printer, so the document goes
  // through printPdf under a "sys:" lane.
  system.isThermalNetwork = false;
  system.printerUrl = "Office";
  std::vector<int> totals;
  // The callback refers to totals on the test's stack, so the test has to spin until the job is
  // done before it returns.
  auto outcome = start(dispatcher_->printDocument(2, document(), "pdf", system, 0, [&](int n) -> QCoro::Task<void> {
    totals.push_back(n);
    co_return;
  }));
  spinUntil([&] { return outcome->done; });
  EXPECT_FALSE(outcome->error);
  EXPECT_EQ(totals, (std::vector<int>{1, 2}));
  EXPECT_EQ(transport_->events.front(), "start pdf sys:Office");

  // The copies still run; it is the false result at the end that becomes a failure.
  transport_->pdfFinishes = false;
  auto cancelled = start(dispatcher_->printDocument(1, document(), "pdf", system));
  spinUntil([&] { return cancelled->done; });
  const auto* failure = testing::errorAs<PrinterFailure>(cancelled->error);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->message(), "The print was cancelled or didn't finish.");

  // Raw bytes can't go to a system printer, which takes a PDF, so this job ends in the general
  // failure.
  auto raw = start(dispatcher_->sendBytes("x", "raw", PrintTarget{SystemPrintTarget{"Office"}}));
  spinUntil([&] { return raw->done; });
  EXPECT_EQ(printerFailureIn(raw->error)->message(), "Couldn't print. Check the printer and try again.");
}

TEST_F(DispatcherTest, AFinalBillPrintsOnlyOnAReadyStation) {
  const SessionBillPrintService service(dispatcher_);
  PrintStationSettings off = networkStation();
  off.enabled = false;
  // The same blank address makes printDocument fail in an earlier test. Here the service declines
  // first and returns false, so a bill on an unready station raises no error.
  PrintStationSettings noTarget = networkStation("  ");
  const struct {
    const char* name;
    PrintStationSettings station;
    // Empty means the station's own number. networkStation sets none, so the 2 expected below is
    // the default; a given 1 replaces it.
    std::optional<int> copies;
    bool printed;
    int copiesSent;
  } cases[] = {
      {"switched off", off, std::nullopt, false, 0},
      {"no target", noTarget, std::nullopt, false, 0},
      {"the station's copies", networkStation(), std::nullopt, true, 2},
      {"a reprint's one copy", networkStation(), 1, true, 1},
  };
  for (const auto& c : cases) {
    transport_->events.clear();
    transport_->copiesAsked.clear();
    const bool printed = testing::runTask(service.printBill(testing::paidFinalBill(), "Spice House",
                                                            ReceiptLayoutSettings::defaults(), c.station, false,
                                                            c.copies));
    EXPECT_EQ(printed, c.printed) << c.name;
    if (!c.printed) {
      EXPECT_TRUE(transport_->events.empty()) << c.name;
      // Nothing was sent, and front() on the empty event list would be undefined.
      continue;
    }
    // The job name is the bill's id followed by "-final-bill", and the bill goes to the station's
    // network lane.
    EXPECT_EQ(transport_->events.front(),
              "start " + testing::paidFinalBill().id + "-final-bill net:10.0.0.20:9100");
    EXPECT_EQ(transport_->copiesAsked, std::vector<int>{c.copiesSent}) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
