/*
 * Builds the provider overrides that let the app shell run on values held in one ShellWorld. A
 * test makes a world, builds a container from overrides(), calls ready() on that container, and
 * then changes single values through the knobs' notifiers; providers that watch a knob follow it.
 * The world's other fields are plain values, read when an override is made or built. The overrides
 * point back into the world, so it must outlive the container.
 */
#pragma once

// A provider container that feeds the app shell from values a test sets, with nothing reaching
// the cloud, the sales files or the network.

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/business/signed_in_user.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/providers/completer.h"
#include "core/fleet/device_check_in_provider.h"
#include "core/platform/app_version_provider.h"
#include "core/platform/battery_service_provider.h"
#include "core/platform/health/device_health_provider.h"
#include "core/platform/health/device_clock_provider.h"
#include "core/providers/providers.h"
#include "features/alerts/providers/alert_providers.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/shell/providers/neighbour_defaults.h"
#include "features/shifts/providers/shifts_test_support.h"
#include "features/tables/providers/floor_providers.h"
#include "scripted_battery.h"
#include "support/app_update_fixtures.h"
#include "support/member_fixtures.h"
#include "support/training_mode_fixtures.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace quorvel::testing {

// A value the test sets while the container runs; the overridden provider follows it.
template <class T>
T knobStart() {
  // A type with a loading() starts in it, so an AsyncValue knob says "not read yet" until a test
  // sets it. Other types start value-initialised: false, an empty list or an empty optional. The
  // branch not taken is not instantiated, so a type with loading() needs no default constructor
  // here.
  if constexpr (requires { T::loading(); }) {
    return T::loading();
  } else {
    return T{};
  }
}

// Known hours are always complete, as the real reading gives them: the business calendar refuses
// anything else.
template <>
inline OpeningHours knobStart<OpeningHours>() {
  // A full specialisation is an ordinary function, so it needs its own inline to be defined in a
  // header that several tests include. It must also stand before the first use of
  // Knob<OpeningHours>.
  return OpeningHoursKnown{tenToTenHours()};
}

// The one notifier behind all the world's settable providers. Tests reach it with
// container.read(knob.notifier()) and call set.
template <class T>
class Knob : public Notifier<T> {
 public:
  // Watches nothing, so no other provider can rebuild a knob and put its starting value back over
  // what the test set.
  T build(Ref&) override { return knobStart<T>(); }
  // The this-> is required: setState comes from a base that depends on T, and a bare name would
  // not be looked up there.
  void set(T value) { this->setState(std::move(value)); }
};

// The records save whose state the test sets.
class KnobRecordsSave : public RecordsSaveController {
 public:
  // Keeps a plain pointer to a provider that the ShellWorld owns; the world must live as long as
  // this controller.
  explicit KnobRecordsSave(const NotifierProvider<Knob<RecordsSaveState>>* knob) : knob_(knob) {}
  RecordsSaveState build(Ref& ref) override {
    // The base build runs for what it sets up and its result is dropped; the state comes from the
    // knob alone.
    RecordsSaveController::build(ref);
    // Watching, not reading, makes each set on the knob rebuild this controller with the new
    // state.
    return ref.watch(*knob_);
  }

 private:
  const NotifierProvider<Knob<RecordsSaveState>>* knob_;
};

// Runs the event loop a few times without waiting. One result often posts the next piece of work,
// so a single round may stop half way along a chain. Timers that are not due yet stay pending,
// since no time is waited for.
inline void settle(int rounds = 8) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

// Everything the shell reads from outside, for one test. The overrides capture this, so declare
// the world before its container, and don't copy or move it once overrides() has been called.
struct ShellWorld {
  // The knobs are members, so two worlds never share a provider. The strings are just labels.
  NotifierProvider<Knob<std::optional<MemberStanding>>> standing{"test standing"};
  NotifierProvider<Knob<TillAccess>> till{"test till"};
  NotifierProvider<Knob<OpeningHours>> hours{"test hours"};
  NotifierProvider<Knob<AsyncValue<RecordsNotice>>> notice{"test notice"};
  NotifierProvider<Knob<ShellToday>> today{"test today"};
  NotifierProvider<Knob<std::vector<std::string>>> unsavedDays{"test unsaved days"};
  NotifierProvider<Knob<RecordsSaveState>> recordsSave{"test records save"};
  NotifierProvider<Knob<AppAlerts>> alerts{"test alerts"};
  NotifierProvider<Knob<AsyncValue<MaybeMember>>> member{"test member"};
  NotifierProvider<Knob<ConfirmedOrders>> orders{"test orders"};
  NotifierProvider<Knob<AsyncValue<DayTakings>>> takings{"test takings"};
  NotifierProvider<Knob<bool>> training{"test training"};
  // Leaving training mode counts here and waits for the gate while one is set.
  int trainingLeaves = 0;
  // Left null, leaving training mode finishes at once. Set, the leave stays suspended until the
  // test completes it, which lets a test look at the shell in between.
  std::shared_ptr<Completer<bool>> leaveGate;
  // Carries nothing until userDocument() or the test adds a document, so the user document counts
  // as unread at first.
  StreamController<MaybeUserDoc> userDocs = StreamController<MaybeUserDoc>::broadcast();
  // A plain value, like offline, update, uid, tables and visits: its override reads it when the
  // provider is built, so a later change shows only after a rebuild. The same id stands in
  // ready()'s ShellToday; a test that changes one should mind the other.
  std::optional<OpenDay> openDay = OpenDay{.id = "2026-12-14"};
  bool offline = false;
  AppUpdateState update = appUpdateUnknown;
  std::string uid = "uid_staff";  // "uid_owner" signs the owner in
  // Goes up with each build of the user document's provider, so a test can tell that a retry
  // really asked again.
  int userDocBuilds = 0;
  std::vector<TableModel> tables;
  std::vector<TableSessionModel> visits;
  // Must be declared before batteryService, which is initialised from it. This pointer stays typed
  // so that a test can script the level and states.
  std::shared_ptr<ScriptedBattery> battery = std::make_shared<ScriptedBattery>();
  std::shared_ptr<BatteryService> batteryService = battery;  // a test may give UPower's

  // An override with a value takes it during this call: batteryService has to be replaced before
  // it, as the UPower test does. An override with a function reads the world later, when its
  // provider is built.
  std::vector<ProviderOverride> overrides() {
    return {
        batteryServiceProvider.overrideWithValue(batteryService),
        currentUserDocProvider.overrideWith([this](Ref) {
          ++userDocBuilds;
          return userDocs.stream();
        }),
        currentBusinessIdProvider.overrideWithValue("uid_owner"),
        appUpdateProvider.overrideWith([this] { return std::make_shared<FixedAppUpdate>(update); }),
        signedInUidProvider.overrideWith([this](Ref&) { return std::optional<std::string>(uid); }),
        currentMemberProvider.overrideWith([this](Ref ref) {
          // Turns the knob's AsyncValue back into the stream this provider must give: a value
          // becomes a stream of that value, an error a failing stream. Loading becomes a stream
          // that never emits, which keeps the provider loading. A new knob value rebuilds it with
          // a new stream.
          const auto value = ref.watch(member);
          if (value.hasValue()) return Stream<MaybeMember>::value(value.value());
          if (value.hasError()) return Stream<MaybeMember>::error(value.error());
          return Stream<MaybeMember>::never();
        }),
        currentStandingProvider.overrideWith([this](Ref& ref) { return ref.watch(standing); }),
        termsReacceptanceRequiredProvider.overrideWithValue(false),
        deviceCheckInProvider.overrideWithValue(nullptr),
        shellTillAccessProvider.overrideWith([this](Ref& ref) { return ref.watch(till); }),
        openingHoursProvider.overrideWith([this](Ref& ref) { return ref.watch(hours); }),
        recordsNoticeProvider.overrideWith([this](Ref& ref) { return ref.watch(notice); }),
        shellTodayProvider.overrideWith([this](Ref& ref) { return ref.watch(today); }),
        unsavedClosedDaysProvider.overrideWith([this](Ref& ref) { return ref.watch(unsavedDays); }),
        recordsSaveProvider.overrideWith([this] { return std::make_shared<KnobRecordsSave>(&recordsSave); }),
        appAlertsProvider.overrideWith([this](Ref& ref) { return ref.watch(alerts); }),
        openDayProvider.overrideWith([this](Ref) { return Stream<std::optional<OpenDay>>::value(openDay); }),
        salesRepositoryProvider.overrideWithValue(AsyncValue<SalesRepositoryRef>::data(nullptr)),
        realSalesRepositoryProvider.overrideWithValue(nullptr),
        quorvel::testing::trainingModeFrom([this](Ref& ref) { return AsyncValue<bool>::data(ref.watch(training)); },
                                           [this]() -> QCoro::Task<void> {
                                             // Counted before the wait, so a test can see that
                                             // leaving was asked while the gate is still closed.
                                             ++trainingLeaves;
                                             // The local copy keeps the completer alive during the
                                             // wait, even if the test resets leaveGate meanwhile.
                                             if (auto gate = leaveGate) {
                                               auto waiting = gate->future();
                                               co_await std::move(waiting);
                                             }
                                           }),
        serverClockOffsetReaderProvider.overrideWithValue(
            []() -> QCoro::Task<std::optional<std::chrono::microseconds>> { co_return std::nullopt; }),
        newestSealedEventAtProvider.overrideWith([](Ref) { return Stream<std::optional<Instant>>::value(std::nullopt); }),
        deviceStorageProvider.overrideWith([](Ref) { return Stream<StorageLevel>::value(StorageLevel::ok); }),
        connectionStatusProvider.overrideWith([this](Ref) {
          return Stream<ConnectionStatus>::value(offline ? ConnectionStatus::offline : ConnectionStatus::online);
        }),
        currentBusinessNameProvider.overrideWith([](Ref) { return Stream<std::string>::value("Harbour Cafe"); }),
        appVersionProvider.overrideWith([](Ref) -> QCoro::Task<AppVersion> { co_return AppVersion{"2.2.0", 21, "quorvel"}; }),
        knownBusinessSettingsProvider.overrideWith([](Ref&) {
          BusinessSettings settings;
          settings.currencySymbol = "£";
          return AsyncValue<BusinessSettings>::data(settings);
        }),
        floorTablesProvider.overrideWith([this](Ref&) { return AsyncValue<std::vector<TableModel>>::data(tables); }),
        openVisitsProvider.overrideWith([this](Ref&) { return AsyncValue<std::vector<TableSessionModel>>::data(visits); }),
        openTablesOnFloorProvider.overrideWith([this](Ref&) { return AsyncValue<int>::data(int(visits.size())); }),
        confirmedOrdersProvider.overrideWith([this](Ref& ref) { return ref.watch(orders); }),
        todayTakingsProvider.overrideWith([this](Ref& ref) { return ref.watch(takings); }),
    };
  }

  // Everything in place for a working staff member on an open day.
  void ready(ProviderContainer& container) {
    // These sets work only on a container built from this world's overrides(). Each lifts one knob
    // from its starting value; the test then changes the one it is about.
    container.read(standing.notifier())->set(MemberStanding::working);
    container.read(till.notifier())->set(TillOpen{});
    container.read(hours.notifier())->set(OpeningHoursKnown{tenToTenHours()});
    container.read(notice.notifier())->set(AsyncValue<RecordsNotice>::data(RecordsNotice::accepted));
    // The same day as openDay's default, so both sources agree that the day is open.
    container.read(today.notifier())->set(ShellToday{.openDayId = "2026-12-14"});
    container.read(member.notifier())->set(AsyncValue<MaybeMember>::data(memberWith(false, "active")));
    // Loaded but empty, which is not the same as loading: the shell gets an answer, with no orders
    // and no takings in it.
    container.read(orders.notifier())->set(ConfirmedOrders::data({}));
    container.read(takings.notifier())->set(AsyncValue<DayTakings>::data({}));
  }

  // Puts the signed-in user's document on the stream. Its ids match the default uid and the
  // overridden business id; it is the staff member's document even in a world whose uid was
  // changed to the owner's.
  void userDocument() {
    AuthUserModel doc;
    doc.uid = "uid_staff";
    doc.email = "staff@example.com";
    doc.businessId = "uid_owner";
    userDocs.add(doc);
  }
};

}  // namespace quorvel::testing
