// The printer form: starting values, format and connection switching, the checks of the fields
// on show, the draft, saving against an in-memory cloud and this device's real print station,
// and test pages to a loopback printer.
#include "features/settings/presentation/printer_form_model.h"

#include "core/errors/printer_failure.h"
#include "core/providers/process_state.h"
#include "features/printing/services/device_printer_transport.h"
#include "features/printing/services/printer_test_service.h"
#include "features/printing/services/receipt_job_dispatcher.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/thermal_order_print_service.h"
#include "printer_setup_fixtures.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::PrinterSetupWorld;

// Fills in the network address and the driver queue together, whatever the connection, so a test
// can see which of them the form takes up. Port 9101, the kitchen role and kitchen tickets off all
// differ from the form's starting values, which shows that they were read from the printer.
PrinterConfig savedPrinter(std::string id, PrinterType type, PrinterConnectionType connection, PrinterPaperSize paper) {
  PrinterConfig printer;
  printer.id = std::move(id);
  printer.name = "Counter";
  printer.location = "Front";
  printer.type = type;
  printer.connectionType = connection;
  printer.paperSize = paper;
  printer.address = "10.0.0.5";
  printer.port = 9101;
  printer.systemPrinterUrl = "queue-a";
  printer.systemPrinterName = "Queue A";
  printer.role = PrinterRole::kitchen;
  printer.autoPrintKitchenTickets = false;
  return printer;
}

// Its values differ from those of savedPrinter and from the form's defaults: 4 copies against 2,
// 120 seconds against 60, kitchen tickets on against off, and another queue name. Each expected
// value therefore points to a single source.
PrintStationSettings stationFor(std::optional<std::string> printerId, bool enabled) {
  PrintStationSettings station;
  station.deviceId = "device-1";
  station.enabled = enabled;
  station.printerConfigId = std::move(printerId);
  station.printerUrl = "station-queue";
  station.printerName = "Station Queue";
  station.printCopyCount = 4;
  station.staleTimeoutSeconds = 120;
  station.autoPrintKitchenTickets = true;
  return station;
}

TEST(PrinterForm, ANewPrinterStartsAsAFullPagePrinterOnTheWindowsDriver) {
  PrinterFormModel form;
  // The station is enabled but names another printer, so nothing of it may show in a new form:
  // auto-print stays off, copies stay at 2 and the time-out at 60.
  form.start(std::nullopt, stationFor("other", true));
  EXPECT_EQ(form.title(), "Add Printer");
  EXPECT_EQ(form.submitLabel(), "Save Printer");
  EXPECT_EQ(form.paper(), PrinterPaperSize::a4);
  EXPECT_EQ(form.connectionType(), PrinterConnectionType::system);
  EXPECT_FALSE(form.thermal());
  EXPECT_EQ(form.windowsPrinterText(), "No printer selected");
  EXPECT_FALSE(form.canClearWindowsPrinter());
  EXPECT_FALSE(form.autoPrint());
  EXPECT_FALSE(form.defaultReceipt());
  EXPECT_TRUE(form.printerActive());
  EXPECT_TRUE(form.kitchenTickets());
  // The role is an index into the choices, so it is compared through its label, which holds even
  // if the list is reordered.
  EXPECT_EQ(form.roleChoices()[form.role()], "General");
  EXPECT_EQ(form.copies(), 2);
  EXPECT_EQ(form.staleTimeout(), "60");
  EXPECT_EQ(form.port(), "9100");
  EXPECT_FALSE(form.advancedOpen());
  EXPECT_EQ(form.copyChoices(), (QStringList{"1 copy", "2 copies", "3 copies", "4 copies", "5 copies"}));

  // Starting again on the same form switches it from adding to editing; whether a printer is
  // passed is what decides the titles.
  form.start(savedPrinter("p1", PrinterType::thermal, PrinterConnectionType::network, PrinterPaperSize::mm58),
             std::nullopt);
  EXPECT_EQ(form.title(), "Edit Printer");
  EXPECT_EQ(form.submitLabel(), "Update Printer");
}

TEST(PrinterForm, StartsFromTheSavedPrinterAndFromTheStationOnlyWhenItUsesThatPrinter) {
  struct Case {
    const char* what;
    PrinterConfig printer;
    std::optional<PrintStationSettings> station;
    PrinterPaperSize paper;
    PrinterConnectionType connection;
    bool autoPrint;
    bool kitchen;
    int copies;
    QString timeout;
    QString windows;
  };
  // A4 doesn't suit a thermal printer, and a standard printer doesn't print over a raw network
  // connection. The form has to settle both stored mixes when it opens: the first becomes 80 mm
  // and keeps USB, the second keeps A4 and moves to the driver.
  const auto thermalA4 = savedPrinter("p1", PrinterType::thermal, PrinterConnectionType::usb, PrinterPaperSize::a4);
  const auto standardOnNetwork =
      savedPrinter("p1", PrinterType::standard, PrinterConnectionType::network, PrinterPaperSize::a4);
  const auto thermal58 = savedPrinter("p1", PrinterType::thermal, PrinterConnectionType::system, PrinterPaperSize::mm58);
  // The station counts as soon as it names this printer: its copies, time-out, kitchen setting and
  // queue name are used even while it is off. Auto-print needs both the matching id and an enabled
  // station, which is why the third and fourth cases differ in that value alone.
  const Case cases[] = {
      {"a thermal printer stored with A4 opens as 80 mm", thermalA4, std::nullopt, PrinterPaperSize::mm80,
       PrinterConnectionType::usb, false, false, 2, "60", "Queue A"},
      {"a standard printer always opens on the Windows driver", standardOnNetwork, std::nullopt, PrinterPaperSize::a4,
       PrinterConnectionType::system, false, false, 2, "60", "Queue A"},
      {"the station names this printer", thermal58, stationFor("p1", true), PrinterPaperSize::mm58,
       PrinterConnectionType::system, true, true, 4, "120", "Station Queue"},
      {"the station names it but is off", thermal58, stationFor("p1", false), PrinterPaperSize::mm58,
       PrinterConnectionType::system, false, true, 4, "120", "Station Queue"},
      {"the station names another printer", thermal58, stationFor("p2", true), PrinterPaperSize::mm58,
       PrinterConnectionType::system, false, false, 2, "60", "Queue A"},
  };
  for (const Case& c : cases) {
    PrinterFormModel form;
    form.start(c.printer, c.station);
    EXPECT_EQ(form.paper(), c.paper) << c.what;
    EXPECT_EQ(form.connectionType(), c.connection) << c.what;
    EXPECT_EQ(form.autoPrint(), c.autoPrint) << c.what;
    EXPECT_EQ(form.kitchenTickets(), c.kitchen) << c.what;
    EXPECT_EQ(form.copies(), c.copies) << c.what;
    EXPECT_EQ(form.staleTimeout(), c.timeout) << c.what;
    EXPECT_EQ(form.windowsPrinterText(), c.windows) << c.what;
    // Name, port and role belong to the printer, so they stay the same in all five cases, whatever
    // the station says.
    EXPECT_EQ(form.name(), "Counter") << c.what;
    EXPECT_EQ(form.port(), "9101") << c.what;
    EXPECT_EQ(form.roleChoices()[form.role()], "Kitchen") << c.what;
  }
}

TEST(PrinterForm, FormatAndConnectionSwitching) {
  PrinterFormModel form;
  form.start(std::nullopt, std::nullopt);
  // The form starts on Full Page with the driver. Leaving it for a receipt width moves the
  // connection to the network, while a change between two receipt widths keeps the connection
  // already picked. USB is chosen next to show that the second rule isn't just a return to the
  // network.
  form.selectFormat(int(PrinterPaperSize::mm80));
  EXPECT_EQ(form.connectionType(), PrinterConnectionType::network) << "a receipt format from Full Page";
  EXPECT_TRUE(form.thermal());
  form.selectFormat(int(PrinterPaperSize::mm58));
  EXPECT_EQ(form.connectionType(), PrinterConnectionType::network) << "80 mm to 58 mm keeps it";
  form.selectConnection(int(PrinterConnectionType::usb));
  form.selectFormat(int(PrinterPaperSize::mm80));
  EXPECT_EQ(form.connectionType(), PrinterConnectionType::usb);
  form.selectFormat(int(PrinterPaperSize::a4));
  EXPECT_EQ(form.connectionType(), PrinterConnectionType::system) << "Full Page prints through the driver";
  EXPECT_FALSE(form.thermal());
  EXPECT_EQ(form.draftPrinter().type, PrinterType::standard);
  // A full page has no fixed number of characters per line, so the draft leaves the column count
  // out instead of keeping one from the receipt format chosen before.
  EXPECT_EQ(form.draftPrinter().columnsPerLine, std::nullopt);
}

// A card picks what it shows: tapping one lights that card and no other.
TEST(PrinterForm, EachCardPicksItsOwnFormatOrConnection) {
  PrinterFormModel form;
  form.start(std::nullopt, std::nullopt);
  // Gathers the titles of all lit cards, so comparing with a list of one title fails both when no
  // card is lit and when two are.
  const auto lit = [](const RowList<PrinterModeCard>& cards) {
    std::vector<QString> titles;
    for (const PrinterModeCard& card : cards.rows())
      if (card.selected) titles.push_back(card.title);
    return titles;
  };
  EXPECT_EQ(lit(*form.formatCards()), std::vector<QString>{"Full Page"});
  EXPECT_EQ(lit(*form.connectionCards()), std::vector<QString>{"System Printer"});
  // The rows are copied before the loop, because choosing a format changes which cards are lit and
  // the loop must not walk a list that changes under it.
  const std::vector<PrinterModeCard> formats = form.formatCards()->rows();
  for (auto it = formats.rbegin(); it != formats.rend(); ++it) {
    form.selectFormat(it->value);
    EXPECT_EQ(lit(*form.formatCards()), std::vector<QString>{it->title});
  }
  // Full Page ties the form to the driver, so a receipt format has to be in place before the
  // connection cards are tapped, whichever format the loop above ended on.
  form.selectFormat(int(PrinterPaperSize::mm80));
  const std::vector<PrinterModeCard> connections = form.connectionCards()->rows();
  for (const PrinterModeCard& card : connections) {
    form.selectConnection(card.value);
    EXPECT_EQ(lit(*form.connectionCards()), std::vector<QString>{card.title});
  }
}

TEST(PrinterForm, OnlyShownFieldsTakePartInTheCheck) {
  struct Case {
    const char* what;
    std::function<void(PrinterFormModel&)> set;
    bool passes;
    QString error;  // the first error shown, in field order
  };
  // Choosing 80 mm also switches to the network connection, and the address is filled in so that
  // it can't be the field that fails. Cases built on this can then blame the port or the time-out
  // alone.
  auto network = [](PrinterFormModel& f) {
    f.selectFormat(int(PrinterPaperSize::mm80));
    f.setAddress("10.0.0.9");
  };
  // Builds a setup step for each case. The inner function runs long after this call has returned,
  // so it captures the text and flags by value. Using the network connection matters too:
  // auto-print on the driver or on USB would first ask for a chosen printer and hide the time-out
  // error.
  auto timeout = [network](QString text, bool advanced, bool autoPrint) {
    return [network, text, advanced, autoPrint](PrinterFormModel& f) {
      network(f);
      f.setAutoPrint(autoPrint);
      f.setAdvancedOpen(advanced);
      f.setStaleTimeout(text);
    };
  };
  auto port = [network](QString text) {
    return [network, text](PrinterFormModel& f) {
      network(f);
      f.setPort(text);
    };
  };
  // Both limits are inclusive: ports 1 to 65535, time-outs 10 to 300 seconds. Spaces around a port
  // are dropped. The same bad text passes once its field is hidden: a port while the driver is in
  // use, or a time-out with Advanced closed or auto-print off.
  const Case cases[] = {
      {"a blank name", [](PrinterFormModel& f) { f.setName("   "); }, false, "Enter a printer name."},
      {"auto-print without a Windows printer", [](PrinterFormModel& f) { f.setAutoPrint(true); }, false,
       "Choose a system printer to turn on auto-print."},
      {"auto-print with a Windows printer",
       [](PrinterFormModel& f) {
         f.setAutoPrint(true);
         f.chooseWindowsPrinter("q1", "Queue 1");
       },
       true, ""},
      {"auto-print on USB without a device",
       [](PrinterFormModel& f) {
         f.selectFormat(int(PrinterPaperSize::mm80));
         f.selectConnection(int(PrinterConnectionType::usb));
         f.setAutoPrint(true);
       },
       false, "Choose the USB printer to turn on auto-print."},
      {"a blank address", [network](PrinterFormModel& f) { network(f); f.setAddress(" "); }, false,
       "Enter the printer IP address."},
      {"a port that is not a number", port("91a"), false, "Enter a valid port number."},
      {"port 0", port("0"), false, "Enter a valid port number."},
      {"port 65536", port("65536"), false, "Enter a valid port number."},
      {"port 1", port("1"), true, ""},
      {"port 65535", port(" 65535 "), true, ""},
      {"a hidden port", [](PrinterFormModel& f) { f.setPort("x"); }, true, ""},
      {"time-out 5", timeout("5", true, true), false, "Enter a value between 10 and 300"},
      {"time-out 301", timeout("301", true, true), false, "Enter a value between 10 and 300"},
      {"time-out text", timeout("1m", true, true), false, "Enter a value between 10 and 300"},
      {"time-out 10", timeout("10", true, true), true, ""},
      {"time-out 300", timeout("300", true, true), true, ""},
      {"time-out 5 with Advanced closed", timeout("5", false, true), true, ""},
      {"time-out 5 with auto-print off", timeout("5", true, false), true, ""},
  };
  for (const Case& c : cases) {
    PrinterFormModel form;
    form.start(std::nullopt, std::nullopt);
    // A valid name goes in first so that it can't fail the other cases. The case's own step must
    // run after it, since one of them blanks the name again.
    form.setName("Bar");
    c.set(form);
    // The form counts as submitted once the check has run, whether it passes or not; until then it
    // is still untouched by any attempt to save.
    EXPECT_FALSE(form.submitted()) << c.what;
    EXPECT_EQ(form.check(), c.passes) << c.what;
    EXPECT_TRUE(form.submitted()) << c.what;
    // The order of this array decides which error counts as the first, so it has to follow the
    // fields on the form. A case that passes expects an empty text, meaning none of the six showed
    // an error.
    const QString shown[] = {form.nameError(),  form.windowsPrinterError(), form.usbPrinterError(),
                             form.addressError(), form.portError(),          form.timeoutError()};
    QString first;
    for (const QString& error : shown)
      if (first.isEmpty()) first = error;
    EXPECT_EQ(first, c.error) << c.what;
  }
}

TEST(PrinterForm, ClearingTheWindowsPrinterTurnsAutoPrintOffAndTheDraftKeepsOnlyTheChosenConnection) {
  PrinterFormModel form;
  form.start(std::nullopt, std::nullopt);
  form.setName("  Office  ");
  // The form is on the driver, so a blank address and an unreadable port don't matter to the
  // printer. The draft still has to be usable: the address becomes absent rather than blank, and
  // the port falls back to 9100.
  form.setAddress("  ");
  form.setPort("abc");
  form.chooseWindowsPrinter("office-queue", "Office Laser");
  form.setAutoPrint(true);
  EXPECT_TRUE(form.canClearWindowsPrinter());
  PrinterConfig draft = form.draftPrinter();
  EXPECT_EQ(draft.name, "Office");
  EXPECT_EQ(draft.id, "");
  EXPECT_EQ(draft.address, std::nullopt);
  EXPECT_EQ(draft.port, 9100) << "a port that doesn't read as a number";
  EXPECT_EQ(draft.systemPrinterUrl, "office-queue");
  EXPECT_EQ(draft.usbDeviceId, std::nullopt);
  // Auto-print through the driver needs a queue to print to, so taking the queue away must switch
  // it off as well; otherwise the form would be left in a state its own check refuses.
  form.clearWindowsPrinter();
  EXPECT_FALSE(form.autoPrint());
  EXPECT_EQ(form.windowsPrinterText(), "No printer selected");

  form.selectFormat(int(PrinterPaperSize::mm58));
  form.setAddress(" 10.1.1.1 ");
  // The argument is a position in the list of column choices, not a number of columns: position 2
  // stands for 42 per line.
  form.selectColumns(2);
  draft = form.draftPrinter();
  EXPECT_EQ(draft.type, PrinterType::thermal);
  EXPECT_EQ(draft.address, "10.1.1.1");
  EXPECT_EQ(draft.columnsPerLine, 42);
  EXPECT_EQ(draft.systemPrinterUrl, std::nullopt) << "only a driver printer keeps its queue";
  EXPECT_EQ(draft.thermalCommandSet, ThermalPrinterCommandSet::escPos);
}

// Saving against the in-memory cloud and this device's real print station.
class PrinterFormSave : public ::testing::Test {
 protected:
  // The form is placed in the world before it starts, and it starts from the station as it is at
  // this moment. A form made after a save therefore sees what that save did to the station. The
  // settings must already be loaded, since value() is called without a check.
  std::unique_ptr<PrinterFormModel> formFor(std::optional<PrinterConfig> printer) {
    auto form = std::make_unique<PrinterFormModel>();
    world.place(*form);
    form->start(printer, world.container->read(printStationSettingsProvider).value());
    return form;
  }
  // The document is dereferenced without a check, so use this only once a save is known to have
  // worked; to test for absence, ask the world directly.
  PrinterConfig stored(const std::string& id) { return PrinterConfig::fromDoc(id, *world.storedPrinter(id)); }
  // The format comes first because it is what moves a new form from the driver to the network.
  // Port 9105 differs from the default 9100, so finding it in the station proves that it came from
  // the form.
  std::unique_ptr<PrinterFormModel> networkForm(const QString& name, const QString& address) {
    auto form = formFor(std::nullopt);
    form->selectFormat(int(PrinterPaperSize::mm80));
    form->setName(name);
    form->setAddress(address);
    form->setPort("9105");
    return form;
  }

  // The test framework builds a new fixture for each test, so each one gets a world of its own and
  // no printer or station setting carries over.
  PrinterSetupWorld world;
};

TEST_F(PrinterFormSave, AutoPrintOnPointsTheStationAtTheNetworkPrinterAndOffClearsItOnlyForThatPrinter) {
  auto form = networkForm("Kitchen", " 192.168.1.50 ");
  form->setAutoPrint(true);
  form->setCopies(3);
  form->setStaleTimeout("1m");  // hidden behind Advanced: reads as 60
  ASSERT_TRUE(testing::runTask(form->saveNow()));
  EXPECT_EQ(world.toast(), "Printer saved.");
  // A new printer gets its id during the save, so the test has to stop here if there is none
  // before it reads the value below.
  ASSERT_TRUE(form->pendingId());
  const std::string id = *form->pendingId();
  EXPECT_EQ(stored(id).name, "Kitchen");
  PrintStationSettings station = world.station();
  EXPECT_TRUE(station.enabled);
  EXPECT_TRUE(station.isThermalNetwork);
  EXPECT_EQ(station.printerConfigId, id);
  EXPECT_EQ(station.printerAddress, "192.168.1.50");
  EXPECT_EQ(station.printerPort, 9105);
  EXPECT_EQ(station.printCopyCount, 3);
  EXPECT_EQ(station.staleTimeoutSeconds, 60);
  EXPECT_TRUE(station.isReady());

  // Another printer saved without auto-print leaves the station alone.
  auto other = networkForm("Bar", "192.168.1.51");
  ASSERT_TRUE(testing::runTask(other->saveNow()));
  // Compares the whole station, so a change to any compared field by the other printer's save
  // would show, not just a change of printer id.
  EXPECT_EQ(world.station(), station);

  // The first one edited with auto-print off switches the station off and clears it.
  auto edit = formFor(stored(id));
  EXPECT_TRUE(edit->autoPrint());
  EXPECT_EQ(edit->title(), "Edit Printer");
  edit->setAutoPrint(false);
  ASSERT_TRUE(testing::runTask(edit->saveNow()));
  station = world.station();
  EXPECT_FALSE(station.enabled);
  EXPECT_EQ(station.printerConfigId, std::nullopt);
  EXPECT_EQ(station.printerAddress, std::nullopt);
  EXPECT_EQ(edit->pendingId(), std::nullopt) << "an edited printer keeps its own id";
}

TEST_F(PrinterFormSave, ADriverPrinterPointsTheStationAtTheChosenQueue) {
  auto form = formFor(std::nullopt);
  form->setName("Office");
  form->chooseWindowsPrinter("office-queue", "Office Laser");
  form->setAutoPrint(true);
  // With Advanced open the time-out is taken from the field, so 90 reaches the station. In the
  // test before, the section stayed closed and the stored value was 60.
  form->setAdvancedOpen(true);
  form->setStaleTimeout("90");
  ASSERT_TRUE(testing::runTask(form->saveNow()));
  const PrintStationSettings station = world.station();
  EXPECT_TRUE(station.enabled);
  EXPECT_EQ(station.printerUrl, "office-queue");
  EXPECT_EQ(station.printerName, "Office Laser");
  EXPECT_FALSE(station.isThermalSystem) << "a full-page printer";
  EXPECT_EQ(station.printerPaperSize, "a4");
  EXPECT_EQ(station.staleTimeoutSeconds, 90);
}

TEST_F(PrinterFormSave, AFailedFirstSaveThenASecondWritesTheSameDocument) {
  auto form = networkForm("Kitchen", "192.168.1.50");
  // Going offline makes the write fail after the id has been chosen. The form must keep that id: a
  // new one on each try could leave two documents for one printer if a write that seemed to fail
  // had gone through.
  world.online = false;
  EXPECT_FALSE(testing::runTask(form->saveNow()));
  EXPECT_EQ(world.toast(), "No internet connection. Check your network and try again.");
  EXPECT_FALSE(form->saving());
  ASSERT_TRUE(form->pendingId());
  const std::string id = *form->pendingId();
  EXPECT_FALSE(world.storedPrinter(id));
  EXPECT_EQ(form->name(), "Kitchen") << "the values stay for the next try";

  world.online = true;
  ASSERT_TRUE(testing::runTask(form->saveNow()));
  EXPECT_EQ(form->pendingId(), id);
  EXPECT_TRUE(world.storedPrinter(id));
  // Asks the server for the whole collection, since finding the document by its id wouldn't reveal
  // a second one written under another id.
  auto listed = cloud::testing::finish(world.owner.client->collection("businesses/own1/printers").get(cloud::Source::server));
  EXPECT_EQ(listed.size(), 1u);

  // This failure is a refusal, not a lost connection, and must get its own message. The form now
  // holds "Kitchen 2" while the stored document keeps the old name.
  world.memberActive = false;
  form->setName("Kitchen 2");
  EXPECT_FALSE(testing::runTask(form->saveNow()));
  EXPECT_EQ(world.toast(),
            "Can't change the printers: your account is not active in this restaurant. Ask the owner.");
  EXPECT_EQ(stored(id).name, "Kitchen");
}

TEST_F(PrinterFormSave, ANetworkTestPageReachesThePrinterOnceWithItsAddress) {
  testing::LoopbackRecorder printer;
  ASSERT_TRUE(printer.listening);
  auto form = networkForm("Kitchen", "127.0.0.1");
  // The recorder listens on its own port, so the 9105 set by networkForm has to be replaced or the
  // page would never reach it.
  form->setPort(QString::number(printer.port()));
  form->setAutoPrint(true);
  form->setCopies(4);  // the station's copies play no part in a test page
  testing::runTask(form->testPrintNow());
  EXPECT_EQ(world.toast(), "Test print sent.");
  EXPECT_FALSE(form->testing());
  // The recorder notices the end of the connection through the event loop, so the test lets it run
  // in steps of 10 ms, up to 50 times or about half a second, and stops as soon as the hang-up is
  // seen. Comparing bytes earlier could catch half a page.
  for (int i = 0; i < 50 && printer.hangUps == 0; ++i) QTest::qWait(10);
  EXPECT_EQ(printer.connections, 1);
  const PrinterConfig draft = form->draftPrinter();
  // Builds the expected bytes from the same draft and varies only the address. The second
  // comparison below shows that the IP row does change the bytes, so the match with the first
  // can't hold for a page that lacks it.
  auto pageWith = [&draft](std::optional<std::string> address) {
    const ReceiptDocument page =
        ReceiptDocumentBuilder().buildTestReceipt(address, draft.location, "Raw Network Socket", draft.port, draft.name);
    return ThermalOrderPrintService().buildDocumentBytes(page, draft.columnsPerLine, draft.paperSize);
  };
  EXPECT_EQ(printer.received, pageWith("127.0.0.1")) << "one copy of the page with its IP row";
  EXPECT_NE(printer.received, pageWith(std::nullopt));
  EXPECT_EQ(world.storedPrinter(draft.id.empty() ? "none" : draft.id), std::nullopt) << "a test saves nothing";
}

// The print dialog a full-page test page opens; answers as told.
class AnsweringPrintDialog : public PrintDialog {
 public:
  explicit AnsweringPrintDialog(bool finishes) : finishes_(finishes) {}
  // Runs the layout step before answering, so the page is really rendered even when the answer is
  // a cancelled print. The first five bytes are enough to tell that a PDF came out.
  QCoro::Task<bool> print(std::string jobName, SystemPrinting::LayoutStep layout) override {
    jobs.push_back(jobName);
    const QByteArray pdf = layout(PdfPageOffer{});
    pdfStarts.push_back(pdf.left(5));
    co_return finishes_;
  }
  std::vector<std::string> jobs;
  std::vector<QByteArray> pdfStarts;

 private:
  bool finishes_;
};

TEST_F(PrinterFormSave, AFullPageTestOpensThePrintDialogAndTheSwitchSpeaksFirst) {
  // The dialog answers false, as if the user had cancelled. The test keeps its own pointer to it,
  // so it can read the recorded jobs after the dispatcher has used it.
  auto dialog = std::make_shared<AnsweringPrintDialog>(false);
  auto dispatcher = std::make_shared<ReceiptJobDispatcher>(
      std::make_shared<ProcessState>(), DevicePrinterTransport::forDevice(), world.preferences, dialog);
  auto form = formFor(std::nullopt);
  // The service has to be swapped in before the test print starts; it is what leads the form to
  // the answering dialog.
  form->useTestService(std::make_shared<PrinterTestService>(dispatcher, world.preferences));
  form->setName("Office");
  form->chooseWindowsPrinter("office-queue", "Office Laser");
  testing::runTask(form->testPrintNow());
  EXPECT_EQ(dialog->jobs, std::vector<std::string>{"Office Test Print"}) << "even with a queue chosen";
  EXPECT_EQ(dialog->pdfStarts, std::vector<QByteArray>{"%PDF-"});
  EXPECT_EQ(world.toast(), "The print was cancelled or didn't finish.");

  world.container->read(printingEnabledProvider.notifier())->setEnabled(false);
  auto blank = networkForm("Kitchen", "127.0.0.1");
  blank->useTestService(std::make_shared<PrinterTestService>(dispatcher, world.preferences));
  PrinterConfig noAddress = blank->draftPrinter();
  // The form supplied an address, so it is taken out here to give the printer two reasons to fail.
  // With printing off, the switch must be reported; once it is on again, the same printer must
  // fail for its missing address. That fixes the order of the two checks.
  noAddress.address.reset();
  PrinterTestService service(dispatcher, world.preferences);
  EXPECT_THROW(testing::runTask(service.printTestPage(noAddress)), PrintingDisabledException);
  world.container->read(printingEnabledProvider.notifier())->setEnabled(true);
  try {
    testing::runTask(service.printTestPage(noAddress));
    // Reached only if no exception was thrown, which would otherwise let the test pass without
    // checking the message.
    ADD_FAILURE() << "a blank address prints nothing";
  } catch (const PrinterFailure& failure) {
    EXPECT_EQ(failure.message(), "No printer IP address is set.");
  }
  // The single job is the full-page one from the start: neither failed network attempt may fall
  // back to the print dialog.
  EXPECT_EQ(dialog->jobs.size(), 1u);
}

}  // namespace
}  // namespace quorvel
