/*
 * Turns stored printer settings into the place a job is sent, and gives that place a text key by
 * which jobs can be queued. fromStation returns a target or throws, while thermalForConfig may
 * also return none, which tells the caller that the printer takes no raw bytes. Network addresses
 * and USB ids are trimmed before the empty check, so one made of spaces is refused here, before
 * anything is sent.
 */
#include "features/printing/services/print_target.h"

#include "core/errors/printer_failure.h"
#include "core/format/text_trim.h"
#include "features/printing/models/print_station_settings.h"
#include "features/printing/models/printer_config.h"

namespace quorvel {

namespace {
constexpr int kDefaultPrinterPort = 9100;
constexpr const char* kNoAddress = "No printer IP address is set.";

std::string trimmedOrEmpty(const std::optional<std::string>& text) { return text ? trimText(*text) : std::string(); }

// A system queue is addressed by its name (the url); its shown name is a description that CUPS
// keeps apart from it. Records written before the url was kept name the queue by its label.
std::string queueOf(const std::optional<std::string>& url, const std::optional<std::string>& label,
                    const std::string& fallback) {
  // Blankness is only tested: a url that is used keeps its text exactly as stored.
  if (url && !isBlankText(*url)) return *url;
  return label.value_or(fallback);
}
}  // namespace

// The prefix keeps equal names of different kinds apart, as in "win:Kitchen" and "sys:Kitchen". A
// USB device's shown name is left out, so renaming it does not split its queue. std::visit needs
// an overload for each kind, so a new kind won't compile until it has a key here.
std::string PrintTarget::laneKey() const {
  struct Key {
    std::string operator()(const NetworkPrintTarget& t) const { return "net:" + t.host + ":" + std::to_string(t.port); }
    std::string operator()(const UsbPrintTarget& t) const { return "usb:" + t.deviceId; }
    std::string operator()(const WindowsRawPrintTarget& t) const { return "win:" + t.printerName; }
    std::string operator()(const SystemPrintTarget& t) const { return "sys:" + t.printerUrl; }
  };
  return std::visit(Key{}, kind);
}

PrintTarget PrintTarget::fromStation(const PrintStationSettings& station) {
  if (station.isThermalNetwork) {
    const std::string host = trimmedOrEmpty(station.printerAddress);
    if (host.empty()) throw PrinterFailure(kNoAddress);
    return {NetworkPrintTarget{host, station.printerPort.value_or(kDefaultPrinterPort)}};
  }
  if (station.isThermalUsb) {
    const std::string device = trimmedOrEmpty(station.usbDeviceId);
    if (device.empty())
      throw PrinterFailure(
          "No USB printer chosen. On the device the printer is plugged into, open Printer Setup and tap Find USB "
          "Printer.");
    return {UsbPrintTarget{device, station.printerName.value_or("USB Printer")}};
  }
  if (station.isThermalSystem) return {WindowsRawPrintTarget{queueOf(station.printerUrl, station.printerName, "")}};
  // Reached when no thermal flag is set; a missing url becomes an empty one instead of an error.
  return {SystemPrintTarget{station.printerUrl.value_or("")}};
}

std::optional<PrintTarget> PrintTarget::thermalForConfig(const PrinterConfig& printer) {
  if (printer.type != PrinterType::thermal) return std::nullopt;
  switch (printer.connectionType) {
    case PrinterConnectionType::network: {
      // Tested before the address, so a network printer with another command set gives none, even
      // when its address is missing.
      if (printer.thermalCommandSet != ThermalPrinterCommandSet::escPos) return std::nullopt;
      const std::string host = trimmedOrEmpty(printer.address);
      if (host.empty()) throw PrinterFailure(kNoAddress);
      return PrintTarget{NetworkPrintTarget{host, printer.port.value_or(kDefaultPrinterPort)}};
    }
    case PrinterConnectionType::usb: {
      const std::string device = trimmedOrEmpty(printer.usbDeviceId);
      if (device.empty()) throw PrinterFailure("Choose the USB printer first (Edit \u203a Find USB Printer).");
      return PrintTarget{UsbPrintTarget{device, printer.usbDeviceName.value_or(printer.name)}};
    }
    case PrinterConnectionType::system:
      // The printer's own name is the last resort when neither a queue url nor a queue name is
      // stored.
      return PrintTarget{
          WindowsRawPrintTarget{queueOf(printer.systemPrinterUrl, printer.systemPrinterName, printer.name)}};
  }
  return std::nullopt;
}

}  // namespace quorvel
