#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class PrinterPaperSize;

// The device preference keys of the print station and the printing switch.
namespace print_station_keys {
inline constexpr std::string_view deviceId = "print_station_device_id";
inline constexpr std::string_view enabled = "print_station_enabled";
inline constexpr std::string_view printerConfigId = "print_station_printer_config_id";
inline constexpr std::string_view printerUrl = "print_station_printer_url";
inline constexpr std::string_view printerName = "print_station_printer_name";
inline constexpr std::string_view isThermalSystem = "print_station_is_thermal_system";
inline constexpr std::string_view isThermalNetwork = "print_station_is_thermal_network";
inline constexpr std::string_view printerAddress = "print_station_printer_address";
inline constexpr std::string_view printerPort = "print_station_printer_port";
inline constexpr std::string_view printerPaperSize = "print_station_printer_paper_size";
inline constexpr std::string_view columnsPerLine = "print_station_columns_per_line";
inline constexpr std::string_view isThermalUsb = "print_station_is_thermal_usb";
inline constexpr std::string_view usbDeviceId = "print_station_usb_device_id";
inline constexpr std::string_view autoPrintKitchenTickets = "print_station_auto_print_kitchen_tickets";
inline constexpr std::string_view staleTimeoutSeconds = "print_station_stale_timeout_seconds";
inline constexpr std::string_view printCopyCount = "print_station_print_copy_count";
inline constexpr std::string_view printingEnabled = "printing_enabled";
}  // namespace print_station_keys

inline constexpr int kDefaultStaleTimeoutSeconds = 60;
inline constexpr int kDefaultPrintCopyCount = 2;

// A missing count gives 2; below 1 gives 1; above 5 gives 5.
int clampPrintCopyCount(std::optional<std::int64_t> count);

// This device's own printer choice, kept in its preferences, never in the cloud. The transport is
// told by the three flags (network, USB, Windows raw); with none set, a system printer by url.
struct PrintStationSettings {
  std::string deviceId;
  bool enabled = false;
  std::optional<std::string> printerConfigId;
  std::optional<std::string> printerUrl;
  std::optional<std::string> printerName;
  bool isThermalSystem = false;
  bool isThermalNetwork = false;
  std::optional<std::string> printerAddress;
  std::optional<int> printerPort;
  std::optional<std::string> printerPaperSize;  // a PrinterPaperSize's name
  std::optional<int> columnsPerLine;
  bool isThermalUsb = false;
  std::optional<std::string> usbDeviceId;
  bool autoPrintKitchenTickets = true;
  int staleTimeoutSeconds = kDefaultStaleTimeoutSeconds;
  int printCopyCount = kDefaultPrintCopyCount;

  bool operator==(const PrintStationSettings&) const = default;

  // No text or an empty one is mm80; another name than the exact value names is a PrinterFailure
  // "Unknown paper size "<text>". Check the printer setup.".
  PrinterPaperSize parsedPaperSize() const;
  // On, and the chosen transport has a target: the trimmed address (network), USB device id
  // (USB) or url (Windows raw and system) is not empty.
  bool isReady() const;
  // Every field's value as text, joined with "|"; changes whenever any field changes.
  std::string identity() const;

  // A given value replaces the field; deviceId never changes; columnsPerLine is cleared only by
  // clearColumnsPerLine.
  struct Changes {
    std::optional<bool> enabled;
    std::optional<std::string> printerConfigId;
    std::optional<std::string> printerUrl;
    std::optional<std::string> printerName;
    std::optional<bool> isThermalSystem;
    std::optional<bool> isThermalNetwork;
    std::optional<std::string> printerAddress;
    std::optional<int> printerPort;
    std::optional<std::string> printerPaperSize;
    std::optional<int> columnsPerLine;
    bool clearColumnsPerLine = false;
    std::optional<bool> isThermalUsb;
    std::optional<std::string> usbDeviceId;
    std::optional<bool> autoPrintKitchenTickets;
    std::optional<int> staleTimeoutSeconds;
    std::optional<int> printCopyCount;
  };
  PrintStationSettings copyWith(const Changes& changes) const;
};

}  // namespace quorvel
