/*
 * Converts a saved printer between its cloud document and PrinterConfig, and supplies the labels
 * shown for its settings. Reading is strict: fromDoc passes each key through a helper that either
 * yields a usable value or throws, so one bad key rejects the whole document. toMap writes the
 * same keys back, with enums as their names and missing optionals as null, which fromDoc reads as
 * missing again. The label functions depend only on the values given, apart from the wording for
 * installed printers, which is chosen per platform at compile time.
 */
#include "features/printing/models/printer_config.h"

#include "features/printing/models/installed_printer_words.h"

#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/error_types.h"

#include <cmath>
#include <limits>

namespace quorvel {

std::string printerTypeLabel(PrinterType type) {
  return type == PrinterType::thermal ? "Thermal Printer" : "Standard Printer";
}

std::string printerConnectionCardLabel(PrinterConnectionType c) {
  switch (c) {
    case PrinterConnectionType::system: return installed_printer_words::kConnectionCard;
    case PrinterConnectionType::network: return "Wi-Fi / LAN";
    case PrinterConnectionType::usb: return "USB Cable";
  }
  // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
  // when a new connection type lacks a case; the other label switches follow the same pattern.
  return {};
}

std::string printerConnectionModeLabel(PrinterConnectionType c) {
  switch (c) {
    case PrinterConnectionType::system: return installed_printer_words::kConnectionMode;
    case PrinterConnectionType::network: return "Raw Network Socket";
    case PrinterConnectionType::usb: return "USB Cable";
  }
  return {};
}

std::string printerRoleLabel(PrinterRole role) {
  switch (role) {
    case PrinterRole::general: return "General";
    case PrinterRole::receipt: return "Receipt";
    case PrinterRole::kitchen: return "Kitchen";
  }
  return {};
}

std::string printerPaperSizeTag(PrinterPaperSize size) {
  switch (size) {
    case PrinterPaperSize::a4: return "A4 / Letter";
    case PrinterPaperSize::mm80: return "80mm";
    case PrinterPaperSize::mm58: return "58mm";
  }
  return {};
}

std::string printerPaperSizeCardLabel(PrinterPaperSize size) {
  switch (size) {
    case PrinterPaperSize::a4: return "Full Page";
    case PrinterPaperSize::mm80: return "80mm Receipt";
    case PrinterPaperSize::mm58: return "58mm Receipt";
  }
  return {};
}

// The argument is ignored because the enum has a single value; adding a second command set means
// choosing the name here.
std::string thermalCommandSetName(ThermalPrinterCommandSet) { return "ESC/POS"; }

namespace {

// A missing key, a value that is not text and an unknown name all end in the same exception, which
// carries the key. For "type", the text "thermal" gives PrinterType::thermal, while "laser"
// throws.
template <class E>
E storedPrinterEnum(const cloud::ValueMap& map, std::string_view key) {
  const cloud::Value* stored = map.find(key);
  if (const std::string* text = stored ? stored->textOrNull() : nullptr)
    if (auto value = enumByName<E>(*text)) return *value;
  throw MissingFieldException(std::string(key));
}

// Missing and null both mean "no value", but a value of another kind throws rather than being
// dropped. An empty text is kept as a present value.
std::optional<std::string> optionalPrinterText(const cloud::ValueMap& map, std::string_view key) {
  const cloud::Value* stored = map.find(key);
  if (!stored || stored->isNull()) return std::nullopt;
  if (!stored->isText()) throw MissingFieldException(std::string(key), "not a string");
  return stored->asText();
}

// Cut toward zero; never converts a value the conversion can't hold (undefined behaviour).
std::optional<int> optionalPrinterWhole(const cloud::ValueMap& map, std::string_view key) {
  const cloud::Value* stored = map.find(key);
  if (!stored || stored->isNull()) return std::nullopt;
  if (stored->isInteger()) {
    const std::int64_t value = stored->asInteger();
    // Compared as 64-bit numbers before the cast, so a value too large for int is rejected instead
    // of wrapping.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      throw MissingFieldException(std::string(key), "out of range");
    return static_cast<int>(value);
  }
  if (stored->isReal()) {
    // Cutting comes before the range check, so 48.9 becomes 48 and 2147483647.5 still fits as
    // 2147483647 with a 32-bit int. The finite test is needed for NaN, which would pass both range
    // comparisons.
    const double value = std::trunc(stored->asReal());
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      throw MissingFieldException(std::string(key), "out of range");
    return static_cast<int>(value);
  }
  throw MissingFieldException(std::string(key), "not a number");
}

// A default-built Value stands for null, so the key stays in the map even when there is nothing to
// store.
cloud::Value orNull(const std::optional<std::string>& value) { return value ? cloud::Value(*value) : cloud::Value(); }
cloud::Value orNull(const std::optional<int>& value) { return value ? cloud::Value(*value) : cloud::Value(); }

}  // namespace

// The id comes from the caller, since it is not among the stored keys. Keys are read in the order
// written here, so with several bad ones the exception names the first. A missing port stays
// empty; no default is filled in at this point.
PrinterConfig PrinterConfig::fromDoc(const std::string& id, const cloud::ValueMap& data) {
  PrinterConfig printer;
  printer.id = id;
  printer.name = cloud::requiredString(data, "name");
  // Location is the one optional text without a "missing" state: an absent or null one becomes
  // empty, and toMap then writes it as an empty text.
  printer.location = optionalPrinterText(data, "location").value_or("");
  printer.type = storedPrinterEnum<PrinterType>(data, "type");
  printer.connectionType = storedPrinterEnum<PrinterConnectionType>(data, "connectionType");
  printer.role = storedPrinterEnum<PrinterRole>(data, "role");
  printer.paperSize = storedPrinterEnum<PrinterPaperSize>(data, "paperSize");
  printer.columnsPerLine = optionalPrinterWhole(data, "columnsPerLine");
  printer.address = optionalPrinterText(data, "address");
  printer.port = optionalPrinterWhole(data, "port");
  printer.systemPrinterUrl = optionalPrinterText(data, "systemPrinterUrl");
  printer.systemPrinterName = optionalPrinterText(data, "systemPrinterName");
  printer.usbDeviceId = optionalPrinterText(data, "usbDeviceId");
  printer.usbDeviceName = optionalPrinterText(data, "usbDeviceName");
  printer.isDefaultReceiptPrinter = cloud::requiredBool(data, "isDefaultReceiptPrinter");
  printer.autoPrintKitchenTickets = cloud::requiredBool(data, "autoPrintKitchenTickets");
  printer.enabled = cloud::requiredBool(data, "enabled");
  printer.thermalCommandSet = storedPrinterEnum<ThermalPrinterCommandSet>(data, "thermalCommandSet");
  return printer;
}

// The keys must match those in fromDoc exactly. Renaming one on one side makes a required value
// throw on the next read, or an optional one silently read as missing.
cloud::ValueMap PrinterConfig::toMap() const {
  return cloud::ValueMap{
      {"name", cloud::Value(name)},
      {"location", cloud::Value(location)},
      {"type", cloud::Value(enumName(type))},
      {"connectionType", cloud::Value(enumName(connectionType))},
      {"role", cloud::Value(enumName(role))},
      {"paperSize", cloud::Value(enumName(paperSize))},
      {"columnsPerLine", orNull(columnsPerLine)},
      {"address", orNull(address)},
      {"port", orNull(port)},
      {"systemPrinterUrl", orNull(systemPrinterUrl)},
      {"systemPrinterName", orNull(systemPrinterName)},
      {"usbDeviceId", orNull(usbDeviceId)},
      {"usbDeviceName", orNull(usbDeviceName)},
      {"isDefaultReceiptPrinter", cloud::Value(isDefaultReceiptPrinter)},
      {"autoPrintKitchenTickets", cloud::Value(autoPrintKitchenTickets)},
      {"enabled", cloud::Value(enabled)},
      {"thermalCommandSet", cloud::Value(enumName(thermalCommandSet))},
  };
}

PrinterConfig PrinterConfig::copyWith(std::string newId) const {
  PrinterConfig copy = *this;
  copy.id = std::move(newId);
  return copy;
}

std::string PrinterConfig::thermalTransportLabel() const {
  // Each case returns, so a thermal printer never reaches the last line with a valid connection
  // type. On the network, a thermal printer gives "Direct ESC/POS over Wi-Fi/LAN" and a standard
  // one "Raw Network Socket".
  if (type == PrinterType::thermal) {
    switch (connectionType) {
      case PrinterConnectionType::network: return "Direct ESC/POS over Wi-Fi/LAN";
      case PrinterConnectionType::usb: return "Direct ESC/POS over USB";
      case PrinterConnectionType::system: return installed_printer_words::kThermalFallback;
    }
  }
  return printerConnectionModeLabel(connectionType);
}

// Only a thermal printer reached directly, by network or USB, has a command set to show. One that
// goes through the system connection gives no value, as does a standard printer.
std::optional<std::string> PrinterConfig::thermalCommandSetLabel() const {
  if (type == PrinterType::thermal &&
      (connectionType == PrinterConnectionType::network || connectionType == PrinterConnectionType::usb))
    return thermalCommandSetName(thermalCommandSet);
  return std::nullopt;
}

}  // namespace quorvel
