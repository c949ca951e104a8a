#pragma once

// This device's print station and printing switch, both in the device's own preferences. Each
// operation writes the keys one after another, then publishes the new value; a failed write
// leaves the published value as it was (keys already written stay written).

#include "core/providers/async_value.h"
#include "core/providers/notifier_provider.h"
#include "features/printing/models/print_station_settings.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class DevicePreferences;

// Reads the station from the preferences; the device id is made and stored when missing. A key
// holding another kind than its own fails the load. A stored copy count is clamped to 1..5; a
// stale time-out of 0 or less loads as 60 (it would let every claim lapse at once).
PrintStationSettings loadPrintStationSettings(DevicePreferences& preferences);

// "printing_enabled" read afresh; missing reads as true.
bool loadPrintingEnabledPreference(DevicePreferences& preferences);

// A printer driven through system printing: Windows raw (isThermalSystem) or PDF by url.
struct SystemPrinterChoice {
  bool autoPrintKitchenTickets = true;
  std::optional<int> columnsPerLine;
  bool isThermalSystem = false;
  std::string paperSize;  // a PrinterPaperSize's name
  int printCopyCount = kDefaultPrintCopyCount;
  std::string printerConfigId;
  std::string printerName;
  std::string printerUrl;
  int staleTimeoutSeconds = kDefaultStaleTimeoutSeconds;
};

struct NetworkPrinterChoice {
  std::string address;
  bool autoPrintKitchenTickets = true;
  std::optional<int> columnsPerLine;
  std::string paperSize;
  int port = 9100;
  int printCopyCount = kDefaultPrintCopyCount;
  std::string printerConfigId;
  std::string printerName;
  int staleTimeoutSeconds = kDefaultStaleTimeoutSeconds;
};

struct UsbPrinterChoice {
  bool autoPrintKitchenTickets = true;
  std::optional<int> columnsPerLine;
  std::string paperSize;
  int printCopyCount = kDefaultPrintCopyCount;
  std::string printerConfigId;
  std::string printerName;
  int staleTimeoutSeconds = kDefaultStaleTimeoutSeconds;
  std::string usbDeviceId;
};

using PrintStationValue = AsyncValue<PrintStationSettings>;

class PrintStationSettingsController : public Notifier<PrintStationValue> {
 public:
  PrintStationValue build(Ref& ref) override;

  // Each fails with the load's error when the settings did not load, or with the store's error.
  void setPrinter(const SystemPrinterChoice& choice);
  void setThermalNetworkPrinter(const NetworkPrinterChoice& choice);
  void setThermalUsbPrinter(const UsbPrinterChoice& choice);
  void setEnabled(bool enabled);
  // Removes the printer's fourteen keys; keeps the device id and the enabled flag.
  void clearPrinter();

 private:
  const PrintStationSettings& current() const;
  void saveColumnsPerLine(std::optional<int> columns, PrintStationSettings& next);
  void saveAutoPrintSettings(bool autoPrint, int staleTimeoutSeconds, int copies, PrintStationSettings& next);
  std::shared_ptr<DevicePreferences> preferences_;
};

// Kept for the life of the container.
extern const NotifierProvider<PrintStationSettingsController> printStationSettingsProvider;

class PrintingEnabledController : public Notifier<AsyncValue<bool>> {
 public:
  AsyncValue<bool> build(Ref& ref) override;
  void setEnabled(bool enabled);

 private:
  std::shared_ptr<DevicePreferences> preferences_;
};

// The device-wide printing switch, kept for the life of the container. The dispatcher reads the
// preference afresh before every job instead.
extern const NotifierProvider<PrintingEnabledController> printingEnabledProvider;

}  // namespace quorvel
