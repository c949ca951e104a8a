// The pages before the workspace in a real window, at 1280 and 599 wide: sign-in, reset,
// registration (form with its messages, review), each standing, terms, welcome. Any QML
// warning fails; each state is saved as a screenshot.
#include "account_screens_fixture.h"
#include "staff_join_fixture.h"
#include "core/data/business/business_scope.h"
#include "core/data/business/signed_in_user.h"
#include "core/platform/app_version_provider.h"
#include "core/providers/providers.h"
#include "core/routes/app_routes.h"
#include "features/auth/models/member_standing.h"
#include "features/auth/presentation/join_with_invite_model.h"
#include "features/auth/presentation/register_view_model.h"
#include "features/auth/providers/account_providers.h"
#include "shared/widgets/app_field.h"
#include "shared/widgets/provider_scope.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/window_items.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Draws each listed page in a real window at two widths, brings it to a chosen state and saves a
// screenshot. A row of kAuthShots gives the QML and, where needed, an action, and authShots()
// pairs the row's index with a width for the parameterised test. The order inside that test
// matters: the provider scope is installed between beginCreate() and completeCreate(), the action
// runs once the page has loaded, and the window goes before the held calls are released. The
// helpers find items and models in the live window and work on them directly.
QQuickItem* findAuthItem(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  // childItems() follows the visual tree, which can differ from the QObject ownership that
  // findChild() walks, so an item is found by where it is shown.
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findAuthItem(child, name)) return found;
  }
  return nullptr;
}

template <class T>
T* modelIn(QQuickWindow& window) {
  return window.contentItem()->findChild<T*>();
}

struct AuthShot {
  const char* name;
  QString qml;
  // Runs after the page has loaded. Left empty, the page is captured as it opens.
  std::function<void(QQuickWindow&)> act = {};
};

QString standingQml(MemberStanding standing) {
  // The enum goes into the QML text as its number.
  return QStringLiteral("AccountStandingScreen { anchors.fill: parent; standing: %1; email: 'olivia@example.com' }")
      .arg(int(standing));
}

void submitForm(QQuickWindow& window) {
  // The form's attempt marks it submitted, so every message shows.
  const auto forms = window.findChildren<AppForm*>();
  // A failed ASSERT leaves only this helper. The test carries on with the failure recorded, so
  // later steps still run on a page that isn't in the wanted state.
  ASSERT_FALSE(forms.isEmpty());
  for (AppForm* form : forms) form->attempt();
}

// The codes step with `businessCode` and the fake's invite, through the look-ups.
void joinWith(QQuickWindow& window, const QString& businessCode) {
  auto* model = window.findChild<JoinWithInviteModel*>();
  ASSERT_NE(model, nullptr);
  model->setBusinessCode(businessCode);
  model->setInviteCode(QStringLiteral("ABCD2345"));
  ASSERT_TRUE(model->submitCodes());
  // The look-ups finish while the event loop runs, so whatever follows has to wait here for the
  // page to reach its next step.
  testing::settleScreens(100);
}

// The row's name ends up in the test name, the QML file name and the screenshot name. It therefore
// has to be unique and to use only letters, digits and underscores, which is what gtest accepts in
// a parameter name.
const AuthShot kAuthShots[] = {
    {"login", QStringLiteral("LoginScreen { anchors.fill: parent; router: testRouter }")},
    {"login_errors", QStringLiteral("LoginScreen { anchors.fill: parent; router: testRouter }"), submitForm},
    {"login_reset", QStringLiteral("LoginScreen { anchors.fill: parent; router: testRouter }"),
     [](QQuickWindow& window) {
       auto* link = findAuthItem(window.contentItem(), QStringLiteral("modeLink"));
       ASSERT_NE(link, nullptr);
       // The signal is raised by name, with no mouse position involved, so the action works the
       // same at both widths.
       QMetaObject::invokeMethod(link, "clicked");
     }},
    {"register", QStringLiteral("RegisterScreen { anchors.fill: parent; router: testRouter }")},
    {"register_errors", QStringLiteral("RegisterScreen { anchors.fill: parent; router: testRouter }"), submitForm},
    {"register_review", QStringLiteral("RegisterScreen { anchors.fill: parent; router: testRouter }"),
     [](QQuickWindow& window) {
       QObject* model = window.findChild<RegisterViewModel*>();
       ASSERT_NE(model, nullptr);
       // Values are set by property name, which the compiler can't check. A misspelt name would
       // only add a dynamic property, and the gap would show up later as a refused review.
       model->setProperty("businessName", QStringLiteral("Harbour Cafe & Grill"));
       model->setProperty("displayName", QStringLiteral("Olivia Marsh"));
       model->setProperty("email", QStringLiteral("olivia@example.com"));
       model->setProperty("password", QStringLiteral("secret1"));
       model->setProperty("confirmation", QStringLiteral("secret1"));
       model->setProperty("accepted", true);
       const QStringList countries = model->property("countryNames").toStringList();
       QMetaObject::invokeMethod(model, "chooseCountry", Q_ARG(int, int(countries.indexOf(QStringLiteral("Canada")))));
       // The province list depends on the country, so it is read after Canada has been chosen.
       // Looking indexes up by name keeps the test independent of the order of the lists.
       const QStringList provinces = model->property("provinceNames").toStringList();
       QMetaObject::invokeMethod(model, "chooseProvince", Q_ARG(int, int(provinces.indexOf(QStringLiteral("Quebec")))));
       // Starting from false means that a call that couldn't be made fails the check too.
       bool ok = false;
       QMetaObject::invokeMethod(model, "reviewDetails", Q_RETURN_ARG(bool, ok));
       EXPECT_TRUE(ok);
     }},
    {"standing_unverified", standingQml(MemberStanding::unverified)},
    {"standing_awaiting", standingQml(MemberStanding::awaitingApproval)},
    {"standing_inactive", standingQml(MemberStanding::inactive)},
    {"standing_not_on_staff", standingQml(MemberStanding::notOnStaff)},
    {"standing_set_up", standingQml(MemberStanding::setUpUnfinished)},
    {"terms_owner", QStringLiteral("TermsUpdateScreen { anchors.fill: parent; router: testRouter }")},
    {"terms_owner_errors", QStringLiteral("TermsUpdateScreen { anchors.fill: parent; router: testRouter }"), submitForm},
    {"welcome", QStringLiteral("WelcomeScreen { anchors.fill: parent; router: testRouter }")},
    {"join", QStringLiteral("JoinWithInviteScreen { anchors.fill: parent; router: testRouter }")},
    {"join_errors", QStringLiteral("JoinWithInviteScreen { anchors.fill: parent; router: testRouter }"), submitForm},
    {"join_not_found", QStringLiteral("JoinWithInviteScreen { anchors.fill: parent; router: testRouter }"),
     [](QQuickWindow& window) { joinWith(window, QStringLiteral("QRV-NONE-1234")); }},
    {"join_password", QStringLiteral("JoinWithInviteScreen { anchors.fill: parent; router: testRouter }"),
     [](QQuickWindow& window) { joinWith(window, QStringLiteral("QRV-SPIC-1234")); }},
    {"join_password_errors", QStringLiteral("JoinWithInviteScreen { anchors.fill: parent; router: testRouter }"),
     [](QQuickWindow& window) {
       // The codes go first, to bring the page to its password step. Clearing the name then leaves
       // an empty entry for submitForm() to show a message for.
       joinWith(window, QStringLiteral("QRV-SPIC-1234"));
       window.findChild<JoinWithInviteModel*>()->setName(QString());
       submitForm(window);
     }},
};

// The first number is an index into kAuthShots and the second a window width.
class AuthRender : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(AuthRender, ShowsWithoutWarnings) {
  const auto [shotIndex, width] = GetParam();
  const AuthShot& shot = kAuthShots[shotIndex];
  // The container's override captures this object by reference, so it is declared first and
  // destroyed after the container.
  testing::FakeAccounts accounts;
  accounts.holdCalls();  // the set-up standing keeps its spinner
  AuthUserModel doc;
  // The same value as uid and businessId makes this user the owner, and the old accepted versions
  // below bring up the wording for someone who accepted before.
  doc.uid = "uid_owner";
  doc.email = "olivia@example.com";
  doc.businessId = "uid_owner";
  doc.acceptedTermsVersion = "2020-01-01";
  doc.acceptedPrivacyVersion = "2020-01-01";
  ProviderContainer container({
      accountActionsProvider.overrideWith([&accounts](Ref&) { return accounts.actions(); }),
      currentUserDocProvider.overrideWith([doc](Ref) { return Stream<MaybeUserDoc>::value(MaybeUserDoc(doc)); }),
      currentBusinessIdProvider.overrideWithValue(std::string("uid_owner")),
      staffJoinProvider.overrideWith(
          [](Ref&) -> std::shared_ptr<StaffJoin> { return std::make_shared<testing::FakeStaffJoin>(); }),
  });
  AppRouter router;
  router.setFactsSource([] { return RedirectFacts{.uid = "uid_owner"}; });
  // The router's place doesn't choose what is drawn, since the window loads the row's page itself.
  // It gives the pages a router to act on.
  router.goForced(QStringLiteral("/welcome"));
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  // The rows' QML refers to testRouter by name, so it has to be set before the page is created.
  engine.rootContext()->setContextProperty(QStringLiteral("testRouter"), &router);
  QQmlComponent component(&engine);
  // The QML is passed as text. The address given with it names the text in warnings and errors.
  component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Auth\n"
                                   "ApplicationWindow {\n width: %1; height: 720; visible: true\n"
                                   " color: AppTheme.pageBackground; font: AppTheme.bodyFont\n %2\n AppToastLayer {}\n}\n")
                        .arg(width)
                        .arg(shot.qml)
                        .toUtf8(),
                    QUrl(QStringLiteral("file:///auth/%1.qml").arg(QString::fromUtf8(shot.name))));
  // beginCreate() makes the objects but holds back their completion. That gap is needed to install
  // the provider scope, so that page models find their container by the time completeCreate()
  // finishes them.
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  ProviderContainer* scope = &container;
  provider_scope::install(*window, [scope] { return scope; });
  component.completeCreate();
  QTest::qWait(100);
  if (shot.act) shot.act(*window);
  QTest::qWait(1000);  // past the entrance and the step's cross-fade
  quorvel::testing::saveRenderShot(window, QStringLiteral("auth_%1_%2.png").arg(QString::fromUtf8(shot.name)).arg(width));
  // The country picker is drawn as a field, with its globe.
  for (QQuickItem* picker : testing::itemsNamed(window, QStringLiteral("countryPicker"))) {
    // Hidden pickers are skipped, so the check applies just where a page shows one, and a page
    // without a picker passes.
    if (picker->isVisible()) {
      EXPECT_EQ(picker->property("iconName").toString(), QStringLiteral("globe"));
    }
  }
  // The page and its models go while calls may still be waiting. Releasing the calls afterwards
  // lets their coroutines end inside settleScreens(), while the fake and the container still
  // exist.
  root.reset();
  accounts.release();
  testing::settleScreens();
}

std::vector<std::pair<int, int>> authShots() {
  std::vector<std::pair<int, int>> shots;
  for (int i = 0; i < int(std::size(kAuthShots)); ++i) {
    shots.push_back({i, 1280});
    shots.push_back({i, 599});
  }
  return shots;
}

// The names read like login_599, so one page at one width can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Pages, AuthRender, ::testing::ValuesIn(authShots()), [](const auto& info) {
  return std::string(kAuthShots[info.param.first].name) + "_" + std::to_string(info.param.second);
});

}  // namespace
}  // namespace quorvel
