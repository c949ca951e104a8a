// The Settings screen's brain: the tabs and cards per member, the printer card's rows from the
// printing switch and the saved printers, the account card, and the App card's version line.
#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/business/signed_in_user.h"
#include "core/platform/app_version_provider.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/providers.h"
#include "features/update/presentation/app_update_card_model.h"
#include "features/auth/providers/member_providers.h"
#include "features/settings/presentation/settings_screen_model.h"
#include "features/settings/providers/printer_providers.h"
#include "support/member_fixtures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel {
namespace {

// Handling one event can queue another, so a single pass may leave providers half loaded. Twenty
// passes is a fixed bound: it cannot hang, but a longer chain of queued steps would need more.
void settleScreen() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// Sets only what the status rows are tested on: the two flags that are counted, plus an id and a
// name to tell printers apart. Everything else keeps its default.
PrinterConfig printerOf(const std::string& id, bool defaultReceipt, bool kitchen) {
  PrinterConfig printer;
  printer.id = id;
  printer.name = "Printer " + id;
  printer.isDefaultReceiptPrinter = defaultReceipt;
  printer.autoPrintKitchenTickets = kitchen;
  return printer;
}

TEST(PrinterStatusRowsTest, CountEverySavedPrinter) {
  using Tone = PrinterStatusTone;
  // Each case lists the full set of four rows in order. In the first, a and b print kitchen
  // tickets and c does not, giving "3 ready" and "2 enabled", while no default receipt printer
  // gives "Missing". Having no kitchen rules is neutral, unlike the other gaps, which use the
  // missing tone.
  const struct {
    const char* what;
    bool printing;
    std::vector<PrinterConfig> printers;
    std::vector<PrinterStatusRow> rows;
  } cases[] = {
      {"three, none default, two kitchen",
       true,
       {printerOf("a", false, true), printerOf("b", false, true), printerOf("c", false, false)},
       {{"Printing", "On for this device", "On", Tone::good},
        {"Configured Printers", "3 ready", "Configured", Tone::good},
        {"Default Receipt", "Not set", "Missing", Tone::missing},
        {"Kitchen Auto Print", "2 enabled", "Enabled", Tone::good}}},
      {"nothing saved, printing off",
       false,
       {},
       {{"Printing", "Off for this device", "Off", Tone::missing},
        {"Configured Printers", "None saved", "Needs Setup", Tone::missing},
        {"Default Receipt", "Not set", "Missing", Tone::missing},
        {"Kitchen Auto Print", "No rules", "Off", Tone::neutral}}},
      {"one default",
       true,
       {printerOf("a", true, false)},
       {{"Printing", "On for this device", "On", Tone::good},
        {"Configured Printers", "1 ready", "Configured", Tone::good},
        {"Default Receipt", "1 set", "Ready", Tone::good},
        {"Kitchen Auto Print", "No rules", "Off", Tone::neutral}}},
  };
  // Whole rows are compared, so a change to the order, wording, badge or tone of a row fails the
  // case named in the message.
  for (const auto& row : cases) EXPECT_EQ(printerStatusRows(row.printing, row.printers), row.rows) << row.what;
  EXPECT_EQ(printerStatusColour(Tone::good), "#15803D");
  EXPECT_EQ(printerStatusColour(Tone::missing), "#8E3434");
  EXPECT_EQ(printerStatusColour(Tone::neutral), "#6B7280");
}

class SettingsScreenModelTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no preferences file is ever opened
  // in a folder that could not be made.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Builds a container in which the member, printers and settings are the caller's choice and the
  // rest is fixed. The caller owns it and must keep it alive as long as a model uses it; the tests
  // do so by declaring it before the model.
  std::unique_ptr<ProviderContainer> containerFor(MemberValue member,
                                                  AsyncValue<std::vector<PrinterConfig>> printers,
                                                  AsyncValue<BusinessSettings> settings) {
    // The file does not exist yet in the fresh folder and no test writes a preference, so the
    // printing switch is seen in its "nothing stored" state.
    auto preferences = std::make_shared<DevicePreferences>(dir_.filePath("prefs.json"));
    AuthUserModel user;
    user.uid = "uid_owner";
    // The spaces around the address are deliberate: the account card is expected to show it
    // trimmed.
    user.email = "  olivia@example.com ";
    user.businessId = "uid_owner";
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        currentMemberProvider.overrideWithValue(member),
        devicePreferencesProvider.overrideWithValue(preferences),
        printerConfigsProvider.overrideWithValue(printers),
        knownBusinessSettingsProvider.overrideWithValue(settings),
        currentBusinessNameProvider.overrideWithValue(AsyncValue<std::string>::data("The Olive Tree")),
        currentUserDocProvider.overrideWith([user](Ref) { return Stream<MaybeUserDoc>::value(MaybeUserDoc(user)); })});
  }

  QTemporaryDir dir_;
};

TEST_F(SettingsScreenModelTest, TabsCardsAndTheAccountCardFollowTheMember) {
  MemberModel owner = testing::memberWith(true, "active");
  // An empty display name has to turn into "Not set" on the account card, while the name row
  // itself stays shown.
  owner.displayName = "";
  MemberModel manager = testing::memberWith(false, "active");
  manager.permissions.set("settingsWrite", true);
  manager.permissions.set("printersWrite", true);
  // Copied after both permissions were set, so only the status differs from the manager. Every
  // card and tab must still close, which shows that an inactive status outweighs the switches.
  MemberModel inactive = manager;
  inactive.status = "inactive";
  // The staff page and changing the name go to the owner alone in these rows; the business tab,
  // receipt card and printers also open to an active manager with the switches. Without a record,
  // or while it loads, everything stays closed and the name row is hidden.
  const struct {
    const char* what;
    MemberValue member;
    bool businessTab, staffPage, receiptCard, managePrinters, nameShown;
    const char* nameValue;
    bool changeName;
  } rows[] = {
      {"owner without a name", MemberValue::data(owner), true, true, true, true, true, "Not set", true},
      {"manager with the switch", MemberValue::data(manager), true, false, true, true, true, "Sam", false},
      {"inactive with the switch", MemberValue::data(inactive), false, false, false, false, true, "Sam", false},
      {"no record", MemberValue::data(std::nullopt), false, false, false, false, false, "Not set", false},
      {"still loading", MemberValue::loading(), false, false, false, false, false, "Not set", false},
  };
  for (const auto& row : rows) {
    // Each row gets a new container and model, so nothing from the previous member can carry over.
    // The settings stay loading throughout, which is why the summary is expected to be empty.
    auto container = containerFor(row.member, AsyncValue<std::vector<PrinterConfig>>::data({}),
                                  AsyncValue<BusinessSettings>::loading());
    SettingsScreenModel model;
    model.useContainer(container.get());
    settleScreen();
    EXPECT_EQ(model.businessTab(), row.businessTab) << row.what;
    EXPECT_EQ(model.staffPage(), row.staffPage) << row.what;
    EXPECT_EQ(model.receiptLayoutCard(), row.receiptCard) << row.what;
    EXPECT_EQ(model.canManagePrinters(), row.managePrinters) << row.what;
    EXPECT_EQ(model.nameShown(), row.nameShown) << row.what;
    EXPECT_EQ(model.nameValue(), row.nameValue) << row.what;
    EXPECT_EQ(model.canChangeName(), row.changeName) << row.what;
    // The address comes from the user document and not the member, so it is there even in the rows
    // with no member record or one still loading.
    EXPECT_EQ(model.accountEmail(), "olivia@example.com") << row.what << ": the user document's, trimmed";
    EXPECT_EQ(model.summary(), "") << row.what << ": nothing while the settings load";
    EXPECT_EQ(model.businessName()->value().toString(), "The Olive Tree") << row.what;
  }
}

TEST_F(SettingsScreenModelTest, ThePrinterCardFailsWhenEitherFactFailsAndTheSummaryToo) {
  // One exception stands in for both failures; only the resulting state and text are checked, not
  // its message.
  const auto failed = std::make_exception_ptr(std::runtime_error("boom"));
  auto container = containerFor(testing::knownMember(true, "active"),
                                AsyncValue<std::vector<PrinterConfig>>::error(failed),
                                AsyncValue<BusinessSettings>::error(failed));
  SettingsScreenModel model;
  model.useContainer(container.get());
  settleScreen();
  EXPECT_EQ(model.printers()->state(), AsyncFact::Failed);
  EXPECT_EQ(model.summary(), "Couldn't load settings");

  BusinessSettings canada;
  canada.countryName = "Canada";
  canada.provinceName = "Ontario";
  canada.currencyCode = "CAD";
  canada.currencySymbol = "$";
  // The rate is stored as a fraction and shown as a percentage: 0.13 becomes "13% tax" in the
  // summary below.
  canada.taxRate = 0.13;
  auto known = containerFor(testing::knownMember(true, "active"),
                            AsyncValue<std::vector<PrinterConfig>>::data({printerOf("a", true, true)}),
                            AsyncValue<BusinessSettings>::data(canada));
  SettingsScreenModel shown;
  shown.useContainer(known.get());
  settleScreen();
  // Stops the test here if the fact is not known, since the rows read next exist only in a known
  // value. The size check after it guards the indexing in the same way.
  ASSERT_EQ(shown.printers()->state(), AsyncFact::Known);
  // The rows come across as a list of maps, the form QML reads, so they are looked up by key.
  // Their order is that of the status rows: index 0 is printing and index 2 the default receipt.
  const QVariantList rows = shown.printers()->value().toList();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].toMap().value("badge").toString(), "On") << "printing is on where nothing is stored";
  EXPECT_EQ(rows[2].toMap().value("detail").toString(), "1 set");
  // Joins country and province, then the currency code with its symbol, then the tax, with a
  // bullet between the three parts.
  EXPECT_EQ(shown.summary(), "Canada, Ontario  \u2022  CAD ($)  \u2022  13% tax");
}

TEST(AppUpdateCardModelTest, ShowsTheVersionOrItsFailure) {
  const struct {
    const char* what;
    bool fails;
    AsyncFact::State state;
    const char* text;
  } rows[] = {{"readable", false, AsyncFact::Known, "Quorvel v2.2.0 (21)"}, {"unreadable", true, AsyncFact::Failed, ""}};
  for (const auto& row : rows) {
    const bool fails = row.fails;
    // Replaces the version lookup with a coroutine that either throws or returns. A throw inside
    // it is stored in the task instead of leaving the call, and so reaches the card as a failed
    // fact.
    ProviderContainer container({appVersionProvider.overrideWith([fails](Ref) -> QCoro::Task<AppVersion> {
      if (fails) throw std::runtime_error("build number \"\" is not a number");
      co_return AppVersion{"2.2.0", 21, "quorvel"};
    })});
    AppUpdateCardModel model;
    model.useContainer(&container);
    settleScreen();
    EXPECT_EQ(model.version()->state(), row.state) << row.what;
    // A failed fact holds no text, so its value converts to an empty string; the readable one
    // gives the version followed by the build number in brackets.
    EXPECT_EQ(model.version()->value().toString(), row.text) << row.what;
  }
}

}  // namespace
}  // namespace quorvel
