/*
 * Checks how a printer's configuration is stored as a document and read back, and the labels
 * derived from it. Cases start from one valid network printer and change a field or two, so a
 * result can be traced to that change. Reading is strict about the fields a printer cannot work
 * without, but lenient about optional ones that are missing and about how numbers are stored.
 */
#include "features/printing/models/printer_config.h"

#include "core/errors/error_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// A valid thermal network printer. Its system and USB fields stay unset, and enabled is false, so
// a round trip would notice a reader that assumed true.
PrinterConfig kitchenPrinter() {
  PrinterConfig p;
  p.id = "p1";
  p.name = "Kitchen";
  p.location = "Back";
  p.type = PrinterType::thermal;
  p.connectionType = PrinterConnectionType::network;
  p.role = PrinterRole::kitchen;
  p.paperSize = PrinterPaperSize::mm58;
  p.columnsPerLine = 32;
  p.address = "192.168.1.40";
  p.port = 9100;
  p.isDefaultReceiptPrinter = true;
  p.autoPrintKitchenTickets = true;
  p.enabled = false;
  return p;
}

// The id is not one of the keys: it belongs to the document's name and is passed to fromDoc
// separately.
TEST(PrinterConfigDoc, StoresSeventeenKeysInOrderAndReadsThemBack) {
  const PrinterConfig printer = kitchenPrinter();
  const ValueMap map = printer.toMap();
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "location", "type", "connectionType", "role", "paperSize",
                                            "columnsPerLine", "address", "port", "systemPrinterUrl",
                                            "systemPrinterName", "usbDeviceId", "usbDeviceName",
                                            "isDefaultReceiptPrinter", "autoPrintKitchenTickets", "enabled",
                                            "thermalCommandSet"}));
  EXPECT_TRUE(map.at("usbDeviceId").isNull()) << "a field that no longer applies is written as null";
  EXPECT_EQ(map.at("paperSize"), Value("mm58"));
  // The sample never sets a command set, so this is the default, written out in full.
  EXPECT_EQ(map.at("thermalCommandSet"), Value("escPos"));
  EXPECT_EQ(PrinterConfig::fromDoc("p1", map), printer);
  EXPECT_EQ(printer.copyWith("p2").id, "p2");
  EXPECT_EQ(printer.copyWith("p2").name, "Kitchen");
}

// Fractions are dropped toward zero: 42.9 gives 42 and -9100.7 gives -9100, where rounding down
// would give -9101. A missing location reads as empty text, but a missing address stays unset.
TEST(PrinterConfigDoc, ReadsLooseNumbersAndMissingOptionals) {
  ValueMap map = kitchenPrinter().toMap();
  map.set("columnsPerLine", Value(42.9));
  map.set("port", Value(-9100.7));
  map.erase("location");
  map.erase("address");
  const PrinterConfig read = PrinterConfig::fromDoc("p1", map);
  EXPECT_EQ(read.columnsPerLine, 42);
  EXPECT_EQ(read.port, -9100) << "cut toward zero";
  EXPECT_EQ(read.location, "");
  EXPECT_EQ(read.address, std::nullopt);

  map.erase("port");
  // A stored null counts as missing, which matters because toMap writes null for unset fields.
  map.set("location", Value(nullptr));
  EXPECT_EQ(PrinterConfig::fromDoc("p1", map).port, std::nullopt);
  EXPECT_EQ(PrinterConfig::fromDoc("p1", map).location, "");
}

// Two kinds of refusal. A required field that is absent, blank, of the wrong type or not an exact
// name is reported as missing; an optional one of the wrong type or beyond int is reported as
// unreadable. NaN and infinity are refused before conversion, since casting them to int is
// undefined in C++.
TEST(PrinterConfigDoc, RefusesDocumentsThatBreakARule) {
  const struct {
    const char* key;
    std::optional<Value> stored;  // none: removed
    std::string message;
  } cases[] = {
      {"type", Value("Thermal"), "missing required field \"type\""},
      {"enabled", std::nullopt, "missing required field \"enabled\""},
      {"enabled", Value(1), "missing required field \"enabled\""},
      {"name", Value("   "), "missing required field \"name\""},
      {"paperSize", Value("MM80"), "missing required field \"paperSize\""},
      {"thermalCommandSet", Value("starPrnt"), "missing required field \"thermalCommandSet\""},
      {"port", Value("9100"), "unreadable field \"port\": not a number"},
      {"address", Value(12), "unreadable field \"address\": not a string"},
      {"port", Value(std::numeric_limits<double>::quiet_NaN()), "unreadable field \"port\": out of range"},
      {"columnsPerLine", Value(std::numeric_limits<double>::infinity()),
       "unreadable field \"columnsPerLine\": out of range"},
      {"columnsPerLine", Value(1e12), "unreadable field \"columnsPerLine\": out of range"},
      {"port", Value(std::int64_t{1} << 40), "unreadable field \"port\": out of range"},
  };
  for (const auto& c : cases) {
    // Starts from a full document for each row, so exactly one rule is broken and the message can
    // be matched to it.
    ValueMap map = kitchenPrinter().toMap();
    if (c.stored) {
      map.set(c.key, *c.stored);
    } else {
      map.erase(c.key);
    }
    // Only MissingFieldException is caught, and it covers both kinds of refusal. Another exception
    // type would fail the test.
    try {
      PrinterConfig::fromDoc("p1", map);
      ADD_FAILURE() << c.key << " read";
    } catch (const MissingFieldException& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.key;
    }
  }
}

// A command set is shown just for a thermal printer reached by network or USB, where ESC/POS is
// sent directly. A thermal printer behind the system's own queue has none, like a standard one.
TEST(PrinterConfigLabels, FollowTypeAndConnection) {
  const struct {
    PrinterType type;
    PrinterConnectionType connection;
    const char* transport;
    std::optional<std::string> commandSet;
  } cases[] = {
      {PrinterType::thermal, PrinterConnectionType::network, "Direct ESC/POS over Wi-Fi/LAN", "ESC/POS"},
      {PrinterType::thermal, PrinterConnectionType::usb, "Direct ESC/POS over USB", "ESC/POS"},
      {PrinterType::thermal, PrinterConnectionType::system, "System Printer Fallback", std::nullopt},
      {PrinterType::standard, PrinterConnectionType::system, "System Printer", std::nullopt},
      {PrinterType::standard, PrinterConnectionType::network, "Raw Network Socket", std::nullopt},
      {PrinterType::standard, PrinterConnectionType::usb, "USB Cable", std::nullopt},
  };
  for (const auto& c : cases) {
    // The sample's address and port stay set even in the USB and system rows, so the labels must
    // follow type and connection and not which fields are filled.
    PrinterConfig p = kitchenPrinter();
    p.type = c.type;
    p.connectionType = c.connection;
    EXPECT_EQ(p.thermalTransportLabel(), c.transport);
    EXPECT_EQ(p.thermalCommandSetLabel(), c.commandSet) << c.transport;
  }
}

}  // namespace
}  // namespace quorvel
