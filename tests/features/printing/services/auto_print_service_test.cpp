/*
 * Runs the auto-print service against a real sales file, with time moved by hand and either a
 * recording transport or a TCP printer on the loopback address. A test places orders, starts one
 * or more services and pumps the event loop; a ticket then goes from pending through a claim, the
 * printer's lane and the transport to a final status. Results are read on two sides: copies
 * counted at the transport or socket, and the print columns of the order's row. Service,
 * dispatcher and fixture share one process state and one preferences object, so a test can flip a
 * switch or inspect held entries mid-run. Nothing moves without a pump or a clock advance.
 */
#include "features/printing/services/auto_print_service.h"

#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/sales/ledger_future.h"
#include "core/errors/printer_failure.h"
#include "core/platform/device_preferences.h"
#include "core/providers/completer.h"
#include "core/providers/process_state.h"
#include "features/printing/services/print_jobs_in_flight.h"
#include "features/printing/services/receipt_job_dispatcher.h"
#include "failing_sales_repository.h"
#include "core/data/sales/sales_test_support.h"

#include "features/alerts/models/print_failure_alerts.h"
#include "features/printing/services/kitchen_station.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/thermal_order_print_service.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using testing::FailingSalesRepository;
using testing::outcomeOf;

// The default id from readyStation, so a row completed by the service under test can be told from
// one touched by till_gone or manual_override.
constexpr const char* kDevice = "till_1";

// Records each job's copies; a gated job waits before its first copy; `failures` fail a job.
class RecordingTransport final : public DevicePrinterTransport {
 public:
  RecordingTransport() : DevicePrinterTransport(kPrinterTimeout, nullptr, nullptr) {}

  // Counts copies, not jobs: a two-copy ticket that prints twice reads 4.
  std::map<std::string, int> copies;  // by job name
  // Filled before the gate and the failure check, so an empty list proves that no job reached the
  // transport at all, not even one that is waiting.
  std::vector<std::string> started;
  // Naming a key creates its gate. An entry stays after it is completed, so it holds back only the
  // jobs that arrive before then.
  std::map<std::string, Completer<bool>> gates;
  // Entries are not used up: a job with this name fails on each attempt until the test erases the
  // entry.
  std::map<std::string, std::exception_ptr> failures;

  QCoro::Task<void> sendBytes(PrintTarget, QByteArray, int count, std::string jobName, CopyStep copySent) override {
    // The work sits in a static coroutine that takes its arguments by value, so the name and the
    // step live in its frame while it is suspended. Only `self` is a bare pointer, and the
    // transport must outlive the job.
    return run(this, count, std::move(jobName), std::move(copySent));
  }

 private:
  static QCoro::Task<void> run(RecordingTransport* self, int count, std::string jobName, CopyStep copySent) {
    self->started.push_back(jobName);
    if (auto gate = self->gates.find(jobName); gate != self->gates.end()) co_await gate->second.future();
    // Looked up after the gate opens, so a failure added while the job waits still applies, and it
    // is thrown before any copy is counted.
    if (auto failure = self->failures.find(jobName); failure != self->failures.end())
      std::rethrow_exception(failure->second);
    for (int i = 0; i < count; ++i) {
      ++self->copies[jobName];
      // The next copy waits for this step. With a count of 2 the order is copy, step, copy, step,
      // and a step that throws leaves the remaining copies unsent.
      if (copySent) co_await copySent();
    }
  }
};

// The expected numbers in the tests come from here: 2 copies per ticket, and a claim that lapses
// after 60 seconds. The address and port also decide which lane a job shares.
PrintStationSettings readyStation(std::string deviceId = kDevice) {
  PrintStationSettings station;
  station.deviceId = std::move(deviceId);
  station.enabled = true;
  station.isThermalNetwork = true;
  station.printerAddress = "127.0.0.1";
  station.printerPort = 9100;
  station.printCopyCount = 2;
  station.staleTimeoutSeconds = 60;
  return station;
}

BusinessSettings sampleSettings() {
  BusinessSettings settings;
  settings.countryCode = "GB";
  settings.countryName = "United Kingdom";
  settings.currencyCode = "GBP";
  settings.currencySymbol = "£";
  settings.taxRate = 0.2;
  return settings;
}

class AutoPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    preferences_ = std::make_shared<DevicePreferences>(dir_.filePath("prefs.json"));
    // The dispatcher gets the same preferences and process state as the services, so a test that
    // changes printing_enabled changes it for both.
    dispatcher_ = std::make_shared<ReceiptJobDispatcher>(process_, transport_, preferences_);
    ASSERT_TRUE(outcomeOf(files_.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  }
  void TearDown() override {
    // Services are disposed before the gates open; otherwise a job freed here could be followed by
    // a claim on the next pending ticket. The pump then lets suspended jobs run to their end while
    // the services still exist.
    for (auto& service : services_) service->dispose();
    for (auto& [name, gate] : transport_->gates)
      if (!gate.isCompleted()) gate.complete(true);
    pump();
    services_.clear();
  }

  // The entries live in the process state and not in a service. The key has to match the business
  // id and flag of the repository, as in the second repository built in the two-worker test.
  PrintedNotRecorded::Entries& notRecorded() { return process_->part<PrintedNotRecorded>().of("biz_1", false); }
  // A dine-in order on its own table, its ticket pending since now.
  OrderModel order(const std::string& id) {
    // Table, session and visit ids all derive from the order id, so two orders never meet on one
    // table: order_1 gets Torder_1, session_order_1 and table_order_1. The returned model is a
    // snapshot from before any print step.
    auto placed = testing::dineInOrder(id, "T" + id, {{"Soup", 1, 4.5}}, files_.clock().now());
    QCoro::waitFor(files_.repo->attachOrder(placed, testing::newVisit("session_" + id, "table_" + id,
                                                                    files_.clock().now())));
    return placed;
  }
  std::shared_ptr<AutoPrintService> service(std::shared_ptr<SalesRepository> repository,
                                            PrintStationSettings station = readyStation()) {
    // The service is created but not started. It is kept in services_ so that TearDown can dispose
    // it, even when the caller drops the returned pointer.
    auto made = AutoPrintService::create(std::move(repository), std::move(station), sampleSettings(), "Quorvel Cafe",
                                         ReceiptLayoutSettings{}, preferences_, process_, dispatcher_);
    services_.push_back(made);
    return made;
  }
  // Lets change notices, lanes and debounces run, moving the clock by `step` in 10 ms turns.
  void pump(std::chrono::milliseconds step = 100ms) {
    // The last round runs events without advancing, so the clock moves by exactly `step`.
    // pump(30ms) makes four rounds and three advances; pump(0ms) makes one round and leaves the
    // clock alone.
    for (auto passed = 0ms; passed <= step; passed += 10ms) {
      // One handled event can post another, such as a resumed coroutine, so each stop of the clock
      // gets several turns.
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      if (passed < step) files_.clock().advance(10ms);
    }
  }
  std::string column(const std::string& id, const std::string& name) {
    // Reads the file itself, not a model held in memory. The column name is pasted into the SQL
    // because a name can't be bound; the id is bound.
    const auto rows = files_.real->select("SELECT " + name + " AS v FROM orders WHERE id = ?", {id});
    if (rows.empty()) return "no row";
    const auto& value = rows.front()["v"];
    // Integers become text, so a count of two copies is compared with "2". A value that is neither
    // text nor integer reads as "NULL", while an absent order reads as "no row".
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    return "NULL";
  }
  std::string status(const std::string& id) { return column(id, "print_status"); }
  // Ticket jobs are named after the order with "-receipt" added; tests use the same name as the
  // key for gates and failures. A job that never ran counts as 0.
  int printed(const std::string& id) { return transport_->copies[id + "-receipt"]; }

  testing::SalesFiles files_;
  QTemporaryDir dir_;
  std::shared_ptr<DevicePreferences> preferences_;
  // The tickets in flight and held live here, fresh for each test.
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  std::shared_ptr<RecordingTransport> transport_ = std::make_shared<RecordingTransport>();
  std::shared_ptr<ReceiptJobDispatcher> dispatcher_;
  // Declared last so that the services are destroyed before the dispatcher, transport and process
  // state they work with.
  std::vector<std::shared_ptr<AutoPrintService>> services_;
};

TEST_F(AutoPrintTest, PrintsEachCopyRecordsItAndCompletesWithThisDevice) {
  order("order_1");
  auto running = service(files_.repo);
  running->start();
  pump();
  EXPECT_EQ(printed("order_1"), 2);
  EXPECT_EQ(status("order_1"), "printed");
  EXPECT_EQ(column("order_1", "print_copies_done"), "2");
  EXPECT_EQ(column("order_1", "print_completed_by"), kDevice);
  // A ticket sent while it runs prints as well.
  order("order_2");
  pump();
  EXPECT_EQ(printed("order_2"), 2);
  EXPECT_EQ(status("order_2"), "printed");
}

TEST_F(AutoPrintTest, AStationThatIsNotReadyWatchesNothing) {
  PrintStationSettings off = readyStation();
  off.enabled = false;
  PrintStationSettings noTickets = readyStation();
  noTickets.autoPrintKitchenTickets = false;
  order("order_1");
  // Each station has just one setting turned off, which shows that either setting alone keeps the
  // service from listening.
  for (const auto& station : {off, noTickets}) {
    auto idle = service(files_.repo, station);
    idle->start();
    pump();
    EXPECT_FALSE(idle->isListening());
  }
  EXPECT_EQ(status("order_1"), "pending");
  EXPECT_TRUE(transport_->started.empty());
}

TEST_F(AutoPrintTest, SwitchedOffBetweenJobsReleasesTheClaimedOneAndClaimsNoOther) {
  order("order_1");
  order("order_2");
  // Another print holds the printer's lane, so the first ticket waits there after its claim.
  transport_->gates["other"];
  // The target has the address and port of readyStation, which is what puts this job in the same
  // lane as the tickets.
  QCoro::Task<void> other =
      dispatcher_->sendBytes(QByteArray("x"), "other", PrintTarget{NetworkPrintTarget{"127.0.0.1", 9100}});
  // Lets the other job take the lane first; if the service started earlier, its ticket could get
  // there before it.
  pump();
  auto running = service(files_.repo);
  running->start();
  pump();
  // The claim is written before the lane is free, so the row already says printing although no
  // byte of the ticket has gone out.
  EXPECT_EQ(status("order_1"), "printing");
  // Switched off after the claim and before the send, so the switch has to be read again when the
  // lane frees up.
  preferences_->setBool("printing_enabled", false);
  transport_->gates["other"].complete(true);
  pump();
  // Releasing restores pending and clears the claimant, which leaves the ticket open to a later
  // claim instead of stuck until the claim lapses.
  EXPECT_EQ(status("order_1"), "pending");
  EXPECT_EQ(column("order_1", "print_claimed_by"), "NULL");
  EXPECT_EQ(status("order_2"), "pending");
  EXPECT_EQ(printed("order_1") + printed("order_2"), 0);
  EXPECT_FALSE(running->isDraining());
}

TEST_F(AutoPrintTest, ALapsedClaimIsTakenHalfASecondAfterTheLapsePrintingOnlyTheMissingCopies) {
  const OrderModel left = order("order_1");
  // A print worker that stopped after its first copy.
  ASSERT_TRUE(QCoro::waitFor(files_.repo->claimPrintJob(left, "till_gone", 60s)));
  // The recorded count is what the next worker goes by: 2 copies wanted less 1 recorded leaves 1
  // to print.
  ASSERT_TRUE(outcomeOf(files_.repo->recordPrintCopies(left, 1, "till_gone")).ok());
  auto running = service(files_.repo);
  running->start();
  pump(100ms);
  EXPECT_EQ(printed("order_1"), 0);
  // The claim was made at 0 and lapses at 60 s, so the wake is due at 60.5 s. The clock stands at
  // 0.1 s; adding 60.38 s gives 60.48 s, the 10 ms pump ends at 60.49 s, and the 30 ms pump
  // crosses the wake and ends at 60.52 s.
  files_.clock().advance(60s + 500ms - 120ms);  // just before the wake
  pump(10ms);
  EXPECT_EQ(printed("order_1"), 0);
  pump(30ms);
  EXPECT_EQ(printed("order_1"), 1);
  EXPECT_EQ(column("order_1", "print_copies_done"), "2");
  EXPECT_EQ(status("order_1"), "printed");
  EXPECT_EQ(column("order_1", "print_completed_by"), kDevice);
}

TEST_F(AutoPrintTest, AFailedCompletionIsHeldNeverClaimedAgainAndForgottenOnceSettled) {
  testing::ScopedRecordingSink reports;
  auto failing = std::make_shared<FailingSalesRepository>(files_.repo);
  // One refusal only: the first completion fails after both copies are out, and a later completion
  // reaches the file.
  failing->failures["complete"] = 1;
  const OrderModel ticket = order("order_1");
  auto running = service(failing);
  running->start();
  pump();
  EXPECT_EQ(printed("order_1"), 2);
  // The paper is out but the completion was refused, so the row stays in printing with the held
  // text as its error. Going back to pending would invite a second print.
  EXPECT_EQ(status("order_1"), "printing");
  EXPECT_EQ(column("order_1", "print_error"), kHeldPrintText);
  EXPECT_TRUE(notRecorded().at("order_1").held);
  EXPECT_EQ(std::count(reports.contexts().begin(), reports.contexts().end(), QStringLiteral("auto-print record")), 1);
  // Long after its claim lapsed it is still not claimed again.
  files_.clock().advance(10min);
  pump();
  // The repository logs a claim even when it is refused, so a count of 1 means that no second
  // attempt was made, although ten minutes is far beyond the 60-second claim.
  EXPECT_EQ(std::count(failing->calls.begin(), failing->calls.end(), "claim"), 1);
  EXPECT_EQ(printed("order_1"), 2);

  // Marked by hand: it leaves the list, and the entry goes.
  ASSERT_TRUE(outcomeOf(files_.repo->markPrintCompleted(ticket, "manual_override")).ok());
  pump();
  EXPECT_TRUE(notRecorded().empty());
  // Asked for again: it prints again.
  ASSERT_TRUE(outcomeOf(files_.repo->requestPrint({ticket}, 60s)).ok());
  pump();
  // Two copies from before the hold and two from the new request. The entry had to be gone first,
  // since a held ticket is not claimed.
  EXPECT_EQ(printed("order_1"), 4);
  EXPECT_EQ(status("order_1"), "printed");
}

TEST_F(AutoPrintTest, ARequestAfterAHoldForgetsTheEntryAndPrintsAgain) {
  auto failing = std::make_shared<FailingSalesRepository>(files_.repo);
  failing->failures["complete"] = 1;
  const OrderModel ticket = order("order_1");
  auto running = service(failing);
  running->start();
  pump();
  ASSERT_EQ(column("order_1", "print_error"), kHeldPrintText);
  // Cleared and requested again by a person: pending, so the entry goes and it prints.
  ASSERT_TRUE(outcomeOf(files_.repo->clearPrintState(ticket)).ok());
  // Unlike a ticket marked by hand, this one comes back as pending, and that status alone has to
  // release the entry. Total copies: 2 before the hold plus 2 after it.
  ASSERT_TRUE(outcomeOf(files_.repo->requestPrint({ticket}, 60s)).ok());
  pump();
  EXPECT_TRUE(notRecorded().empty());
  EXPECT_EQ(printed("order_1"), 4);
  EXPECT_EQ(status("order_1"), "printed");
}

TEST_F(AutoPrintTest, AHoldThatFailsIsRetriedWithGrowingPauses) {
  testing::ScopedRecordingSink reports;
  auto failing = std::make_shared<FailingSalesRepository>(files_.repo);
  failing->failures["complete"] = 1;
  // Three refusals mean that the fourth try succeeds, which makes the expected counts 1, 2, 3 and
  // 4.
  failing->failures["hold"] = 3;
  order("order_1");
  auto running = service(failing);
  running->start();
  pump();
  auto holds = [&] { return std::count(failing->calls.begin(), failing->calls.end(), "hold"); };
  EXPECT_EQ(holds(), 1);
  // The entry exists from the moment the completion fails; `held` turns true only once the hold
  // has been written to the file.
  EXPECT_FALSE(notRecorded().at("order_1").held);
  // For the 5 s pause, the advance puts 4.7 to 4.8 s behind the last try, so nothing may happen
  // yet. The 300 ms pump brings it to 5.0 to 5.1 s, which includes the retry and again leaves it
  // at most 100 ms in the past.
  for (auto [wait, expected] : {std::pair{5s, 2}, std::pair{10s, 3}, std::pair{20s, 4}}) {
    // The last try was at most 100 ms before now.
    files_.clock().advance(wait - 300ms);
    pump(0ms);
    EXPECT_EQ(holds(), expected - 1) << "not before " << wait.count() << " s";
    pump(300ms);
    EXPECT_EQ(holds(), expected) << "after " << wait.count() << " s";
  }
  EXPECT_TRUE(notRecorded().at("order_1").held);
  EXPECT_EQ(column("order_1", "print_error"), kHeldPrintText);
  EXPECT_FALSE(running->holdBackOff());
  // Three holds were refused, yet only one report is made for the whole run of failures.
  EXPECT_EQ(std::count(reports.contexts().begin(), reports.contexts().end(), QStringLiteral("auto-print hold")), 1);
}

TEST_F(AutoPrintTest, ClaimErrorsReportOnceAndPauseFiveTenTwentySeconds) {
  testing::ScopedRecordingSink reports;
  auto failing = std::make_shared<FailingSalesRepository>(files_.repo);
  failing->failures["claim"] = 3;
  order("order_1");
  auto running = service(failing);
  running->start();
  pump();
  auto claims = [&] { return std::count(failing->calls.begin(), failing->calls.end(), "claim"); };
  EXPECT_EQ(claims(), 1);
  // For the 5 s pause, the wake is due 5.5 s after the failed claim. The advance reaches 5.2 to
  // 5.3 s and the pump 5.5 to 5.6 s. After three refusals the fourth claim goes through, and the
  // ticket prints.
  for (auto [pause, expected] : {std::pair{5s, 2}, std::pair{10s, 3}, std::pair{20s, 4}}) {
    // The last claim was at most 100 ms before now; the wake comes 500 ms after the pause.
    files_.clock().advance(pause + 500ms - 300ms);
    pump(0ms);
    EXPECT_EQ(claims(), expected - 1) << "not before " << pause.count() << " s";
    pump(300ms);
    EXPECT_EQ(claims(), expected) << "after " << pause.count() << " s";
  }
  EXPECT_EQ(std::count(reports.contexts().begin(), reports.contexts().end(), QStringLiteral("auto-print claim")), 1);
  EXPECT_EQ(printed("order_1"), 2);
  EXPECT_EQ(status("order_1"), "printed");
  EXPECT_FALSE(running->claimBackOff());
}

TEST_F(AutoPrintTest, ATicketAskedForMoreThanADayAgoNeverPrints) {
  order("order_old");
  // Makes the first ticket one second older than a day before the service starts, while the second
  // is placed at the new time.
  files_.clock().advance(24h + 1s);
  order("order_new");
  auto running = service(files_.repo);
  running->start();
  pump();
  // Gives any later wake a chance to pick up the old ticket. It is left pending, neither printed
  // nor marked as failed.
  files_.clock().advance(10min);
  pump();
  EXPECT_EQ(printed("order_old"), 0);
  EXPECT_EQ(status("order_old"), "pending");
  EXPECT_EQ(printed("order_new"), 2);
}

TEST_F(AutoPrintTest, PrinterAndRenderFailuresFailTheJobWithTheirText) {
  order("order_1");
  transport_->failures["order_1-receipt"] = std::make_exception_ptr(
      PrinterFailure("Couldn't connect to the printer. Check that it is on and connected.", {}, {}, true));
  auto running = service(files_.repo);
  running->start();
  pump();
  EXPECT_EQ(status("order_1"), "failed");
  EXPECT_EQ(column("order_1", "print_error"), "Couldn't connect to the printer. Check that it is on and connected.");
  // A failed job must leave the in-flight set as a finished one does; otherwise the ticket would
  // still count as being printed.
  EXPECT_FALSE(process_->part<PrintJobsInFlight>().contains("order_1"));
}

TEST_F(AutoPrintTest, StopAndFinishWaitsForTheJobInHandAndClaimsNoOther) {
  order("order_1");
  order("order_2");
  transport_->gates["order_1-receipt"];
  auto running = service(files_.repo);
  running->start();
  pump();
  EXPECT_TRUE(process_->part<PrintJobsInFlight>().contains("order_1"));
  auto finished = std::make_shared<bool>(false);
  // The lambda captures nothing and takes the service and the flag as parameters, because these
  // are copied into the coroutine's frame. Captures would die with the temporary lambda at the end
  // of this statement, while the coroutine is still waiting.
  auto stopping = [](std::shared_ptr<AutoPrintService> s, std::shared_ptr<bool> done) -> QCoro::Task<void> {
    co_await s->stopAndFinish();
    *done = true;
  }(running, finished);
  pump();
  // The job is still behind its gate, so the stop must not report that it is finished.
  EXPECT_FALSE(*finished);
  transport_->gates["order_1-receipt"].complete(true);
  pump();
  EXPECT_TRUE(*finished);
  EXPECT_EQ(status("order_1"), "printed");
  // The second ticket was free to claim once the first was done; it stays pending because stopping
  // had already been asked for.
  EXPECT_EQ(status("order_2"), "pending");
  EXPECT_FALSE(process_->part<PrintJobsInFlight>().contains("order_1"));
}

TEST_F(AutoPrintTest, AnEndedWatchIsResubscribedAfterGrowingPauses) {
  auto failing = std::make_shared<FailingSalesRepository>(files_.repo);
  // Nine watches end at once: the first one and the eight resubscriptions in the loop. The tenth,
  // after the last 300 s, reaches the real repository and delivers a list.
  failing->endedWatches = 9;
  auto running = service(failing);
  running->start();
  // The clock must not move here, as the loop checks each pause to the millisecond from this
  // point.
  pump(0ms);
  EXPECT_EQ(failing->watches, 1);
  int expected = 1;
  // The pause doubles from 5 s up to 160 s; the next would be 320 s but is capped at 300 s and
  // stays there. Resubscribing happens while the clock advances, so no pump is needed between the
  // checks.
  for (auto pause : {5s, 10s, 20s, 40s, 80s, 160s, 300s, 300s}) {
    files_.clock().advance(pause - 1ms);
    EXPECT_EQ(failing->watches, expected) << "not before " << pause.count() << " s";
    files_.clock().advance(1ms);
    EXPECT_EQ(failing->watches, ++expected) << "after " << pause.count() << " s";
  }
  // A list clears the back-off.
  files_.clock().advance(300s);
  order("order_1");
  pump();
  EXPECT_FALSE(running->resubscribeBackOff());
  EXPECT_EQ(printed("order_1"), 2);
}

TEST_F(AutoPrintTest, TwoWorkersOfOneFilePrintEachTicketExactlyItsCopies) {
  // A second connection's repository on the same file, as another till would have.
  auto second = std::make_shared<LocalSalesRepository>("biz_1", false, LedgerFuture::of(files_.real),
                                                       LedgerFuture::of(files_.real));
  // A worker that stopped mid-job: claimed, one copy out, its claim left behind.
  const OrderModel left = order("order_0");
  ASSERT_TRUE(QCoro::waitFor(files_.repo->claimPrintJob(left, "till_gone", 60s)));
  ASSERT_TRUE(outcomeOf(files_.repo->recordPrintCopies(left, 1, "till_gone")).ok());
  for (int i = 1; i <= 5; ++i) order("order_" + std::to_string(i));
  service(files_.repo, readyStation("till_a"))->start();
  // Both services send through the fixture's one transport, so printed() adds up what the two of
  // them print, and a ticket printed by both would read 4.
  service(second, readyStation("till_b"))->start();
  pump(200ms);
  // Together with the pump before it this makes 61.2 s since the claim of till_gone, past the wake
  // at 60.5 s.
  files_.clock().advance(61s);
  pump(200ms);
  // The first copy was only recorded in the file and never went through this transport, so just
  // the missing one is counted.
  EXPECT_EQ(printed("order_0"), 1);
  for (int i = 1; i <= 5; ++i) {
    const std::string id = "order_" + std::to_string(i);
    EXPECT_EQ(printed(id), 2) << id;
    EXPECT_EQ(status(id), "printed") << id;
  }
  EXPECT_EQ(status("order_0"), "printed");
  services_.clear();
  second.reset();
}

// A network printer on 127.0.0.1 that records every byte it is sent.
class LoopbackPrinter : public QObject {
 public:
  LoopbackPrinter() {
    // No port is given, so the system picks a free one and tests read it from the server. The
    // result is stored because a constructor can't use a fatal assertion.
    listening = server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
      // TCP keeps no message borders, so each chunk is appended as it arrives. All connections
      // share one buffer, which lets a test compare the whole stream.
      while (QTcpSocket* peer = server.nextPendingConnection())
        QObject::connect(peer, &QTcpSocket::readyRead, this, [this, peer] { received += peer->readAll(); });
    });
  }
  QTcpServer server;
  bool listening = false;
  QByteArray received;
};

PrintStationSettings loopbackStation(quint16 port) {
  PrintStationSettings station = readyStation();
  station.printerPort = port;
  return station;
}

class AutoPrintEndToEnd : public AutoPrintTest {
 protected:
  // The real device transport, so tickets leave over TCP.
  std::shared_ptr<AutoPrintService> networkService(PrintStationSettings station) {
    // No dispatcher is passed, so the recording transport is bypassed and printed() stays at 0
    // here; these tests look at the socket and the row instead.
    auto made = AutoPrintService::create(files_.repo, std::move(station), sampleSettings(), "Quorvel Cafe",
                                         ReceiptLayoutSettings{}, preferences_, process_);
    services_.push_back(made);
    return made;
  }
  void pumpUntil(const std::function<bool()>& done) {
    // Gives up after 500 turns, which is 5 s on the test clock and well inside the 60 s claim. It
    // reports nothing when it gives up, so callers check the condition again afterwards.
    for (int i = 0; i < 500 && !done(); ++i) pump(10ms);
  }
};

TEST_F(AutoPrintEndToEnd, ALoopbackPrinterGetsExactlyTheCopiesOfTheTicketsStream) {
  LoopbackPrinter printer;
  ASSERT_TRUE(printer.listening);
  const OrderModel sent = order("order_1");
  const PrintStationSettings station = loopbackStation(printer.server.serverPort());
  // Built from the same order, settings and paper size as the service uses, so the comparison is
  // byte for byte and also shows that nothing is sent between the copies.
  const QByteArray ticket = ThermalOrderPrintService().buildDocumentBytes(
      ReceiptDocumentBuilder().buildOrderReceipt("Quorvel Cafe", ReceiptLayoutSettings{}, sent, sampleSettings(), false),
      station.columnsPerLine, station.parsedPaperSize());
  networkService(station)->start();
  pumpUntil([&] { return status("order_1") == "printed"; });
  // Leaves time for a surplus copy to arrive, which would break the size check.
  pump(100ms);
  EXPECT_EQ(printer.received.size(), 2 * ticket.size());
  EXPECT_EQ(printer.received, ticket + ticket);
  EXPECT_EQ(status("order_1"), "printed");
  EXPECT_EQ(column("order_1", "print_copies_done"), "2");
  EXPECT_EQ(column("order_1", "print_completed_by"), kDevice);
}

TEST_F(AutoPrintEndToEnd, WithNoPrinterListeningTheTicketFailsAndTheBellSaysSo) {
  quint16 closedPort = 0;
  {
    // Binding and then closing a probe yields a port number on which nothing listens any more.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    closedPort = probe.serverPort();
  }
  order("order_1");
  networkService(loopbackStation(closedPort))->start();
  pumpUntil([&] { return status("order_1") == "failed"; });
  EXPECT_EQ(status("order_1"), "failed");
  EXPECT_EQ(column("order_1", "print_error"), "Couldn't connect to the printer. Check that it is on and connected.");
  auto failed = testing::collect(files_.repo->watchFailedPrintJobs());
  pump(100ms);
  // back() on an empty list is undefined, so this check has to stop the test first.
  ASSERT_FALSE(failed->values.empty());
  const AppAlerts alerts = failedPrintAlerts(failed->values.back(), false);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "1 kitchen ticket didn't print");
}

TEST_F(AutoPrintEndToEnd, WithPrintingSwitchedOffTheTicketStaysPending) {
  LoopbackPrinter printer;
  preferences_->setBool("printing_enabled", false);
  order("order_1");
  networkService(loopbackStation(printer.server.serverPort()))->start();
  pump(500ms);
  EXPECT_EQ(status("order_1"), "pending");
  EXPECT_TRUE(printer.received.isEmpty());
  // All the other inputs are ready, so the idle result with this reason can come only from the
  // first argument, the printing switch.
  EXPECT_EQ(decideKitchenStation(AsyncValue<bool>::data(false),
                                 AsyncValue<PrintStationSettings>::data(loopbackStation(printer.server.serverPort())),
                                 AsyncValue<BusinessSettings>::data(sampleSettings()),
                                 AsyncValue<std::string>::data("Quorvel Cafe"),
                                 AsyncValue<ReceiptLayoutSettings>::data(ReceiptLayoutSettings{})),
            KitchenStation(KitchenStationIdle{KitchenStationIdleReason::printingOff}));
}

}  // namespace
}  // namespace quorvel
