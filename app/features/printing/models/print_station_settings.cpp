/*
 * Holds the rules for a device's printer choice: bounding the copy count, reading the paper size,
 * telling whether printing can start, and making a changed copy. The methods leave the settings
 * they are called on untouched, and copyWith returns a new value. Readiness looks only at the
 * switch and the target of the chosen transport, so a bad paper size shows up later, as a
 * PrinterFailure from parsedPaperSize.
 */
#include "features/printing/models/print_station_settings.h"

#include "core/errors/printer_failure.h"
#include "core/format/text_trim.h"
#include "features/printing/models/printer_paper_size.h"

namespace quorvel {

// The bounds are checked on the 64-bit value before narrowing, so the cast only ever sees 1 to 5.
int clampPrintCopyCount(std::optional<std::int64_t> count) {
  if (!count) return kDefaultPrintCopyCount;
  if (*count < 1) return 1;
  if (*count > 5) return 5;
  return static_cast<int>(*count);
}

PrinterPaperSize PrintStationSettings::parsedPaperSize() const {
  if (!printerPaperSize || printerPaperSize->empty()) return PrinterPaperSize::mm80;
  // The text must be a value name, not a label: "mm58" is accepted, while "58mm" or a single space
  // throws.
  if (auto size = enumByName<PrinterPaperSize>(*printerPaperSize)) return *size;
  throw PrinterFailure("Unknown paper size \"" + *printerPaperSize + "\". Check the printer setup.");
}

namespace {
bool hasTarget(const std::optional<std::string>& value) { return value && !isBlankText(*value); }

std::string stationText(const std::optional<std::string>& value) { return value ? *value : "null"; }
std::string stationText(const std::optional<int>& value) { return value ? std::to_string(*value) : "null"; }
std::string stationText(bool value) { return value ? "true" : "false"; }
}  // namespace

// The network flag is tested before the USB one, so with both set only the address counts.
// isThermalSystem is not consulted, because that transport shares printerUrl with the plain system
// printer.
bool PrintStationSettings::isReady() const {
  if (!enabled) return false;
  if (isThermalNetwork) return hasTarget(printerAddress);
  if (isThermalUsb) return hasTarget(usbDeviceId);
  return hasTarget(printerUrl);
}

// A missing optional is written as "null", which keeps it apart from an empty text.
std::string PrintStationSettings::identity() const {
  const std::string parts[] = {
      deviceId,
      stationText(enabled),
      stationText(printerConfigId),
      stationText(printerUrl),
      stationText(printerName),
      stationText(isThermalNetwork),
      stationText(isThermalSystem),
      stationText(isThermalUsb),
      stationText(printerAddress),
      stationText(printerPort),
      stationText(printerPaperSize),
      stationText(columnsPerLine),
      stationText(usbDeviceId),
      stationText(autoPrintKitchenTickets),
      std::to_string(staleTimeoutSeconds),
      std::to_string(printCopyCount),
  };
  std::string text;
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    if (i > 0) text += "|";
    text += parts[i];
  }
  return text;
}

// Values are taken as given, without clamping or checking. An unset optional means "keep", so a
// text can be replaced by an empty one but not reset to missing.
PrintStationSettings PrintStationSettings::copyWith(const Changes& c) const {
  PrintStationSettings next = *this;
  if (c.enabled) next.enabled = *c.enabled;
  if (c.printerConfigId) next.printerConfigId = c.printerConfigId;
  if (c.printerUrl) next.printerUrl = c.printerUrl;
  if (c.printerName) next.printerName = c.printerName;
  if (c.isThermalSystem) next.isThermalSystem = *c.isThermalSystem;
  if (c.isThermalNetwork) next.isThermalNetwork = *c.isThermalNetwork;
  if (c.printerAddress) next.printerAddress = c.printerAddress;
  if (c.printerPort) next.printerPort = c.printerPort;
  if (c.printerPaperSize) next.printerPaperSize = c.printerPaperSize;
  // The clear flag wins over a width given in the same Changes.
  if (c.clearColumnsPerLine) {
    next.columnsPerLine.reset();
  } else if (c.columnsPerLine) {
    next.columnsPerLine = c.columnsPerLine;
  }
  if (c.isThermalUsb) next.isThermalUsb = *c.isThermalUsb;
  if (c.usbDeviceId) next.usbDeviceId = c.usbDeviceId;
  if (c.autoPrintKitchenTickets) next.autoPrintKitchenTickets = *c.autoPrintKitchenTickets;
  if (c.staleTimeoutSeconds) next.staleTimeoutSeconds = *c.staleTimeoutSeconds;
  if (c.printCopyCount) next.printCopyCount = *c.printCopyCount;
  return next;
}

}  // namespace quorvel
