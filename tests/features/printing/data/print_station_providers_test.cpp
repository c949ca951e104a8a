/*
 * Runs the station settings and the printing switch against a real preferences file in a temporary
 * folder. A test writes through a controller or straight into the preferences, then compares what
 * the provider publishes with what a newly opened DevicePreferences reads from disk. The container
 * caches the loaded settings, so a test that changes the file behind it resets container_ to force
 * a new load. Together the tests hold the two sides equal: a write that succeeds reaches both, and
 * one that fails reaches neither.
 */
#include "features/printing/data/print_station_providers.h"
#include "features/printing/models/printer_paper_size.h"

#include "core/errors/error_types.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/providers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

namespace keys = print_station_keys;

// A device whose preferences live in a private folder.
class PrintStationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    preferences_ = std::make_shared<DevicePreferences>(path());
  }
  // The file lies in a subfolder of its own, which lets the failing-write test replace that folder
  // without touching the temporary folder itself.
  QString path() const { return dir_.filePath("prefs/device_preferences.json"); }
  // Built on first use, so values a test stores beforehand are seen by the first load. After
  // container_.reset() the next call builds a new one around whatever preferences_ then holds.
  ProviderContainer& container() {
    if (!container_)
      container_ = std::make_unique<ProviderContainer>(
          std::vector<ProviderOverride>{devicePreferencesProvider.overrideWithValue(preferences_)});
    return *container_;
  }
  PrintStationValue station() { return container().read(printStationSettingsProvider); }
  std::shared_ptr<PrintStationSettingsController> controller() {
    return container().read(printStationSettingsProvider.notifier());
  }
  // Stored keys other than the device id, in the order first written.
  std::vector<std::string> storedKeys() const {
    // Opens the file again instead of asking preferences_, so the result shows what reached the
    // disk. The device id is left out because a load stores one on a fresh device, whatever the
    // test does.
    std::vector<std::string> out;
    for (const auto& key : DevicePreferences(path()).keys())
      if (key != keys::deviceId) out.push_back(key);
    return out;
  }

  // Members are destroyed in reverse order: the container goes first, then the preferences it
  // uses, and the folder last.
  QTemporaryDir dir_;
  std::shared_ptr<DevicePreferences> preferences_;
  std::unique_ptr<ProviderContainer> container_;
};

TEST_F(PrintStationTest, AFreshDeviceIsOffWithDefaults) {
  ASSERT_TRUE(station().hasValue());
  const PrintStationSettings s = station().value();
  EXPECT_FALSE(s.deviceId.empty());
  // Loading has a side effect: a device without an id gets one, and it is written at once so that
  // later loads find the same id.
  EXPECT_EQ(DevicePreferences(path()).getString(keys::deviceId), s.deviceId) << "the id is stored";
  EXPECT_FALSE(s.enabled);
  EXPECT_EQ(s.printCopyCount, 2);
  EXPECT_EQ(s.staleTimeoutSeconds, 60);
  EXPECT_TRUE(s.autoPrintKitchenTickets);
  EXPECT_FALSE(s.isReady());
  EXPECT_EQ(s.parsedPaperSize(), PrinterPaperSize::mm80);
  EXPECT_FALSE(s.isThermalNetwork || s.isThermalSystem || s.isThermalUsb);
}

// Copies are held within 1 to 5, so 9 loads as 5 and -2 as 1. A stale timeout of zero or less
// becomes the default 60, while 1 is kept. A timeout of 2^40 seconds does not fit an int and loads
// as 2147483647.
TEST_F(PrintStationTest, StoredValuesLoadClampedAndMended) {
  const struct {
    std::int64_t copies;
    std::int64_t stale;
    int loadedCopies;
    int loadedStale;
  } cases[] = {
      {0, 0, 1, 60}, {9, -5, 5, 60}, {3, 1, 3, 1}, {-2, 300, 1, 300}, {5, std::int64_t{1} << 40, 5, 2147483647},
  };
  for (const auto& c : cases) {
    preferences_->setInt(keys::printCopyCount, c.copies);
    preferences_->setInt(keys::staleTimeoutSeconds, c.stale);
    // Drops the settings loaded for the previous row; otherwise station() would return them again.
    container_.reset();
    ASSERT_TRUE(station().hasValue());
    EXPECT_EQ(station().value().printCopyCount, c.loadedCopies) << c.copies;
    EXPECT_EQ(station().value().staleTimeoutSeconds, c.loadedStale) << c.stale;
  }
}

// A stored value of the wrong kind is refused, not replaced by a default. That includes a port
// stored as a double and a column count beyond the range of int, unlike the stale timeout, which
// is cut to the largest int.
TEST_F(PrintStationTest, AKeyOfAnotherKindFailsTheLoadAndEveryOperation) {
  const std::function<void(DevicePreferences&)> breakers[] = {
      [](DevicePreferences& p) { p.setString(keys::enabled, "yes"); },
      [](DevicePreferences& p) { p.setInt(keys::printerAddress, 10); },
      [](DevicePreferences& p) { p.setDouble(keys::printerPort, 9100.0); },
      [](DevicePreferences& p) { p.setString(keys::printCopyCount, "2"); },
      [](DevicePreferences& p) { p.setInt(keys::columnsPerLine, std::int64_t{1} << 40); },
  };
  for (const auto& breakKey : breakers) {
    // Each case gets its own file, so one broken key does not carry over to the next. The pointer
    // difference is the index of the case, giving p0.json to p4.json.
    preferences_ = std::make_shared<DevicePreferences>(dir_.filePath(QString("p%1.json").arg(&breakKey - breakers)));
    breakKey(*preferences_);
    container_.reset();
    // The load itself does not throw: the error travels inside the value and surfaces on rethrow.
    // The controller's setter throws directly.
    ASSERT_TRUE(station().hasError());
    EXPECT_THROW(station().error().rethrow(), FormatException);
    EXPECT_THROW(controller()->setEnabled(true), FormatException);
  }
}

TEST_F(PrintStationTest, EachSetterWritesExactlyItsKeysAndSwitchingTransportsClearsTheOld) {
  // Eleven keys are written, in this order. The enabled key is not among them, and neither are the
  // address, port and url, which belong to other transports.
  controller()->setThermalUsbPrinter({.columnsPerLine = 32, .paperSize = "mm58", .printCopyCount = 8,
                                      .printerConfigId = "c-usb", .printerName = "Till USB",
                                      .staleTimeoutSeconds = 45, .usbDeviceId = "usb-7"});
  EXPECT_EQ(storedKeys(),
            (std::vector<std::string>{"print_station_printer_config_id", "print_station_printer_name",
                                      "print_station_is_thermal_network", "print_station_is_thermal_system",
                                      "print_station_is_thermal_usb", "print_station_usb_device_id",
                                      "print_station_printer_paper_size", "print_station_columns_per_line",
                                      "print_station_auto_print_kitchen_tickets",
                                      "print_station_stale_timeout_seconds", "print_station_print_copy_count"}));
  // Reads the file as it is after this setter. Later steps open their own instance to see later
  // writes.
  DevicePreferences stored(path());
  EXPECT_EQ(stored.getInt(keys::printCopyCount), 5) << "8 copies are stored as 5";
  EXPECT_EQ(stored.getBool(keys::isThermalUsb), true);
  EXPECT_EQ(station().value().printCopyCount, 5);
  // The USB printer has its device id, but enabled is still false, and readiness needs both.
  EXPECT_TRUE(station().value().isReady() == false) << "not switched on by a setter";

  // From USB to network: the USB device id goes, the url was never there.
  controller()->setThermalNetworkPrinter({.address = "10.0.0.5", .columnsPerLine = std::nullopt, .paperSize = "mm80",
                                          .port = 9101, .printCopyCount = 1, .printerConfigId = "c-net",
                                          .printerName = "Kitchen", .staleTimeoutSeconds = 60});
  DevicePreferences afterNetwork(path());
  // The key is removed rather than blanked, so no trace of the USB device is left for a later
  // load.
  EXPECT_FALSE(afterNetwork.contains(keys::usbDeviceId));
  EXPECT_FALSE(afterNetwork.contains(keys::printerUrl));
  // The USB setup stored 32 columns. Passing nullopt has to erase that, or the new printer would
  // inherit the old width.
  EXPECT_FALSE(afterNetwork.contains(keys::columnsPerLine)) << "no columns removes the key";
  EXPECT_EQ(afterNetwork.getString(keys::printerAddress), "10.0.0.5");
  EXPECT_EQ(afterNetwork.getInt(keys::printerPort), 9101);
  EXPECT_EQ(afterNetwork.getBool(keys::isThermalNetwork), true);
  // The old transport's flag is stored as false while its target key is removed, so one transport
  // flag is true after a switch.
  EXPECT_EQ(afterNetwork.getBool(keys::isThermalUsb), false);
  PrintStationSettings expected = station().value();
  EXPECT_EQ(expected.usbDeviceId, std::nullopt);
  EXPECT_EQ(expected.columnsPerLine, std::nullopt);
  EXPECT_EQ(expected.printerAddress, "10.0.0.5");

  // From network to a Windows printer: the address and port go.
  controller()->setPrinter({.autoPrintKitchenTickets = false, .columnsPerLine = 48, .isThermalSystem = true,
                            .paperSize = "mm80", .printCopyCount = 0, .printerConfigId = "c-win",
                            .printerName = "Bar", .printerUrl = "Bar", .staleTimeoutSeconds = 120});
  DevicePreferences afterSystem(path());
  EXPECT_FALSE(afterSystem.contains(keys::printerAddress));
  EXPECT_FALSE(afterSystem.contains(keys::printerPort));
  EXPECT_EQ(afterSystem.getString(keys::printerUrl), "Bar");
  EXPECT_EQ(afterSystem.getBool(keys::isThermalSystem), true);
  EXPECT_EQ(afterSystem.getBool(keys::isThermalNetwork), false);
  EXPECT_EQ(afterSystem.getInt(keys::columnsPerLine), 48);
  // A request for 0 copies is stored as 1: setters apply the same limits as the load.
  EXPECT_EQ(afterSystem.getInt(keys::printCopyCount), 1);
  EXPECT_EQ(afterSystem.getBool(keys::autoPrintKitchenTickets), false);

  // What was published is what a fresh load reads.
  const PrintStationSettings published = station().value();
  // A new container has to read the preferences, so equality here shows that nothing was published
  // that was not also stored.
  container_.reset();
  EXPECT_EQ(station().value(), published);
}

// Clearing forgets the printer but not the device: the id and the enabled switch survive, and the
// rest returns to its defaults.
TEST_F(PrintStationTest, ClearPrinterRemovesItsFourteenKeysAndKeepsEnabled) {
  controller()->setEnabled(true);
  controller()->setThermalNetworkPrinter({.address = "10.0.0.5", .columnsPerLine = 42, .paperSize = "mm80",
                                          .port = 9100, .printerConfigId = "c", .printerName = "K"});
  // Written straight into the preferences, because the network setter leaves no url or USB id
  // behind. Clearing has to remove these too, whichever transport is in use.
  preferences_->setString(keys::printerUrl, "left over");
  preferences_->setString(keys::usbDeviceId, "left over");
  const std::string deviceId = station().value().deviceId;
  controller()->clearPrinter();
  EXPECT_EQ(storedKeys(), std::vector<std::string>{"print_station_enabled"});
  PrintStationSettings expected;
  expected.deviceId = deviceId;
  expected.enabled = true;
  EXPECT_EQ(station().value(), expected);
  container_.reset();
  EXPECT_EQ(station().value(), expected);
}

TEST_F(PrintStationTest, AFailedWriteLeavesThePublishedSettings) {
  controller()->setEnabled(true);
  const PrintStationSettings before = station().value();
  int told = 0;
  // Counts publications from here on. The listener is not called at registration, so it must still
  // read zero at the end.
  auto subscription = container().listen(printStationSettingsProvider, [&](const PrintStationValue&) { ++told; });
  // The folder becomes a file: every later write fails.
  ASSERT_TRUE(QDir(dir_.filePath("prefs")).removeRecursively());
  // A plain file now holds the folder's name, so the folder cannot be created again for a write.
  QFile blocker(dir_.filePath("prefs"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The write comes before publishing. If the order were reversed, the screen would show a printer
  // that is gone after a restart.
  EXPECT_THROW(controller()->setThermalNetworkPrinter({.address = "10.0.0.5", .paperSize = "mm80"}),
               FileSystemException);
  EXPECT_THROW(controller()->setEnabled(false), FileSystemException);
  EXPECT_EQ(station().value(), before);
  EXPECT_EQ(told, 0);
}

TEST_F(PrintStationTest, PrintingSwitchReadsTrueWhenMissingAndPublishesChanges) {
  // A missing key means printing is on, unlike the station's enabled flag, which is off on a fresh
  // device.
  EXPECT_TRUE(loadPrintingEnabledPreference(*preferences_));
  std::vector<bool> seen;
  // The last argument asks for an immediate call, which gives the first true in seen. The new
  // state must be in place before listeners are told, or the read inside the callback would differ
  // from the value passed in.
  auto subscription = container().listen(
      printingEnabledProvider,
      [&](const AsyncValue<bool>& v) {
        // A listener that reads the container while it is told.
        seen.push_back(container().read(printingEnabledProvider).value());
        EXPECT_EQ(v.value(), seen.back());
      },
      true);
  container().read(printingEnabledProvider.notifier())->setEnabled(false);
  EXPECT_FALSE(loadPrintingEnabledPreference(*preferences_));
  EXPECT_EQ(DevicePreferences(path()).getBool(keys::printingEnabled), false);
  container().read(printingEnabledProvider.notifier())->setEnabled(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));

  // A value of the wrong kind throws here as well; it is not treated as missing, which would
  // silently switch printing on.
  preferences_->setString(keys::printingEnabled, "on");
  EXPECT_THROW(loadPrintingEnabledPreference(*preferences_), FormatException);
}

}  // namespace
}  // namespace quorvel
