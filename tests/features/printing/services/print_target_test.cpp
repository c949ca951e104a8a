/*
 * Checks how a print target is chosen from two sources: a station's transport flags and a saved
 * printer's configuration. For a station, the target and its lane key are compared together,
 * because the lane key names the printer a job has to queue for. For a saved printer,
 * thermalForConfig gives a target, gives nothing when the printer is a full-page one, or throws a
 * PrinterFailure when a detail it needs is absent. Both tests run tables of cases derived from a
 * few base settings.
 */
#include "features/printing/services/print_target.h"

#include "core/errors/printer_failure.h"
#include "features/printing/models/print_station_settings.h"
#include "features/printing/models/printer_config.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(PrintTarget, FromTheStationByItsTransportFlags) {
  PrintStationSettings network;
  network.isThermalNetwork = true;
  network.isThermalSystem = true;  // network wins
  // The spaces around the address must be gone from both the target and the lane key; otherwise
  // one printer written two ways would get two lanes.
  network.printerAddress = " 10.0.0.5 ";
  PrintStationSettings usb;
  usb.isThermalUsb = true;
  usb.usbDeviceId = "usb-1";
  PrintStationSettings windows;
  windows.isThermalSystem = true;
  windows.printerName = "Bar";
  // Still named "Bar", so the expected "win:bar-queue" shows that the url wins over the name,
  // while the blank-url case below falls back to "win:Bar".
  PrintStationSettings queue = windows;
  queue.printerUrl = "bar-queue";  // the queue's name; "Bar" is its description
  PrintStationSettings system;
  system.printerUrl = "Office";
  const struct {
    const char* name;
    PrintStationSettings station;
    PrintTarget target;
    std::string lane;
  } cases[] = {
      {"network, default port", network, {NetworkPrintTarget{"10.0.0.5", 9100}}, "net:10.0.0.5:9100"},
      {"network, stored port", network.copyWith({.printerPort = 9101}), {NetworkPrintTarget{"10.0.0.5", 9101}},
       "net:10.0.0.5:9101"},
      {"usb, unnamed", usb, {UsbPrintTarget{"usb-1", "USB Printer"}}, "usb:usb-1"},
      {"windows raw by name", windows, {WindowsRawPrintTarget{"Bar"}}, "win:Bar"},
      {"windows raw by the queue, not its description", queue, {WindowsRawPrintTarget{"bar-queue"}},
       "win:bar-queue"},
      {"windows raw with a blank url", queue.copyWith({.printerUrl = " "}), {WindowsRawPrintTarget{"Bar"}}, "win:Bar"},
      {"windows raw without a name", PrintStationSettings{}.copyWith({.isThermalSystem = true}),
       {WindowsRawPrintTarget{""}}, "win:"},
      {"system by url", system, {SystemPrintTarget{"Office"}}, "sys:Office"},
      {"system without a url", PrintStationSettings{}, {SystemPrintTarget{""}}, "sys:"},
  };
  for (const auto& c : cases) {
    const PrintTarget target = PrintTarget::fromStation(c.station);
    EXPECT_EQ(target, c.target) << c.name;
    EXPECT_EQ(target.laneKey(), c.lane) << c.name;
  }
}

TEST(PrintTarget, ForASavedThermalPrinter) {
  PrinterConfig network;
  network.name = "Kitchen";
  network.type = PrinterType::thermal;
  network.connectionType = PrinterConnectionType::network;
  network.address = "10.0.0.9";
  // The copy keeps the network address, so the case also shows that the connection type picks the
  // target, not whichever fields are filled.
  PrinterConfig usb = network;
  usb.connectionType = PrinterConnectionType::usb;
  usb.usbDeviceId = "usb-2";
  PrinterConfig system = network;
  system.connectionType = PrinterConnectionType::system;
  PrinterConfig labelled = system;
  labelled.systemPrinterName = "Kitchen Printer";
  PrinterConfig queued = labelled;
  queued.systemPrinterUrl = "capture";
  PrinterConfig fullPage = system;
  fullPage.type = PrinterType::standard;
  const struct {
    const char* name;
    PrinterConfig printer;
    std::optional<PrintTarget> target;
  } cases[] = {
      {"network", network, PrintTarget{NetworkPrintTarget{"10.0.0.9", 9100}}},
      {"usb named by the printer", usb, PrintTarget{UsbPrintTarget{"usb-2", "Kitchen"}}},
      {"system by the printer's name", system, PrintTarget{WindowsRawPrintTarget{"Kitchen"}}},
      {"system by the shown name without a queue", labelled, PrintTarget{WindowsRawPrintTarget{"Kitchen Printer"}}},
      {"system by the queue, not its description", queued, PrintTarget{WindowsRawPrintTarget{"capture"}}},
      {"full page", fullPage, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintTarget::thermalForConfig(c.printer), c.target) << c.name;

  PrinterConfig noAddress = network;
  // Blank text counts as no address, the same as an empty one.
  noAddress.address = "  ";
  PrinterConfig noDevice = usb;
  noDevice.usbDeviceId.reset();
  const std::pair<PrinterConfig, std::string> refusals[] = {
      {noAddress, "No printer IP address is set."},
      {noDevice, "Choose the USB printer first (Edit \u203a Find USB Printer)."},
  };
  for (const auto& [printer, message] : refusals) {
    try {
      PrintTarget::thermalForConfig(printer);
      // Reached only when nothing was thrown; without it a printer that is wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << message;
    } catch (const PrinterFailure& failure) {
      EXPECT_EQ(failure.message(), message);
      // Expected marks a setup problem the user can put right, as opposed to an unforeseen fault.
      EXPECT_TRUE(failure.expected());
    }
  }
}

}  // namespace
}  // namespace quorvel
