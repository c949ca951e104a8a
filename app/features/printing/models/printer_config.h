#pragma once

#include "core/data/firestore/value.h"
#include "core/sales_domain/order_enums.h"
#include "features/printing/models/printer_paper_size.h"

#include <optional>
#include <string>

namespace quorvel {

// Full-page or thermal receipt printer.
enum class PrinterType { standard, thermal };
// How a printer is reached: the system's printer driver, the network, a USB cable.
enum class PrinterConnectionType { system, network, usb };
// A label of what the printer is used for.
enum class PrinterRole { general, receipt, kitchen };
// The command language of a thermal printer.
enum class ThermalPrinterCommandSet { escPos };

template <>
struct EnumNames<PrinterType> {
  static constexpr std::string_view typeName = "PrinterType";
  static constexpr auto names = std::to_array<std::string_view>({"standard", "thermal"});
};
template <>
struct EnumNames<PrinterConnectionType> {
  static constexpr std::string_view typeName = "PrinterConnectionType";
  static constexpr auto names = std::to_array<std::string_view>({"system", "network", "usb"});
};
template <>
struct EnumNames<PrinterRole> {
  static constexpr std::string_view typeName = "PrinterRole";
  static constexpr auto names = std::to_array<std::string_view>({"general", "receipt", "kitchen"});
};
template <>
struct EnumNames<ThermalPrinterCommandSet> {
  static constexpr std::string_view typeName = "ThermalPrinterCommandSet";
  static constexpr auto names = std::to_array<std::string_view>({"escPos"});
};

// Shown labels.
std::string printerTypeLabel(PrinterType type);                  // "Standard Printer", "Thermal Printer"
std::string printerConnectionCardLabel(PrinterConnectionType c);  // the system printer's, "Wi-Fi / LAN", "USB Cable"
std::string printerConnectionModeLabel(PrinterConnectionType c);  // the test page's modes
std::string printerRoleLabel(PrinterRole role);                   // "General", "Receipt", "Kitchen"
std::string printerPaperSizeTag(PrinterPaperSize size);           // "A4 / Letter", "80mm", "58mm"
std::string printerPaperSizeCardLabel(PrinterPaperSize size);     // "Full Page", "80mm Receipt", "58mm Receipt"
std::string thermalCommandSetName(ThermalPrinterCommandSet set);  // "ESC/POS"

// A saved printer of the restaurant: one document of its printers collection. Which printer a
// device prints to is that device's print station, which copies these connection details.
struct PrinterConfig {
  std::string id;  // empty until saved
  std::string name;
  std::string location;
  PrinterType type = PrinterType::thermal;
  PrinterConnectionType connectionType = PrinterConnectionType::network;
  PrinterRole role = PrinterRole::receipt;
  PrinterPaperSize paperSize = PrinterPaperSize::mm80;
  std::optional<int> columnsPerLine;  // none: automatic
  std::optional<std::string> address;
  std::optional<int> port;  // 9100 where none is stored
  std::optional<std::string> systemPrinterUrl;
  std::optional<std::string> systemPrinterName;
  std::optional<std::string> usbDeviceId;
  std::optional<std::string> usbDeviceName;
  bool isDefaultReceiptPrinter = false;
  bool autoPrintKitchenTickets = false;
  bool enabled = true;
  ThermalPrinterCommandSet thermalCommandSet = ThermalPrinterCommandSet::escPos;

  bool operator==(const PrinterConfig&) const = default;

  // Throws MissingFieldException for a required key that is missing, of another kind, blank
  // ("name") or no value name, and for an optional key of the wrong kind. A number in
  // "columnsPerLine" or "port" is cut toward zero; one that is not finite or beyond a whole
  // number's range makes the document unreadable.
  static PrinterConfig fromDoc(const std::string& id, const cloud::ValueMap& data);
  // The seventeen stored keys, "name" to "thermalCommandSet"; nulls for missing values.
  cloud::ValueMap toMap() const;
  // The same printer under another id.
  PrinterConfig copyWith(std::string newId) const;

  std::string thermalTransportLabel() const;
  std::optional<std::string> thermalCommandSetLabel() const;
};

}  // namespace quorvel
