// The settings screens offscreen with fixture data: any QML warning fails the test, and a
// screenshot of each goes to the test output folder (settings_<shot>_<width>.png).
#include "core/data/business/business_scope.h"
#include "support/sample_window.h"
#include "core/data/business/business_settings_provider.h"
#include "core/providers/providers.h"
#include "features/print_queue/providers/print_queue_seams.h"
#include "core/data/business/store_hours.h"
#include "core/data/business/signed_in_user.h"
#include "core/platform/app_version_provider.h"
#include "core/platform/clock.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/settings/providers/printer_providers.h"
#include "features/settings/data/staff_repository.h"
#include "features/settings/providers/staff_providers.h"
#include "shared/widgets/clipboard.h"
#include "support/member_fixtures.h"
#include "shared/widgets/provider_scope.h"
#include "support/order_fixtures.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel {
namespace {

// Picks the data behind a sample. unsetDay changes the store hours, jobs and noJobs the print
// queue, staffNoCode the join code, and manager the signed-in member. completeHours and staff lead
// to the same overrides and differ only in what they say about the sample.
enum class Fixture { completeHours, unsetDay, jobs, noJobs, staff, staffNoCode, manager };

// The name goes into both the test's name and the screenshot's file name, so it must be unique in
// the list and use only letters, digits and underscores.
struct Sample {
  const char* name;
  Fixture fixture;
  const char* body;  // laid out against the window's width (`win.width`)
};

// Widths are capped by the window: a 600 card is 600 wide at 1280, 559 at 599 and 360 at 400,
// while a 280 card fits them all. Dialogs and pickers are opened through Qt.callLater, after the
// window has been completed. StaffTeam scrolls to its end on a 200 ms timer, which must fire
// before the test stops waiting and takes the picture.
const Sample kSamples[] = {
    {"CardShowing280", Fixture::completeHours, R"(
        StoreHoursCard { x: 20; y: 20; width: Math.min(280, win.width - 40) })"},
    {"CardShowing600", Fixture::completeHours, R"(
        StoreHoursCard { x: 20; y: 20; width: Math.min(600, win.width - 40) })"},
    {"CardEditing280", Fixture::unsetDay, R"(
        StoreHoursCard { id: card; x: 20; y: 20; width: Math.min(280, win.width - 40)
            Component.onCompleted: card.model.save() })"},
    {"CardEditing600", Fixture::completeHours, R"(
        StoreHoursCard { id: card; x: 20; y: 20; width: Math.min(600, win.width - 40)
            Component.onCompleted: { card.model.edit(); card.model.editor.setDayOpen(3, true); card.model.save() } })"},
    // Narrowed while editing, with closed days: the layout changes under the shown rows.
    {"CardEditingNarrowed", Fixture::completeHours, R"(
        StoreHoursCard { id: card; x: 20; y: 20; width: Math.min(600, win.width - 40)
            Component.onCompleted: { card.model.edit(); Qt.callLater(function() { card.width = 280 }) } })"},
    {"TimePicker", Fixture::completeHours, R"(
        TimeOfDayPicker { parent: win.contentItem; helpText: "OPENS AT"; startMinutes: 1290
            Component.onCompleted: Qt.callLater(open) })"},
    {"BusinessEditor", Fixture::completeHours, R"(
        BusinessSettingsEditor { parent: win.contentItem; Component.onCompleted: Qt.callLater(open) })"},
    {"PrintQueueJobs", Fixture::jobs, R"(
        PrintQueuePanel { x: 20; y: 20; width: Math.min(720, win.width - 40); height: 480 })"},
    {"PrintQueueEmpty", Fixture::noJobs, R"(
        PrintQueuePanel { x: 20; y: 20; width: Math.min(720, win.width - 40); height: 480 })"},
    {"ReceiptPreview", Fixture::jobs, R"(
        PrintQueuePanel { id: queue; x: 20; y: 20; width: Math.min(720, win.width - 40); height: 480
            Component.onCompleted: Qt.callLater(function() { queue.model.openPreview(1) }) })"},
    {"SettingsGeneral", Fixture::staff, R"(
        SettingsScreen { anchors.fill: parent; printQueuePanel: PrintQueuePanel {} })"},
    {"SettingsGeneralManager", Fixture::manager, R"(
        SettingsScreen { anchors.fill: parent; printQueuePanel: PrintQueuePanel {} })"},
    {"SettingsBusiness", Fixture::staff, R"(
        SettingsScreen { anchors.fill: parent; tabIndex: 1; printQueuePanel: PrintQueuePanel {} })"},
    {"SettingsManager", Fixture::manager, R"(
        SettingsScreen { anchors.fill: parent; tabIndex: 1; printQueuePanel: PrintQueuePanel {} })"},
    {"StaffTeam", Fixture::staff, R"(
        StaffTab { id: tab; anchors.fill: parent; anchors.margins: 16
            Timer { running: true; interval: 200; onTriggered: tab.contentY = Math.max(0, tab.contentHeight - tab.height) } })"},
    {"StaffNoJoinCode", Fixture::staffNoCode, R"(
        StaffTab { anchors.fill: parent; anchors.margins: 16 })"},
    {"RoleEditor", Fixture::staff, R"(
        StaffTab { id: tab; anchors.fill: parent
            Component.onCompleted: Qt.callLater(function() { tab.model.editRole("manager") }) })"},
    {"NewRole", Fixture::staff, R"(
        StaffTab { id: tab; anchors.fill: parent
            Component.onCompleted: Qt.callLater(function() { tab.model.editRole("") }) })"},
    {"InviteDialog", Fixture::staff, R"(
        StaffTab { id: tab; anchors.fill: parent
            Component.onCompleted: Qt.callLater(function() { tab.model.invite() }) })"},
    {"InviteCodes", Fixture::staff, R"(
        StaffTab { id: tab; anchors.fill: parent
            Component.onCompleted: Qt.callLater(function() { tab.model.showInviteCodes("ABCD2345") }) })"},
    {"RolePicker", Fixture::staff, R"(
        StaffTab { id: tab; anchors.fill: parent
            Component.onCompleted: Qt.callLater(function() { tab.model.changeRole("uid_staff") }) })"},
    {"NameDialog", Fixture::staff, R"(
        StaffTab { id: tab; anchors.fill: parent
            Component.onCompleted: Qt.callLater(function() { tab.model.memberAction("uid_staff", 1) }) })"},
    {"ApproveQuestion", Fixture::staff, R"(
        StaffTab { id: tab; anchors.fill: parent
            Component.onCompleted: Qt.callLater(function() { tab.model.memberAction("uid_new", 0) }) })"},
};

// Every sample is drawn at each of these, so adding a width adds one test and one screenshot per
// sample.
const int kWidths[] = {1280, 599, 400};

// Drops the text, so a sample that copies something leaves the clipboard of the machine running
// the tests alone.
class KeptClipboard final : public Clipboard {
 public:
  void setText(const QString&) override {}
};

// One member for each state the team list has to show: the owner, an active member, one waiting
// for approval and one inactive.
std::vector<MemberModel> fixtureMembers() {
  MemberModel owner = testing::memberWith(true, "active");
  MemberModel sam = testing::memberWith(false, "active");
  MemberModel waiting = testing::memberWith(false, "unverified");
  // Waiting and chef come from the same helper call shape as sam, so they are given ids of their
  // own. The ApproveQuestion sample opens its question by this one.
  waiting.uid = "uid_new";
  // With no display name, the row has only the email address to identify this member.
  waiting.displayName = "";
  waiting.email = "ana.new@example.com";
  MemberModel chef = testing::memberWith(false, "inactive");
  chef.uid = "uid_chef";
  // A long name and a long role title put pressure on the row's layout, above all at a width of
  // 400.
  chef.displayName = "Bartholomew Featherstonehaugh-Smythe";
  // Matches the id and title of the custom role in the overrides below, so this member's role can
  // be found in the list.
  chef.roleId = "chef";
  chef.role = "Head Chef of the Evening";
  return {owner, sam, waiting, chef};
}

std::vector<InviteModel> fixtureInvites() {
  InviteModel invite;
  // The same code that the InviteCodes sample passes to showInviteCodes.
  invite.inviteCode = "ABCD2345";
  invite.businessId = "uid_owner";
  invite.name = "Priya Shah";
  invite.email = "priya@example.com";
  invite.roleName = "Staff";
  invite.roleId = "staff";
  invite.status = "pending";
  // The expiry is counted from this one reading, two hours (7200 seconds) on, so the invite is
  // still open whenever the test runs. A fixed time would sooner or later make it an expired one.
  invite.createdAt = Clock::current().now();
  invite.expiresAt = invite.createdAt.plus(std::chrono::seconds(7200));
  return {invite};
}

// Supplies the signed-in person, the team, roles, printers and device facts, so that the screens
// load without a backend. The folder holds the preferences file and must outlast the container.
std::vector<ProviderOverride> staffOverridesFor(Fixture fixture, const QString& folder) {
  // Every fixture except manager signs in the owner, so the owner-only parts are visible in the
  // other samples.
  MemberModel member = testing::memberWith(fixture != Fixture::manager, "active");
  if (fixture == Fixture::manager) {
    member.roleId = "manager";
    member.role = "Manager";
    // Grants the settings switch and nothing for printers; the test relies on that when it expects
    // Manage Printers to be hidden.
    member.permissions.set("settingsWrite", true);
  }
  AuthUserModel user;
  // The user document and the current uid are both taken from the member, so the three agree on
  // who is signed in.
  user.uid = member.uid;
  user.email = member.email;
  user.businessId = "uid_owner";
  // An empty optional means the business has no join code, which is a loaded answer and not a
  // pending one.
  const std::optional<std::string> code =
      fixture == Fixture::staffNoCode ? std::nullopt : std::optional<std::string>("QRV-CC-4821");
  PrinterConfig kitchen;
  kitchen.id = "p1";
  kitchen.name = "Kitchen";
  // The only printer prints kitchen tickets and is not marked as the default for receipts, so the
  // printer card shows a mix of set and missing rows.
  kitchen.autoPrintKitchenTickets = true;
  // The dialogs are only shown: nothing is confirmed, so no repository is reached.
  return {currentBusinessIdProvider.overrideWithValue(std::string("uid_owner")),
          staffRepositoryProvider.overrideWithValue(std::shared_ptr<StaffRepository>()),
          currentUidProvider.overrideWithValue(TextReader([uid = member.uid] { return std::optional<std::string>(uid); })),
          currentMemberProvider.overrideWithValue(MemberValue::data(member)),
          currentUserDocProvider.overrideWith([user](Ref) { return Stream<MaybeUserDoc>::value(MaybeUserDoc(user)); }),
          membersProvider.overrideWith([](Ref) { return Stream<std::vector<MemberModel>>::value(fixtureMembers()); }),
          pendingInvitesProvider.overrideWith(
              [](Ref) { return Stream<std::vector<InviteModel>>::value(fixtureInvites()); }),
          staffJoinCodeProvider.overrideWith([code](Ref) { return Stream<std::optional<std::string>>::value(code); }),
          customRolesProvider.overrideWith([](Ref) {
            // The only custom role next to the built-in ones, with one switch on and a fractional
            // discount limit.
            return Stream<std::vector<RoleModel>>::value(std::vector<RoleModel>{
                RoleModel{"chef", "Head Chef of the Evening", cloud::ValueMap{{"menuWrite", true}}, 12.5}});
          }),
          printerConfigsProvider.overrideWithValue(AsyncValue<std::vector<PrinterConfig>>::data({kitchen})),
          devicePreferencesProvider.overrideWithValue(
              std::make_shared<DevicePreferences>(folder + QStringLiteral("/prefs.json"))),
          appVersionProvider.overrideWith([](Ref) -> QCoro::Task<AppVersion> { co_return AppVersion{"2.2.0", 21, "quorvel"}; }),
          clipboardProvider.overrideWithValue(std::shared_ptr<Clipboard>(std::make_shared<KeptClipboard>()))};
}
constexpr int kHeight = 720;

// Fills in both codes and names for country and province, along with the currency, tax and bag
// fee, so that the business card and its editor have no blank fields. The hours are taken by value
// and moved in, which leaves them as the only part that varies.
BusinessSettings canada(StoreHours hours) {
  BusinessSettings settings;
  settings.countryCode = "CA";
  settings.countryName = "Canada";
  settings.provinceCode = "ON";
  settings.provinceName = "Ontario";
  settings.currencyCode = "CAD";
  settings.currencySymbol = "$";
  settings.taxRate = 0.13;
  settings.bagFeePerBag = 0.25;
  settings.storeHours = std::move(hours);
  return settings;
}

// Covers the awkward periods as well as plain ones: day 5 closes at a lower value than it opens
// (1080 to 120), and day 6 opens and closes at the same one (600). Days 3 and 4 have no period,
// which is why a sample can switch day 3 on. Day 7 has none either, and only unsetDay passes it
// separately, as the second argument.
StoreHours fixtureHours(Fixture fixture) {
  std::map<int, OpeningPeriod> periods{{1, {540, 1320}}, {2, {540, 1320}}, {5, {1080, 120}}, {6, {600, 600}}};
  if (fixture == Fixture::unsetDay) return StoreHours(periods, {7});
  return StoreHours(periods);
}

// Three orders that differ in kind and print state: a printed table order with an option and a
// line note, a delivery with every customer field filled, and a table order whose printing failed.
std::vector<OrderModel> fixtureJobs() {
  using testing::OrderLine;
  // A fixed instant, noon in UTC, so the orders' times do not change from run to run. The later
  // orders are placed 5 and 9 minutes after it, which gives the queue a definite order.
  const Instant noon = Instant::fromMicrosSinceEpoch(1'767'355'200'000'000);
  std::vector<OrderModel> jobs;
  OrderModel table = testing::submittedTableOrder("o1", "Window 4", noon, "u1", "Sam",
                                                  {OrderLine{"Tomato Soup", "Starters", 2, 4.5, {testing::selectedOption("Size", "Large", 1)}, "no croutons"},
                                                   OrderLine{"Lemonade", "Drinks", 1, 2.75}});
  table.sessionId = "session_12";
  table.tableLocation = "Front room";
  table.printStatus = OrderPrintStatus::printed;
  jobs.push_back(table);
  // The item name contains markup on purpose: the screenshot shows whether the tags are drawn as
  // plain text or taken as formatting.
  OrderModel delivery = testing::submittedTableOrder("o2", "", noon.plus(std::chrono::minutes(5)), "u1", "Sam",
                                                     {OrderLine{"Margherita <b>Pizza</b>", "Mains", 1, 11}});
  // The helper builds table orders, so the order is turned into a delivery afterwards by replacing
  // the table id and setting the takeout type.
  delivery.tableId = "takeout";
  delivery.takeoutType = TakeoutType::delivery;
  delivery.customerName = "Ann Lee";
  delivery.customerPhone = "0123 456";
  delivery.deliveryAddress = "1 High Street";
  delivery.deliveryFee = 3;
  delivery.bagCount = 1;
  // Agrees with the settings fixture: one bag at 0.25 per bag. The tax rate below is likewise the
  // same 0.13.
  delivery.bagFee = 0.25;
  delivery.taxRate = 0.13;
  delivery.note = "Ring twice";
  jobs.push_back(delivery);
  OrderModel failed = testing::submittedTableOrder("o3", "Patio 2", noon.plus(std::chrono::minutes(9)), "u1", "Sam",
                                                   {OrderLine{"Fries", "Sides", 3, 3.5}});
  failed.printStatus = OrderPrintStatus::failed;
  jobs.push_back(failed);
  return jobs;
}

// Joins the staff overrides with those for the business settings and print queue. No provider
// appears in both lists, so the order in which they are joined does not decide any value; keep it
// that way when adding one.
std::vector<ProviderOverride> overridesFor(Fixture fixture, const QString& folder) {
  const BusinessSettings settings = canada(fixtureHours(fixture));
  std::vector<ProviderOverride> overrides = staffOverridesFor(fixture, folder);
  // Both settings providers get the same object, so screens reading either one agree. The print
  // station is ready only for jobs, while the queue holds orders for every fixture but noJobs.
  std::vector<ProviderOverride> base{businessSettingsProvider.overrideWithValue(AsyncValue<MaybeBusinessSettings>::data(settings)),
          knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(settings)),
          currentBusinessNameProvider.overrideWithValue(AsyncValue<std::string>::data("The Olive Tree")),
          panelPrintingSwitchProvider.overrideWithValue(AsyncValue<bool>::data(true)),
          panelPrintStationReadyProvider.overrideWithValue(AsyncValue<bool>::data(fixture == Fixture::jobs)),
          panelPrintQueueProvider.overrideWithValue(AsyncValue<std::vector<OrderModel>>::data(
              fixture == Fixture::noJobs ? std::vector<OrderModel>{} : fixtureJobs()))};
  for (ProviderOverride& entry : base) overrides.push_back(std::move(entry));
  return overrides;
}

// Holds its own copy of the sample, which is cheap: the name and body are pointers to string
// literals that live as long as the program.
struct Shot {
  Sample sample;
  int width;
};

// The settings screens, and the print queue's panel that the General tab shows: the samples hand
// it in as the shell does.
QString wrap(const Shot& shot) {
  return testing::sampleWindowQml(shot.width, kHeight, shot.sample.body,
                                  {QStringLiteral("Quorvel.Settings"), QStringLiteral("Quorvel.PrintQueue")});
}

class SettingsScreens : public ::testing::TestWithParam<Shot> {};

TEST_P(SettingsScreens, RenderWithoutWarningsAndSaveAScreenshot) {
  const Shot& shot = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Declared before the engine and the window, so it is destroyed after them; the QML items still
  // use its providers while they are being torn down.
  ProviderContainer container(overridesFor(shot.sample.fixture, folder.path()));
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  // The text is compiled from memory. The URL names no real file, but it appears in QML messages
  // and so tells which sample a warning came from.
  component.setData(wrap(shot).toUtf8(), QUrl(QStringLiteral("file:///settings/%1.qml").arg(shot.sample.name)));
  // beginCreate builds the objects but holds back Component.onCompleted until completeCreate. That
  // gap is needed to install the container first; otherwise the samples' startup code would run
  // with no providers to read.
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  provider_scope::install(*window, [&container] { return &container; });
  component.completeCreate();
  // Runs the event loop long enough for the streams to deliver, the Qt.callLater steps to open
  // their dialogs and the 200 ms scroll timer to fire. A sample that needs more time would be
  // caught half drawn.
  QTest::qWait(400);
  // The prefix matches both SettingsGeneral and SettingsGeneralManager, so the button is checked
  // once for the owner and once for the manager at every width.
  if (QString::fromUtf8(shot.sample.name).startsWith(QStringLiteral("SettingsGeneral"))) {
    // Manage Printers is the owner's here: the manager's role has no "printersWrite".
    std::function<QQuickItem*(QQuickItem*)> find = [&find](QQuickItem* item) -> QQuickItem* {
      // Searches depth first through the visual children and stops at the first match. Hidden
      // items are still visited, so the button is found even where it should not be seen.
      if (item->objectName() == QStringLiteral("managePrinters")) return item;
      for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find(child)) return found;
      return nullptr;
    };
    QQuickItem* manage = find(window->contentItem());
    // The button has to exist for both members; only its visibility may differ. A missing one
    // therefore counts as a failure and not as hidden.
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->isVisible(), shot.sample.fixture != Fixture::manager);
  }
  // Sample name and width together keep the files apart, for example settings_StaffTeam_400.png.
  quorvel::testing::saveRenderShot(window, QStringLiteral("settings_%1_%2.png").arg(shot.sample.name).arg(shot.width));
  // Deletes the window and all its items here, while the engine and the container are still alive.
  root.reset();
}

// Pairs each sample with each width, keeping the widths of a sample next to each other: 23 samples
// at 3 widths make 69 tests.
std::vector<Shot> allShots() {
  std::vector<Shot> shots;
  for (const Sample& sample : kSamples)
    for (int width : kWidths) shots.push_back({sample, width});
  return shots;
}

// Names each test after its sample and width, such as StaffTeam_400, so a single one can be picked
// with a filter. GoogleTest requires these names to be unique, which holds as long as no two
// samples share a name.
INSTANTIATE_TEST_SUITE_P(Screens, SettingsScreens, ::testing::ValuesIn(allShots()),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           return std::string(info.param.sample.name) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace quorvel
