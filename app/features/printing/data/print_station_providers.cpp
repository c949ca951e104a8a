/*
 * Keeps this device's print station and printing switch in step between the device preferences and
 * the providers. Each controller's build() stores the preferences and publishes the loaded value,
 * or the error if loading throws. The station's setters start from current(), write the
 * preferences, make the same changes to a copy and publish that copy last, so build() must have
 * run before them. The switch has a key and controller of its own, apart from the station's
 * enabled flag.
 */
#include "features/printing/data/print_station_providers.h"

#include "core/errors/exceptions.h"
#include "core/platform/device_id.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"

#include <limits>

namespace quorvel {

namespace keys = print_station_keys;

namespace {

// A missing key gives nullopt, while a number that doesn't fit an int throws: a stored 3000000000
// fails the load instead of being cut to some other number.
std::optional<int> storedStationWhole(const DevicePreferences& preferences, std::string_view key) {
  const auto stored = preferences.getInt(key);
  if (!stored) return std::nullopt;
  if (*stored < std::numeric_limits<int>::min() || *stored > std::numeric_limits<int>::max())
    throw FormatException("preference " + std::string(key) + " is out of range");
  return static_cast<int>(*stored);
}

}  // namespace

// Throws on a bad value instead of skipping it; build() turns that into the published error.
PrintStationSettings loadPrintStationSettings(DevicePreferences& preferences) {
  PrintStationSettings s;
  s.deviceId = loadOrCreateDeviceId(preferences);
  s.enabled = preferences.getBool(keys::enabled).value_or(false);
  s.printerConfigId = preferences.getString(keys::printerConfigId);
  s.printerUrl = preferences.getString(keys::printerUrl);
  s.printerName = preferences.getString(keys::printerName);
  s.isThermalSystem = preferences.getBool(keys::isThermalSystem).value_or(false);
  s.isThermalNetwork = preferences.getBool(keys::isThermalNetwork).value_or(false);
  s.printerAddress = preferences.getString(keys::printerAddress);
  s.printerPort = storedStationWhole(preferences, keys::printerPort);
  s.printerPaperSize = preferences.getString(keys::printerPaperSize);
  s.columnsPerLine = storedStationWhole(preferences, keys::columnsPerLine);
  s.isThermalUsb = preferences.getBool(keys::isThermalUsb).value_or(false);
  s.usbDeviceId = preferences.getString(keys::usbDeviceId);
  // Unlike the other flags here, which read as false when missing, this one defaults to true.
  s.autoPrintKitchenTickets = preferences.getBool(keys::autoPrintKitchenTickets).value_or(true);
  const auto stale = preferences.getInt(keys::staleTimeoutSeconds);
  // A bad time-out is brought into range where a bad port or column count fails the load. Missing,
  // 0 and -5 give the default, 90 stays 90, and 3000000000 becomes the largest int. The upper test
  // must come before the cast, which would otherwise change the number.
  s.staleTimeoutSeconds = !stale || *stale <= 0                          ? kDefaultStaleTimeoutSeconds
                          : *stale > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                       : static_cast<int>(*stale);
  s.printCopyCount = clampPrintCopyCount(preferences.getInt(keys::printCopyCount));
  return s;
}

// A missing key means on here, whereas the station's own enabled flag starts off, so a fresh
// device has the switch on and the station disabled.
bool loadPrintingEnabledPreference(DevicePreferences& preferences) {
  return preferences.getBool(keys::printingEnabled).value_or(true);
}

PrintStationValue PrintStationSettingsController::build(Ref& ref) {
  // Stored before the load is tried, because the setters write through this pointer later.
  preferences_ = ref.watch(devicePreferencesProvider);
  try {
    return PrintStationValue::data(loadPrintStationSettings(*preferences_));
  } catch (...) {
    return PrintStationValue::error(CaughtError::current());
  }
}

// Gate for the setters: it throws before they write anything unless the settings have loaded. The
// error is tested first, so a value left beside an error isn't used. It hands out a reference, so
// callers copy it before changing anything.
const PrintStationSettings& PrintStationSettingsController::current() const {
  const PrintStationValue& value = state();
  if (value.hasError()) value.error().rethrow();
  if (!value.hasValue()) throw FriendlyMessageException("Still loading. Try again.");
  return value.value();
}

// "Not set" is stored as a missing key, which loads back as nullopt. Only `next` is updated here;
// the caller publishes it.
void PrintStationSettingsController::saveColumnsPerLine(std::optional<int> columns, PrintStationSettings& next) {
  if (columns) {
    preferences_->setInt(keys::columnsPerLine, *columns);
  } else {
    preferences_->remove(keys::columnsPerLine);
  }
  next.columnsPerLine = columns;
}

// The clamped copy count goes to both the store and `next`, so the published count is the one a
// reload would give: asking for 9 copies stores and shows 5.
void PrintStationSettingsController::saveAutoPrintSettings(bool autoPrint, int staleTimeoutSeconds, int copies,
                                                           PrintStationSettings& next) {
  const int clamped = clampPrintCopyCount(copies);
  preferences_->setBool(keys::autoPrintKitchenTickets, autoPrint);
  preferences_->setInt(keys::staleTimeoutSeconds, staleTimeoutSeconds);
  preferences_->setInt(keys::printCopyCount, clamped);
  next.autoPrintKitchenTickets = autoPrint;
  next.staleTimeoutSeconds = staleTimeoutSeconds;
  next.printCopyCount = clamped;
}

// Chooses a system printer. A field has to change both in the preferences and in `next`: changed
// only in the store it would show after a reload, and changed only in `next` it would be lost
// then.
void PrintStationSettingsController::setPrinter(const SystemPrinterChoice& c) {
  PrintStationSettings next = current();
  DevicePreferences& p = *preferences_;
  p.setString(keys::printerConfigId, c.printerConfigId);
  p.setString(keys::printerUrl, c.printerUrl);
  p.setString(keys::printerName, c.printerName);
  p.setBool(keys::isThermalNetwork, false);
  p.setBool(keys::isThermalSystem, c.isThermalSystem);
  p.setBool(keys::isThermalUsb, false);
  // Clears what a network or USB printer left behind, so an old address or device id isn't loaded
  // next to the new printer's url.
  p.remove(keys::printerAddress);
  p.remove(keys::printerPort);
  p.remove(keys::usbDeviceId);
  p.setString(keys::printerPaperSize, c.paperSize);
  next.printerConfigId = c.printerConfigId;
  next.printerUrl = c.printerUrl;
  next.printerName = c.printerName;
  next.isThermalNetwork = false;
  next.isThermalSystem = c.isThermalSystem;
  next.isThermalUsb = false;
  next.printerAddress.reset();
  next.printerPort.reset();
  next.usbDeviceId.reset();
  next.printerPaperSize = c.paperSize;
  saveColumnsPerLine(c.columnsPerLine, next);
  saveAutoPrintSettings(c.autoPrintKitchenTickets, c.staleTimeoutSeconds, c.printCopyCount, next);
  setState(PrintStationValue::data(std::move(next)));
}

// Sets the network flag and lowers the other two, so at most one transport flag is on after any of
// the three printer setters. The url and the USB device id belong to the other kinds and are
// removed from both the store and `next`.
void PrintStationSettingsController::setThermalNetworkPrinter(const NetworkPrinterChoice& c) {
  PrintStationSettings next = current();
  DevicePreferences& p = *preferences_;
  p.setString(keys::printerConfigId, c.printerConfigId);
  p.setString(keys::printerName, c.printerName);
  p.setBool(keys::isThermalNetwork, true);
  p.setBool(keys::isThermalSystem, false);
  p.setBool(keys::isThermalUsb, false);
  p.setString(keys::printerAddress, c.address);
  p.setInt(keys::printerPort, c.port);
  p.setString(keys::printerPaperSize, c.paperSize);
  next.printerConfigId = c.printerConfigId;
  next.printerName = c.printerName;
  next.isThermalNetwork = true;
  next.isThermalSystem = false;
  next.isThermalUsb = false;
  next.printerAddress = c.address;
  next.printerPort = c.port;
  next.printerPaperSize = c.paperSize;
  saveColumnsPerLine(c.columnsPerLine, next);
  p.remove(keys::printerUrl);
  p.remove(keys::usbDeviceId);
  next.printerUrl.reset();
  next.usbDeviceId.reset();
  saveAutoPrintSettings(c.autoPrintKitchenTickets, c.staleTimeoutSeconds, c.printCopyCount, next);
  setState(PrintStationValue::data(std::move(next)));
}

// The USB counterpart: the device id identifies the printer, and the url, address and port of an
// earlier choice are removed.
void PrintStationSettingsController::setThermalUsbPrinter(const UsbPrinterChoice& c) {
  PrintStationSettings next = current();
  DevicePreferences& p = *preferences_;
  p.setString(keys::printerConfigId, c.printerConfigId);
  p.setString(keys::printerName, c.printerName);
  p.setBool(keys::isThermalNetwork, false);
  p.setBool(keys::isThermalSystem, false);
  p.setBool(keys::isThermalUsb, true);
  p.setString(keys::usbDeviceId, c.usbDeviceId);
  p.setString(keys::printerPaperSize, c.paperSize);
  next.printerConfigId = c.printerConfigId;
  next.printerName = c.printerName;
  next.isThermalNetwork = false;
  next.isThermalSystem = false;
  next.isThermalUsb = true;
  next.usbDeviceId = c.usbDeviceId;
  next.printerPaperSize = c.paperSize;
  saveColumnsPerLine(c.columnsPerLine, next);
  p.remove(keys::printerUrl);
  p.remove(keys::printerAddress);
  p.remove(keys::printerPort);
  next.printerUrl.reset();
  next.printerAddress.reset();
  next.printerPort.reset();
  saveAutoPrintSettings(c.autoPrintKitchenTickets, c.staleTimeoutSeconds, c.printCopyCount, next);
  setState(PrintStationValue::data(std::move(next)));
}

// Changes the station's flag alone and keeps the chosen printer, so turning the station off and on
// again needs no new setup.
void PrintStationSettingsController::setEnabled(bool enabled) {
  PrintStationSettings next = current();
  preferences_->setBool(keys::enabled, enabled);
  next.enabled = enabled;
  setState(PrintStationValue::data(std::move(next)));
}

// Removes keys instead of writing blanks, so the next load falls back to its defaults, for auto
// print, time-out and copies too.
void PrintStationSettingsController::clearPrinter() {
  const PrintStationSettings& was = current();
  for (std::string_view key :
       {keys::printerConfigId, keys::printerUrl, keys::printerName, keys::isThermalNetwork, keys::isThermalSystem,
        keys::isThermalUsb, keys::printerAddress, keys::printerPort, keys::usbDeviceId, keys::printerPaperSize,
        keys::columnsPerLine, keys::autoPrintKitchenTickets, keys::staleTimeoutSeconds, keys::printCopyCount})
    preferences_->remove(key);
  // Starts from a default station, matching the removed keys, and carries over the two fields
  // whose keys were kept. They are read from `was` before setState() replaces the value it refers
  // to.
  PrintStationSettings next;
  next.deviceId = was.deviceId;
  next.enabled = was.enabled;
  setState(PrintStationValue::data(std::move(next)));
}

const NotifierProvider<PrintStationSettingsController> printStationSettingsProvider{"printStationSettingsProvider"};

AsyncValue<bool> PrintingEnabledController::build(Ref& ref) {
  preferences_ = ref.watch(devicePreferencesProvider);
  try {
    return AsyncValue<bool>::data(loadPrintingEnabledPreference(*preferences_));
  } catch (...) {
    return AsyncValue<bool>::error(CaughtError::current());
  }
}

// Doesn't look at the current value, so it also works after a failed load and replaces the error
// with a known value.
void PrintingEnabledController::setEnabled(bool enabled) {
  preferences_->setBool(print_station_keys::printingEnabled, enabled);
  setState(AsyncValue<bool>::data(enabled));
}

const NotifierProvider<PrintingEnabledController> printingEnabledProvider{"printingEnabledProvider"};

}  // namespace quorvel
