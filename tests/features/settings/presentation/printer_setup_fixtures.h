/*
 * Builds the world the printer set-up tests run in: one signed-in device, an in-memory document
 * store behind it, and a provider container whose overrides hand the screens these same objects. A
 * test puts its view model in with place(), then drives it, and reads results back through
 * toast(), storedPrinter() and station(). The public flags online and memberActive are read by
 * callbacks when those are called, so a test can flip them midway and the next save meets the new
 * state.
 */
#pragma once

// A restaurant "own1" on an in-memory cloud with its owner signed in on this device, this
// device's preferences in a private folder (so its print station and printing switch are the
// real ones), and a window with a toast layer for the screens' toasts.

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firestore/cloud_fixture.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/providers.h"
#include "features/settings/data/printer_repository.h"
#include "features/printing/data/print_station_providers.h"
#include "features/settings/providers/printer_providers.h"
#include "features/settings/providers/settings_writer_provider.h"
#include "features/settings/services/settings_writer.h"
#include "shared/widgets/app_notify.h"
#include "support/member_fixtures.h"
#include "support/training_mode_fixtures.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

namespace quorvel::testing {

inline BusinessSettings sampleBusinessSettings() {
  BusinessSettings settings;
  settings.countryCode = "GB";
  settings.countryName = "United Kingdom";
  settings.currencyCode = "GBP";
  settings.currencySymbol = "\u00a3";
  settings.taxRate = 0.2;
  return settings;
}

class PrinterSetupWorld {
 public:
  // The order matters: the writer takes the owner's client, the repository and the settings writer
  // take that writer and the member reader, and the container is then overridden with the finished
  // objects. A test that goes through the container or through the members therefore works on the
  // same instances.
  PrinterSetupWorld() {
    preferences = std::make_shared<DevicePreferences>(dir.filePath("prefs/device_preferences.json"));
    writer = OnlineWriter::create(
        [this] { return Stream<ConnectionStatus>::value(online ? ConnectionStatus::online : ConnectionStatus::offline); },
        OnlineWriter::transactionsOf(owner.client), OnlineWriter::serverChecksOf());
    // The owner; a member whose account was turned off when memberActive is false.
    MemberReader member = [this] {
      return memberActive ? testing::knownMember(true, "active") : testing::knownMember(false, "inactive");
    };
    repository = std::make_shared<PrinterRepository>([] { return std::string("own1"); }, owner.client, member, writer);
    settingsWriter = std::make_shared<SettingsWriter>("own1", member, writer, owner.client);
    const BusinessSettings settings = sampleBusinessSettings();
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        devicePreferencesProvider.overrideWithValue(preferences),
        cloudClientProvider.overrideWithValue(owner.client),
        currentBusinessIdProvider.overrideWithValue(std::string("own1")),
        printerRepositoryProvider.overrideWithValue(repository),
        settingsWriterProvider.overrideWithValue(settingsWriter),
        currentBusinessNameProvider.overrideWithValue(AsyncValue<std::string>::data("The Olive Tree")),
        businessSettingsProvider.overrideWithValue(AsyncValue<MaybeBusinessSettings>::data(settings)),
        knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(settings)),
        testing::trainingModeIs(training),
    });
    window.resize(1280, 720);
    // Placed after construction, so it registers as the window's overlay.
    toasts = new ToastOverlay();
    // This sets the visual parent alone. The QObject parent stays unset, so the window does not
    // delete the overlay and the destructor has to.
    toasts->setParentItem(window.contentItem());
  }
  // The container is disposed while the preferences, repository and window it serves still exist.
  // The overlay goes next, before the window member that shows it is destroyed.
  ~PrinterSetupWorld() {
    container->dispose();
    delete toasts;
  }

  // Puts a view model into the window, reading this world's container.
  template <class Model>
  void place(Model& model) {
    model.setView(window.contentItem());
    model.useContainer(container.get());
  }
  QString toast() const { return toasts->text(); }
  // Asks for the server's copy, so the answer is what was stored and not what a screen shows. A
  // missing document gives nullopt.
  std::optional<cloud::ValueMap> storedPrinter(const std::string& id) {
    auto snapshot = cloud::testing::finish(owner.client->doc("businesses/own1/printers/" + id).get(cloud::Source::server));
    if (!snapshot.exists()) return std::nullopt;
    return *snapshot.data();
  }
  PrintStationSettings station() { return container->read(printStationSettingsProvider).value(); }
  std::shared_ptr<PrintStationSettingsController> stationController() {
    return container->read(printStationSettingsProvider.notifier());
  }

  // Members are built in this order and destroyed in reverse. The folder comes first so that it
  // outlasts the preferences kept in it, and server has to stay above owner, whose initializer
  // uses it.
  QTemporaryDir dir;
  std::shared_ptr<DevicePreferences> preferences;
  std::shared_ptr<cloud::DocumentStore> server = std::make_shared<cloud::DocumentStore>();
  cloud::testing::Device owner{server, cloud::testing::user("own1")};
  bool online = true;
  bool memberActive = true;
  bool training = false;
  std::shared_ptr<OnlineWriter> writer;
  std::shared_ptr<PrinterRepository> repository;
  std::shared_ptr<SettingsWriter> settingsWriter;
  std::unique_ptr<ProviderContainer> container;
  QQuickWindow window;
  ToastOverlay* toasts = nullptr;
};

}  // namespace quorvel::testing
