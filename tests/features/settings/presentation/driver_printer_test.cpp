// A thermal printer on a system print queue, from the printer form to the bytes on the queue,
// against a private cupsd whose queue is named apart from its description. Each print is
// compared with the same print sent to a loopback network printer.
#include "core/errors/printer_failure.h"
#include "core/providers/process_state.h"
#include "core/system_printers/system_printing.h"
#include "features/printing/services/device_printer_transport.h"
#include "features/printing/services/receipt_job_dispatcher.h"
#include "features/printing/services/session_bill_print_service.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/thermal_order_print_service.h"
#include "features/printing/models/printer_config.h"
#include "features/settings/presentation/printer_form_model.h"
#include "printer_setup_fixtures.h"
#include "support/escpos_raster.h"
#include "support/loopback_printer.h"
#include "support/order_fixtures.h"
#include "support/private_cupsd.h"
#include "support/receipt_fixtures.h"
#include "support/run_task.h"
#include "support/test_paths.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::PrinterSetupWorld;

// Fixture with one shared cupsd and a new PrinterSetupWorld for each test, so the queues last
// across tests while saved printers and toasts don't.
class DriverPrinterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each pair is a queue name and its description. They differ on purpose of the checks below:
    // prints must be addressed to "capture", while people see "Kitchen Printer".
    cupsd_ = new testing::PrivateCupsd({{"capture", "Kitchen Printer"}, {"bar", "Bar Printer"}});
  }
  static void TearDownTestSuite() {
    delete cupsd_;
    cupsd_ = nullptr;
  }
  void SetUp() override {
    if (!cupsd_->running()) GTEST_SKIP() << "cupsd (cups-daemon) is not available";
  }

  // A new 80 mm printer on the "Windows Driver" connection, picked from the installed list by
  // its description, with automatic printing on: saved, so this device's station uses it.
  std::unique_ptr<PrinterFormModel> savedDriverPrinter(const std::string& description) {
    // The form must be placed in the world before it starts, and the connection is set before an
    // installed printer is chosen.
    auto form = std::make_unique<PrinterFormModel>();
    world.place(*form);
    form->start(std::nullopt, world.station());
    form->selectFormat(int(PrinterPaperSize::mm80));
    form->selectConnection(int(PrinterConnectionType::system));
    form->setName("Kitchen");
    // Looks up the description but hands over the url as well, since the url is what later
    // addresses the queue. If no description matches, no printer is chosen.
    for (const InstalledPrinter& printer : SystemPrinting::system()->installedPrinters())
      if (printer.name == description) form->chooseWindowsPrinter(printer.url, printer.name);
    form->setAutoPrint(true);
    // Only records a failure, so the form is returned even when the save did not succeed.
    EXPECT_TRUE(testing::runTask(form->saveNow()));
    return form;
  }

  // What a network printer receives for the same document on the same paper.
  QByteArray overTheNetwork(const std::function<void(const PrintStationSettings&)>& print) {
    testing::LoopbackRecorder printer;
    // A copy of the saved station with only its route changed. Paper and the other settings stay
    // the same, so any difference in the bytes comes from the connection.
    PrintStationSettings station = world.station();
    station.isThermalSystem = false;
    station.isThermalNetwork = true;
    station.printerAddress = "127.0.0.1";
    station.printerPort = printer.port();
    print(station);
    // The bytes are complete only once the sender has hung up. qWait keeps the event loop running
    // so the recorder can receive, and the loop gives up after 100 waits of 10 ms, about one
    // second.
    for (int i = 0; i < 100 && printer.hangUps == 0; ++i) QTest::qWait(10);
    return printer.received;
  }

  PrinterSetupWorld world;
  static testing::PrivateCupsd* cupsd_;
};

testing::PrivateCupsd* DriverPrinterTest::cupsd_ = nullptr;

// Prints a test page, a ticket and a bill in turn to one queue. The test page is compared with
// bytes built here, and the other two with what a network printer receives.
TEST_F(DriverPrinterTest, AQueueNamedApartFromItsDescriptionGetsTheTestPageTicketAndBill) {
  auto form = savedDriverPrinter("Kitchen Printer");
  EXPECT_EQ(form->windowsPrinterText(), "Kitchen Printer") << "people see the description";
  const PrintStationSettings station = world.station();
  EXPECT_TRUE(station.isThermalSystem);
  // The station must keep the queue name as its url and the description as its name; swapping them
  // would address a queue that doesn't exist.
  EXPECT_EQ(station.printerUrl, "capture");
  EXPECT_EQ(station.printerName, "Kitchen Printer");
  ASSERT_TRUE(station.isReady());

  testing::runTask(form->testPrintNow());
  EXPECT_EQ(world.toast(), "Test print sent.");
  // The test page prints the printer's own details, so the expected bytes have to be built from
  // the same draft that the form printed.
  const PrinterConfig draft = form->draftPrinter();
  const QByteArray testPage = ThermalOrderPrintService().buildDocumentBytes(
      ReceiptDocumentBuilder().buildTestReceipt(std::nullopt, draft.location, printerConnectionModeLabel(draft.connectionType),
                                                draft.port, draft.name),
      draft.columnsPerLine, draft.paperSize);
  // Each call is expected to return just the newest job, so it has to follow every print before
  // the next one is sent.
  auto jobs = cupsd_->captured("capture", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].first, "Kitchen Test Print");
  EXPECT_EQ(jobs[0].second, testPage);

  auto dispatcher = std::make_shared<ReceiptJobDispatcher>(std::make_shared<ProcessState>(),
                                                           DevicePrinterTransport::forDevice(), world.preferences);
  const OrderModel order = testing::submittedTableOrder("order_7", "T4", Instant::fromMillisSinceEpoch(1'700'000'000'000),
                                                        "own1", "Olive", {{"Soup", "Starters", 2, 4.5}});
  const ReceiptDocument ticket = ReceiptDocumentBuilder().buildOrderReceipt(
      "The Olive Tree", ReceiptLayoutSettings::defaults(), order, testing::sampleBusinessSettings(), false);
  // Takes the station as a parameter so that the same ticket, copy count and job name go first to
  // the queue and then over the network.
  auto printTicket = [&](const PrintStationSettings& on) {
    testing::runTask(dispatcher->printDocument(1, ticket, "order_7-kitchen", on));
  };
  printTicket(station);
  jobs = cupsd_->captured("capture", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].first, "order_7-kitchen");
  EXPECT_EQ(jobs[0].second, overTheNetwork(printTicket));
  // Decodes the printed raster back into a picture, which shows that the bytes hold a readable
  // ticket of the width chosen in the form, beyond merely matching the network print.
  const QImage paper = testing::rasterPicture(jobs[0].second);
  EXPECT_EQ(paper.width(), 576) << "80 mm paper";
  // Also leaves the picture in the test output folder for viewing, and fails the test if it can't
  // be written.
  EXPECT_TRUE(paper.save(testing::testOutputDir() + QStringLiteral("/cups_queue_kitchen_ticket.png")));

  SessionBillPrintService bills(dispatcher);
  // The bill fixture is built anew for each print, so it must give the same content every time for
  // the two results to match.
  auto printBill = [&](const PrintStationSettings& on) {
    EXPECT_TRUE(testing::runTask(
        bills.printBill(testing::paidFinalBill(), "The Olive Tree", ReceiptLayoutSettings::defaults(), on, false, 1)));
  };
  printBill(station);
  jobs = cupsd_->captured("capture", 1);
  ASSERT_EQ(jobs.size(), 1u);
  // The job name is the bill's id followed by "-final-bill".
  EXPECT_EQ(jobs[0].first, QString::fromStdString(testing::paidFinalBill().id + "-final-bill"));
  EXPECT_EQ(jobs[0].second, overTheNetwork(printBill));
}

// The saved station still points at the queue after it is removed, so the refusal has to come when
// printing, on both paths: the form's test print and a bill.
TEST_F(DriverPrinterTest, AQueueRemovedAfterItWasSavedIsNamedInTheRefusal) {
  auto form = savedDriverPrinter("Bar Printer");
  ASSERT_EQ(world.station().printerUrl, "bar");
  ASSERT_TRUE(cupsd_->removeQueue("bar"));
  testing::runTask(form->testPrintNow());
  // The form turns the failure into a toast instead of throwing. The text names the queue, "bar",
  // and not the description "Bar Printer".
  EXPECT_EQ(world.toast(), "Couldn't open the printer \"bar\". Check that it is on and installed.");

  auto dispatcher = std::make_shared<ReceiptJobDispatcher>(std::make_shared<ProcessState>(),
                                                           DevicePrinterTransport::forDevice(), world.preferences);
  // The bill service lets the failure through to its caller, so here it is caught and its message
  // compared.
  try {
    testing::runTask(SessionBillPrintService(dispatcher).printBill(
        testing::paidFinalBill(), "The Olive Tree", ReceiptLayoutSettings::defaults(), world.station(), false, 1));
    ADD_FAILURE() << "a removed queue prints nothing";
  } catch (const PrinterFailure& failure) {
    EXPECT_EQ(failure.message(), "Couldn't open the printer \"bar\". Check that it is on and installed.");
  }
}

}  // namespace
}  // namespace quorvel
