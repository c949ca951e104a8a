#pragma once

#include <optional>
#include <string>
#include <variant>

namespace quorvel {

struct PrintStationSettings;
struct PrinterConfig;

struct NetworkPrintTarget {
  std::string host;  // trimmed, not empty
  int port = 9100;
  bool operator==(const NetworkPrintTarget&) const = default;
};
struct UsbPrintTarget {
  std::string deviceId;
  std::string deviceName;
  bool operator==(const UsbPrintTarget&) const = default;
};
struct WindowsRawPrintTarget {
  std::string printerName;  // may be empty
  bool operator==(const WindowsRawPrintTarget&) const = default;
};
struct SystemPrintTarget {
  std::string printerUrl;  // may be empty
  bool operator==(const SystemPrintTarget&) const = default;
};

// Where a job goes. The first three kinds take raw ESC/POS bytes, a system target PDF pages.
struct PrintTarget {
  std::variant<NetworkPrintTarget, UsbPrintTarget, WindowsRawPrintTarget, SystemPrintTarget> kind;
  bool operator==(const PrintTarget&) const = default;

  // Names the physical printer for the job lanes: "net:host:port", "usb:id", "win:name", "sys:url".
  std::string laneKey() const;
  bool isSystem() const { return std::holds_alternative<SystemPrintTarget>(kind); }

  // This device's station, by its transport flags (network, USB, Windows raw, else system).
  // A network station without an address and a USB one without a device fail with their
  // PrinterFailure.
  static PrintTarget fromStation(const PrintStationSettings& station);
  // A saved thermal printer's raw target; none for a full-page printer (it prints through the
  // print dialog).
  static std::optional<PrintTarget> thermalForConfig(const PrinterConfig& printer);
};

}  // namespace quorvel
