/*
 * Checks the rules that the station settings apply to themselves, without storage or providers.
 * The paper size is parsed when asked for, readiness is worked out from the switch, the transport
 * flags and the matching target, and identity joins the fields into one string that tells two
 * settings apart. Most variants are made with copyWith, whose unset members keep the old value.
 */
#include "features/printing/models/print_station_settings.h"

#include "core/errors/printer_failure.h"
#include "features/printing/models/printer_paper_size.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// No stored size and an empty one both mean mm80. Anything else must match a name exactly, so
// "MM80" and "80mm" are refused instead of falling back to a width the printer may not have.
TEST(PrintStationSettings, PaperSizeByExactName) {
  const struct {
    std::optional<std::string> stored;
    std::optional<PrinterPaperSize> size;  // none: refused
  } cases[] = {
      {std::nullopt, PrinterPaperSize::mm80}, {"", PrinterPaperSize::mm80},     {"a4", PrinterPaperSize::a4},
      {"mm58", PrinterPaperSize::mm58},       {"mm80", PrinterPaperSize::mm80}, {"MM80", std::nullopt},
      {"80mm", std::nullopt},
  };
  for (const auto& c : cases) {
    PrintStationSettings s;
    s.printerPaperSize = c.stored;
    if (c.size) {
      EXPECT_EQ(s.parsedPaperSize(), *c.size) << c.stored.value_or("none");
      continue;
    }
    // Caught by hand because the message is checked too: it quotes the stored text for the person
    // setting up the printer. ADD_FAILURE reports a call that returned normally.
    try {
      s.parsedPaperSize();
      ADD_FAILURE() << *c.stored;
    } catch (const PrinterFailure& failure) {
      EXPECT_EQ(failure.message(), "Unknown paper size \"" + *c.stored + "\". Check the printer setup.");
      EXPECT_TRUE(failure.expected());
    }
  }
}

// Each transport looks at its own target: network at the address, USB at the device id, the others
// at the url. A target of spaces counts as missing, and a target of another transport does not
// help, nor does a printer name.
TEST(PrintStationSettings, ReadyWhenOnWithATargetForItsTransport) {
  PrintStationSettings network;
  network.enabled = true;
  network.isThermalNetwork = true;
  PrintStationSettings usb;
  usb.enabled = true;
  usb.isThermalUsb = true;
  PrintStationSettings windows;
  windows.enabled = true;
  windows.isThermalSystem = true;
  // None of the thermal flags is set, which stands for an ordinary system printer; it is judged by
  // its url.
  PrintStationSettings system;
  system.enabled = true;
  const struct {
    const char* name;
    PrintStationSettings settings;
    bool ready;
  } cases[] = {
      {"fresh", PrintStationSettings{}, false},
      {"network without address", network, false},
      {"network, address of spaces", network.copyWith({.printerAddress = "   "}), false},
      {"network with address", network.copyWith({.printerAddress = "10.0.0.9"}), true},
      {"network with address, switched off", network.copyWith({.enabled = false, .printerAddress = "10.0.0.9"}),
       false},
      {"network ignores a url", network.copyWith({.printerUrl = "Bar"}), false},
      {"usb with device", usb.copyWith({.usbDeviceId = "usb-1"}), true},
      {"usb, blank device", usb.copyWith({.usbDeviceId = " "}), false},
      {"windows raw is ready by its url", windows.copyWith({.printerName = "Bar"}), false},
      {"windows raw with url", windows.copyWith({.printerUrl = "Bar"}), true},
      {"system, url of spaces", system.copyWith({.printerUrl = "  "}), false},
      {"system with url", system.copyWith({.printerUrl = "ipp://x"}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.settings.isReady(), c.ready) << c.name;
}

// Sixteen fields are joined by bars, with null for an unset one. Fields keep their place even when
// empty, so values cannot shift into a neighbour's position.
TEST(PrintStationSettings, IdentityNamesEveryFieldInOrder) {
  PrintStationSettings s;
  s.deviceId = "device_1";
  EXPECT_EQ(s.identity(), "device_1|false|null|null|null|false|false|false|null|null|null|null|null|true|60|2");
  const PrintStationSettings t = s.copyWith({.enabled = true, .printerConfigId = "c", .printerUrl = "u",
                                             .printerName = "n", .isThermalSystem = true, .isThermalNetwork = true,
                                             .printerAddress = "a", .printerPort = 9100, .printerPaperSize = "mm58",
                                             .columnsPerLine = 32, .isThermalUsb = true, .usbDeviceId = "d",
                                             .autoPrintKitchenTickets = false, .staleTimeoutSeconds = 90,
                                             .printCopyCount = 3});
  EXPECT_EQ(t.identity(), "device_1|true|c|u|n|true|true|true|a|9100|mm58|32|d|false|90|3");
  EXPECT_EQ(s.identity(), PrintStationSettings(s).identity());
  EXPECT_NE(s.copyWith({.printCopyCount = 3}).identity(), s.identity());
  // An unset member in copyWith means keep, so it cannot also mean remove. Emptying the column
  // count takes this separate flag.
  EXPECT_EQ(t.copyWith({.clearColumnsPerLine = true}).columnsPerLine, std::nullopt);
  EXPECT_EQ(t.copyWith({}).columnsPerLine, 32);
}

// Missing gives 2, and other values are held within 1 to 5. The limit has to be applied before
// narrowing to int: the low 32 bits of 2^40 are zero, which would come out as 1 instead of 5.
TEST(PrintStationSettings, CopyCountClamp) {
  const std::pair<std::optional<std::int64_t>, int> cases[] = {
      {std::nullopt, 2}, {-3, 1}, {0, 1}, {1, 1}, {5, 5}, {6, 5}, {9, 5}, {std::int64_t{1} << 40, 5}};
  for (const auto& [stored, loaded] : cases) EXPECT_EQ(clampPrintCopyCount(stored), loaded);
}

}  // namespace
}  // namespace quorvel
