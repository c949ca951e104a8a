// The kit's money texts and the money icon read the restaurant's currency from the business
// settings of the window's provider container, not from their caller.
#include "core/data/business/business_settings_provider.h"
#include "core/errors/exceptions.h"
#include "core/providers/providers.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/business_currency.h"
#include "shared/widgets/provider_scope.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace quorvel {
namespace {

// Stands in for the real settings. It starts out loading, so a new container has no currency until
// a test calls `set`, which opens the protected way of changing state to the tests.
class SettingsSource : public Notifier<AsyncValue<BusinessSettings>> {
 public:
  AsyncValue<BusinessSettings> build(Ref&) override { return AsyncValue<BusinessSettings>::loading(); }
  void set(AsyncValue<BusinessSettings> next) { setState(std::move(next)); }
};

// The currency code is the same for all settings made here, so differences in the expected texts
// and icons can only come from the symbol.
AsyncValue<BusinessSettings> settingsIn(const char* symbol) {
  BusinessSettings settings;
  settings.currencyCode = "XXX";
  settings.currencySymbol = symbol;
  return AsyncValue<BusinessSettings>::data(settings);
}

// Handling one event can post another, so a single pass may leave bindings or provider updates
// half done. Five passes let such short chains run out.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A window with a price, an answer price and a money icon, reading the container `lookup` gives
// (none: no scope).
class MoneyScene {
 public:
  explicit MoneyScene(provider_scope::Lookup lookup) {
    engine_.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine_);
    component.setData(R"(
        import QtQuick
        import Quorvel.Kit
        Window {
            width: 300; height: 200
            Column {
                PriceText { objectName: "price"; amount: 4.5; showPlus: true }
                AnswerOwnPriceText { objectName: "answer"; ownPrice: 1; defaultPrice: 0.5 }
                AppIcon { objectName: "money"; name: "money" }
                AppIcon { objectName: "cash"; name: "cash" }
            }
        })",
                      QUrl(QStringLiteral("file:///money_scene.qml")));
    // Creation is split in two so that the container lookup can be installed on the window before
    // the items are completed; items that look for their container on completion then find it.
    root_.reset(component.beginCreate(engine_.rootContext()));
    // A mistake in the QML text gives no root object. Throwing here shows the component's own
    // error and not a later null access.
    if (!root_) throw std::runtime_error(component.errorString().toStdString());
    if (lookup) provider_scope::install(*qobject_cast<QQuickWindow*>(root_.get()), std::move(lookup));
    component.completeCreate();
    settle();
  }
  // The name must be one of the object names in the scene, since the result of the search is used
  // unchecked. It also must not be called after `drop`.
  QString text(const char* name) const { return root_->findChild<QObject*>(QLatin1String(name))->property("text").toString(); }
  void drop() { root_.reset(); }

 private:
  QQmlEngine engine_;
  // Declared after the engine, so it is destroyed first: QML objects must not outlive the engine
  // that made them.
  std::unique_ptr<QObject> root_;
};

// Puts a controllable source behind the settings provider the kit reads. The source is declared
// before the container, whose override watches it. The override and the lookup both keep `this`,
// so a fixture must stay in place and outlive whatever uses them.
struct Fixture {
  NotifierProvider<SettingsSource> source{"settingsSource"};
  std::unique_ptr<ProviderContainer> container = make();
  std::unique_ptr<ProviderContainer> make() {
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        knownBusinessSettingsProvider.overrideWith([this](Ref& ref) { return ref.watch(source); })});
  }
  // Reads the member on each call and does not capture the container, so after a restart the same
  // lookup gives the new one.
  provider_scope::Lookup lookup() {
    return [this] { return container.get(); };
  }
  // Like the app: the new container is found first, the old one disposed after.
  void restart() {
    // The exchange stores the new container before the old one is disposed, so items told of the
    // disposal already find the replacement when they look again.
    std::unique_ptr<ProviderContainer> old = std::exchange(container, make());
    old->dispose();
    settle();
  }
  // Goes to whichever container is current, and settles so that callers can check the scene
  // straight away.
  void set(AsyncValue<BusinessSettings> next) {
    container->read(source.notifier())->set(std::move(next));
    settle();
  }
};

QString glyph(char16_t code) { return QString(QChar(code)); }

TEST(BusinessCurrency, PricesAndTheMoneyIconFollowTheSettingsThroughEveryState) {
  Fixture fixture;
  MoneyScene scene(fixture.lookup());
  struct Step {
    AsyncValue<BusinessSettings> settings;
    const char* price;
    const char* answer;
    QString money;
  };
  const QString banknote = iconGlyph(QStringLiteral("cash"));
  // One scene passes through all the steps, so leftovers of an earlier state would show. "CA$" is
  // written out in full in the price but draws the plain dollar icon; "CHF" has no icon of its own
  // and gets the banknote. After the error both texts name the price, and the last step shows that
  // good settings bring everything back.
  const Step steps[] = {
      {AsyncValue<BusinessSettings>::loading(), "", "", banknote},
      {settingsIn("\u00a3"), "+\u00a34.50", "+\u00a31.00 (default +\u00a30.50)", glyph(0xeaf1)},
      {settingsIn("\u20ac"), "+\u20ac4.50", "+\u20ac1.00 (default +\u20ac0.50)", glyph(0xea15)},
      {settingsIn("CA$"), "+CA$4.50", "+CA$1.00 (default +CA$0.50)", glyph(0xe227)},
      {settingsIn("CHF"), "+CHF4.50", "+CHF1.00 (default +CHF0.50)", banknote},
      {AsyncValue<BusinessSettings>::error(std::make_exception_ptr(FriendlyMessageException(kSettingsMissingMessage))),
       "Couldn't load the price", "Couldn't load the price", banknote},
      {settingsIn("\u00a3"), "+\u00a34.50", "+\u00a31.00 (default +\u00a30.50)", glyph(0xeaf1)},
  };
  for (const Step& step : steps) {
    fixture.set(step.settings);
    EXPECT_EQ(scene.text("price"), QString::fromUtf8(step.price));
    EXPECT_EQ(scene.text("answer"), QString::fromUtf8(step.answer));
    EXPECT_EQ(scene.text("money"), step.money) << step.price;
    EXPECT_EQ(scene.text("cash"), banknote) << "cash is a banknote in every currency";
  }
}

TEST(BusinessCurrency, WithoutAContainerNothingIsShownAndNothingBreaks) {
  // The empty lookup skips installing a scope, so the items find no container and look the same as
  // while settings load: empty texts and the banknote.
  MoneyScene scene({});
  EXPECT_EQ(scene.text("price"), QString());
  EXPECT_EQ(scene.text("answer"), QString());
  EXPECT_EQ(scene.text("money"), iconGlyph(QStringLiteral("cash")));
}

TEST(BusinessCurrency, AContainerThrownAwayFirstLeavesTheItemsSafe) {
  Fixture fixture;
  // Captures the bare pointer, unlike the fixture's lookup, so it keeps giving the old address
  // after the container is destroyed. The items must let go when the container is disposed and not
  // reach through it again.
  MoneyScene scene([container = fixture.container.get()] { return container; });
  fixture.set(settingsIn("\u00a3"));
  fixture.container->dispose();
  fixture.container.reset();  // a restart or sign-out: the scene goes after its container
  settle();
  // There is nothing to compare here: the test passes if tearing down the items after their
  // container, and handling the events that follow, does not crash.
  scene.drop();
  settle();
}

TEST(BusinessCurrency, AfterARestartTheMoneyTextsReadTheNewContainer) {
  Fixture fixture;
  MoneyScene scene(fixture.lookup());
  fixture.set(settingsIn("\u00a3"));
  ASSERT_EQ(scene.text("price"), QStringLiteral("+\u00a34.50"));
  // The pound was set in the old container only. The new one builds its own source, which starts
  // loading, so the old price must disappear and not linger.
  fixture.restart();
  EXPECT_EQ(scene.text("price"), QString()) << "the new container's settings are still loading";
  EXPECT_EQ(scene.text("money"), iconGlyph(QStringLiteral("cash")));
  fixture.set(settingsIn("\u20ac"));
  EXPECT_EQ(scene.text("price"), QStringLiteral("+\u20ac4.50"));
  EXPECT_EQ(scene.text("answer"), QStringLiteral("+\u20ac1.00 (default +\u20ac0.50)"));
  EXPECT_EQ(scene.text("money"), glyph(0xea15));
}

TEST(BusinessCurrency, SwitchedOffItReadsNothingAndSwitchedOnItReadsAgain) {
  Fixture fixture;
  fixture.set(settingsIn("\u00a3"));
  BusinessCurrency currency;
  // Switched off before it gets a container, because an active one would read the settings as soon
  // as it had somewhere to read them from.
  currency.setActive(false);
  currency.useContainer(fixture.container.get());
  // Checks more than an unread value: the provider has not even been created in the container, so
  // nothing was started on behalf of an inactive item.
  EXPECT_FALSE(fixture.container->exists(knownBusinessSettingsProvider)) << "an icon that ignores the currency reads nothing";
  EXPECT_EQ(currency.state(), AsyncFact::Loading);
  currency.setActive(true);
  EXPECT_EQ(currency.state(), AsyncFact::Known);
  EXPECT_EQ(currency.symbol(), QStringLiteral("\u00a3"));
  // Switching off also forgets what was known, so the state returns to loading and the symbol is
  // empty, not the last pound sign.
  currency.setActive(false);
  EXPECT_EQ(currency.state(), AsyncFact::Loading);
  EXPECT_EQ(currency.symbol(), QString());
  fixture.set(settingsIn("\u20ac"));
  EXPECT_EQ(currency.symbol(), QString()) << "off, a new currency is not followed";
  // Switching on reads the current value, so the euro set in the meantime appears without another
  // change of settings.
  currency.setActive(true);
  EXPECT_EQ(currency.symbol(), QStringLiteral("\u20ac"));
  // Disposed while the item is active and still attached; the item has to drop its value by
  // itself, with no call made to it.
  fixture.container->dispose();
  EXPECT_EQ(currency.state(), AsyncFact::Loading) << "a container gone leaves nothing to show";
}

}  // namespace
}  // namespace quorvel
