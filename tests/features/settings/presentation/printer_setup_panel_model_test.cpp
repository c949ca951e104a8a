// The "Printer Setup" panel: detail lines, tags, the printing switch card, and the live list
// with its row actions against the in-memory cloud and this device's real station.
#include "features/settings/presentation/printer_setup_panel_model.h"

#include "core/errors/exceptions.h"
#include "printer_setup_fixtures.h"
#include "support/list_edits.h"
#include "support/run_task.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::PrinterSetupWorld;

// The paper follows the type: A4 for a standard printer, 80 mm for a thermal one. The id "p1" is
// what the station in the tag test names, so changing it here would take the tag from the case
// that expects it.
PrinterConfig printerOf(PrinterType type, PrinterConnectionType connection, std::string location) {
  PrinterConfig printer;
  printer.id = "p1";
  printer.name = "Till";
  printer.location = std::move(location);
  printer.type = type;
  printer.connectionType = connection;
  printer.paperSize = type == PrinterType::standard ? PrinterPaperSize::a4 : PrinterPaperSize::mm80;
  printer.role = PrinterRole::general;
  return printer;
}

TEST(PrinterRows, DetailLinesJoinWhatIsThereWithoutALeadingSeparator) {
  const struct {
    PrinterConfig printer;
    QString line;
  } cases[] = {
      {printerOf(PrinterType::standard, PrinterConnectionType::system, ""),
       "Standard Printer | System Printer"},
      {printerOf(PrinterType::thermal, PrinterConnectionType::network, ""),
       "Thermal Printer | Direct ESC/POS over Wi-Fi/LAN | ESC/POS"},
      {printerOf(PrinterType::thermal, PrinterConnectionType::network, "Bar"),
       "Bar | Thermal Printer | Direct ESC/POS over Wi-Fi/LAN | ESC/POS"},
  };
  for (const auto& c : cases) EXPECT_EQ(printerDetailLine(c.printer), c.line);
}

// The cases share one printer, so the three plain tags stay the same and just the auto-print tag
// comes or goes. It needs a station that has loaded, is enabled and names "p1"; while the station
// is loading or has failed, the row shows the plain tags without a guess.
TEST(PrinterRows, AutoPrintTagOnlyForAnEnabledKnownStationNamingThePrinter) {
  PrinterConfig printer = printerOf(PrinterType::thermal, PrinterConnectionType::network, "");
  printer.isDefaultReceiptPrinter = true;
  PrintStationSettings station;
  station.printerConfigId = "p1";
  const QStringList plain{"General", "80mm", "Default Receipt"};
  const struct {
    const char* what;
    AsyncValue<PrintStationSettings> station;
    bool tagged;
  } cases[] = {
      {"enabled, naming it", AsyncValue<PrintStationSettings>::data(station.copyWith({.enabled = true})), true},
      {"disabled, naming it", AsyncValue<PrintStationSettings>::data(station), false},
      {"enabled, naming another",
       AsyncValue<PrintStationSettings>::data(station.copyWith({.enabled = true, .printerConfigId = "p2"})), false},
      {"loading", AsyncValue<PrintStationSettings>::loading(), false},
      {"failed", AsyncValue<PrintStationSettings>::error(std::make_exception_ptr(StateError("x"))), false},
  };
  for (const auto& c : cases) {
    QStringList expected = plain;
    if (c.tagged) expected << "Auto Print On This Device";
    EXPECT_EQ(printerTags(printer, c.station), expected) << c.what;
  }
}

// The second flag of the card says whether the switch can be moved. It is true for both known
// values and false for an error or while loading, so a user can't set a switch whose present value
// is unknown.
TEST(PrinterRows, TheSwitchCardHasFourStates) {
  const struct {
    AsyncValue<bool> value;
    PrintingSwitchCard card;
  } cases[] = {
      {AsyncValue<bool>::data(true), {true, true, "Printing is on for this device."}},
      {AsyncValue<bool>::data(false),
       {false, true, "Printing is turned off on this device, including auto-print and receipts."}},
      {AsyncValue<bool>::error(std::make_exception_ptr(StateError("disk"))),
       {false, false, "Couldn't load the printing switch."}},
      {AsyncValue<bool>::loading(), {false, false, "Loading printer settings..."}},
  };
  for (const auto& c : cases) EXPECT_EQ(printingSwitchCard(c.value), c.card) << c.card.status.toStdString();
}

class PrinterPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    world.place(panel);
    settle();
  }
  // Settling the cloud delivers what is pending there, and the short wait then runs Qt's event
  // loop so that the panel can take in queued updates. Checks made without it may see the rows
  // from before the change.
  void settle() {
    cloud::testing::settle();
    QTest::qWait(5);
  }
  std::string save(PrinterConfig printer) { return testing::runTask(world.repository->savePrinter(std::move(printer))); }

  // Declared before the panel, so it is destroyed after it: place() gave the panel a plain pointer
  // to this world's container.
  PrinterSetupWorld world;
  PrinterSetupPanelModel panel;
};

TEST_F(PrinterPanel, FollowsTheListTheStationAndTheSwitch) {
  EXPECT_EQ(panel.printersFact()->state(), AsyncFact::Known);
  EXPECT_TRUE(panel.empty());
  EXPECT_TRUE(panel.switchOn()) << "a fresh device prints";
  EXPECT_TRUE(panel.switchMovable());

  PrinterConfig kitchen = printerOf(PrinterType::thermal, PrinterConnectionType::network, "");
  // The helper's "p1" is cleared so that the printer is saved without an id. The row's id is then
  // compared with the one savePrinter gave back.
  kitchen.id.clear();
  kitchen.name = "Kitchen";
  kitchen.address = "10.0.0.7";
  const std::string id = save(kitchen);
  settle();
  ASSERT_FALSE(panel.empty());
  ASSERT_EQ(panel.rows()->rows().size(), 1u);
  const PrinterSetupRow& row = panel.rows()->rows()[0];
  EXPECT_EQ(row.id, QString::fromStdString(id));
  EXPECT_EQ(row.name, "Kitchen");
  EXPECT_EQ(row.pill, "Configured");
  EXPECT_TRUE(row.pillOn);
  EXPECT_EQ(row.icon, "receipt");
  EXPECT_EQ(row.removeMessage, "\"Kitchen\" will be removed.");

  NetworkPrinterChoice choice;
  choice.address = "10.0.0.7";
  choice.printerConfigId = id;
  choice.printerName = "Kitchen";
  choice.paperSize = "mm80";
  // Choosing a printer and turning the station on are two steps. After this one the station names
  // the printer but is not enabled, so the tag must still be missing; setEnabled(true) below
  // completes the condition.
  world.stationController()->setThermalNetworkPrinter(choice);
  settle();
  EXPECT_FALSE(panel.rows()->rows()[0].tags.contains("Auto Print On This Device")) << "the station is still off";
  // Recording starts once the row exists and the choice has settled, so the edits seen are those
  // of the enabling alone. A list rebuilt from scratch would count as reshaped.
  testing::ListEdits edits(panel.rows());
  world.stationController()->setEnabled(true);
  settle();
  EXPECT_TRUE(panel.rows()->rows()[0].tags.contains("Auto Print On This Device"));
  EXPECT_FALSE(edits.reshaped()) << "the printer's row changes in place";

  panel.setPrintingEnabled(false);
  settle();
  EXPECT_FALSE(panel.switchOn());
  EXPECT_EQ(panel.switchStatus(), "Printing is turned off on this device, including auto-print and receipts.");
  // Reads the value from the device's preferences and not from the panel, which shows that the
  // switch was stored and not just redrawn.
  EXPECT_FALSE(loadPrintingEnabledPreference(*world.preferences));
}

// The saved printer has no address and printing is off, so two reasons to refuse hold at once. The
// first toast has to name the switch; once that is on again, the same row test gets as far as the
// missing address.
TEST_F(PrinterPanel, RowTestsSpeakOfTheSwitchBeforeABlankAddressAndRemoveNeedsThePermission) {
  PrinterConfig blank = printerOf(PrinterType::thermal, PrinterConnectionType::network, "");
  blank.id.clear();
  save(blank);
  settle();
  ASSERT_EQ(panel.printers().size(), 1u);

  panel.setPrintingEnabled(false);
  EXPECT_FALSE(testing::runTask(panel.testPrinterNow(0)));
  EXPECT_EQ(world.toast(), "Printing is turned off on this device. Turn it on in Settings \u203a Printer Setup.");
  panel.setPrintingEnabled(true);
  EXPECT_FALSE(testing::runTask(panel.testPrinterNow(0)));
  EXPECT_EQ(world.toast(), "No printer IP address is set.");

  // The member reader looks at this flag when it is called, so the panel in use sees the account
  // turn inactive without being rebuilt. The refused removal leaves the row, and the same call
  // succeeds after the flag is put back.
  world.memberActive = false;
  testing::runTask(panel.removeConfirmedNow(0));
  settle();
  EXPECT_EQ(world.toast(), "Can't change the printers: your account is not active in this restaurant. Ask the owner.");
  EXPECT_EQ(panel.printers().size(), 1u);
  world.memberActive = true;
  testing::runTask(panel.removeConfirmedNow(0));
  settle();
  EXPECT_EQ(world.toast(), "Printer removed.");
  EXPECT_TRUE(panel.empty());
}

}  // namespace
}  // namespace quorvel
