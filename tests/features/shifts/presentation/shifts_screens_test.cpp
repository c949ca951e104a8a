// The business day's screens: their view models' words and decisions, the Cash In flow driven
// through its dialog, and every screen rendered offscreen (any QML warning fails).
#include "features/shifts/presentation/cash_in_flow.h"
#include "features/shifts/presentation/cash_in_place.h"
#include "features/shifts/presentation/day_gate.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/sales_test_support.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/providers/sign_out.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/shifts_test_support.h"
#include "features/shifts/providers/till_access_provider.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"
#include "support/member_fixtures.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/training_mode_fixtures.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// What the screens read, one switch each.
struct Facts {
  // Empty means no restaurant is chosen, and then a press finds no cash in to run.
  std::string businessId = "biz_1";
  AsyncValue<bool> training = AsyncValue<bool>::data(false);
  // Not the owner but active, which is enough to be allowed to cash in; the same member marked
  // inactive is refused.
  AsyncValue<MaybeMember> member = testing::knownMember(false, "active");
  // False leaves the calendar empty, as when the store hours are not known, so no business day can
  // be named.
  bool calendar = true;
};

// Builds a container in which the facts decide what the view models read, while the till itself
// stands in nobody's way: the census is empty and the device belongs to no other restaurant. The
// caller disposes it once everything using it has let go. With a counter given, leaving training
// mode adds one to it; the callback keeps the bare pointer, so the counter must live as long as
// training can be left.
std::unique_ptr<ProviderContainer> containerFor(testing::SalesFiles& files, const Facts& facts, int* leaves = nullptr) {
  std::optional<BusinessCalendar> calendar;
  if (facts.calendar) calendar = testing::utcCalendar();
  // Both branches are cast to SalesRepository because the conditional operator needs one common
  // pointer type. The empty id gets a repository that also has an empty id, built over the same
  // real ledger.
  auto repository = facts.businessId.empty()
                        ? std::static_pointer_cast<SalesRepository>(std::make_shared<LocalSalesRepository>(
                              "", false, LedgerFuture::of(files.real), LedgerFuture::of(files.real)))
                        : std::static_pointer_cast<SalesRepository>(files.repo);
  return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      files.reportsHere(),
      currentBusinessIdProvider.overrideWithValue(facts.businessId),
      realSalesRepositoryProvider.overrideWithValue(repository),
      deviceLedgerCensusProvider.overrideWithValue(DeviceLedgerCensus([] { return std::set<std::string>{}; })),
      deviceSetUpForAnotherRestaurantProvider.overrideWithValue(AsyncValue<bool>::data(false)),
      currentMemberProvider.overrideWithValue(facts.member),
      businessCalendarProvider.overrideWithValue(calendar),
      currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("uid_sam"); })),
      currentActorNameProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("Sam"); })),
      quorvel::testing::trainingModeIs(facts.training, [leaves]() -> QCoro::Task<void> {
        if (leaves) ++*leaves;
        co_return;
      }),
  });
}

// ---- The view models' words, without a window ----

TEST(CashInPlaceModel, SaysWhatEachPlaceOffersInAndOutOfTraining) {
  testing::SalesFiles files;
  struct Case {
    CashInPlace::Place place;
    bool training;
    QString title, message, label, icon;
  };
  // Training swaps the action from cashing in to leaving training, with another label and no icon.
  // The full screen already asks for the cash in with its title, so its message is empty out of
  // training; the panel and the strip use the title for the missing day and ask in the message.
  const Case cases[] = {
      {CashInPlace::FullScreen, false, "Cash in to start taking orders", "", "Cash In", "sun"},
      {CashInPlace::FullScreen, true, "Cash in to start taking orders", "Leave training mode to cash in.",
       "Leave Training Mode", ""},
      {CashInPlace::Panel, false, "No business day open", "Cash in to start taking orders.", "Cash In", "sun"},
      {CashInPlace::Panel, true, "No business day open", "Leave training mode to cash in.", "Leave Training Mode", ""},
      {CashInPlace::Strip, false, "No business day open", "Cash in to start taking orders.", "Cash In", "sun"},
      {CashInPlace::Strip, true, "No business day open", "Leave training mode to cash in.", "Leave Training Mode", ""},
  };
  for (const Case& c : cases) {
    // The training value is fixed when a container is built, so each case needs its own.
    auto container = containerFor(files, {.training = AsyncValue<bool>::data(c.training)});
    CashInPlace place;
    place.setPlace(c.place);
    place.useContainer(container.get());
    EXPECT_EQ(place.title(), c.title) << c.place << c.training;
    EXPECT_EQ(place.message(), c.message) << c.place << c.training;
    EXPECT_EQ(place.actionLabel(), c.label) << c.place << c.training;
    EXPECT_EQ(place.actionIcon(), c.icon) << c.place << c.training;
    // Enabled in training as well, because the button then offers the way out.
    EXPECT_TRUE(place.actionEnabled());
    // The model lets go of the container first, so it is not left attached to one that has been
    // disposed.
    place.useContainer(nullptr);
    container->dispose();
  }
}

TEST(CashInPlaceModel, NamesTheBusinessDayOnTheScreenOnlyWithStoreHours) {
  testing::SalesFiles files;  // Saturday 8 March 2025, 12:00 UTC
  files.clock().advance(11h + 30min);  // 23:30: after the day's close, the next day is named
  for (const bool withHours : {true, false}) {
    auto container = containerFor(files, {.calendar = withHours});
    // No place is set on this one: the full screen has to be the default for the day to be named
    // here.
    CashInPlace screen;
    screen.useContainer(container.get());
    // At 23:30 the 22:00 close has passed, so Sunday is named although the clock still says
    // Saturday. Without hours there is nothing to name a day from, and the line stays empty
    // instead of falling back to the calendar date.
    EXPECT_EQ(screen.businessDayLine(), withHours ? QStringLiteral("Business day: Sunday 9 Mar") : QString());
    CashInPlace strip;
    strip.setPlace(CashInPlace::Strip);
    strip.useContainer(container.get());
    EXPECT_EQ(strip.businessDayLine(), QString()) << "only the screen names the day";
    screen.useContainer(nullptr);
    strip.useContainer(nullptr);
    container->dispose();
  }
  // The question reads the same way.
  EXPECT_EQ(cashInQuestionMessage(std::string("2025-03-09")), "Start taking orders for Sunday 9 Mar.");
  EXPECT_EQ(cashInQuestionMessage(std::nullopt), "Start taking orders.");
}

TEST(DayGateModel, EachGateHasItsWordsAndWidth) {
  struct Case {
    DayGate::Gate gate;
    QString title, message, icon;
    int width;
  };
  // The words and widths follow from the gate alone, so no container is attached. The first two
  // gates share a cause but address different readers: one can set the hours, the other has to
  // wait for the owner.
  const Case cases[] = {
      {DayGate::SetStoreHours, "Set your store hours", "Orders can't be taken until store hours are set.", "time", 560},
      {DayGate::StoreHoursRequired, "Store hours not set",
       "Orders can't be taken until the owner sets the store hours.", "time", 520},
      {DayGate::OtherRestaurantDevice, "This device is set up for another restaurant.",
       "It holds another restaurant's sales records. Sign in with that restaurant's account, or use your own device.",
       "storefront", 520},
  };
  for (const Case& c : cases) {
    DayGate gate;
    gate.setGate(c.gate);
    EXPECT_EQ(gate.title(), c.title);
    EXPECT_EQ(gate.message(), c.message);
    EXPECT_EQ(gate.icon(), c.icon);
    EXPECT_EQ(gate.cardWidth(), c.width);
  }
}

// ---- The Cash In flow through its dialog ----

class CashInFlowTest : public ::testing::Test {
 protected:
  // Puts a strip and a toast layer in a real window, so a test can press, answer the dialog and
  // read the toast as a user would. It can run again within one test, but TearDown has to come
  // first, since the old window still uses the container replaced here.
  void show(const Facts& facts) {
    container_ = containerFor(files_, facts, &leaves_);
    engine_.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine_);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Shifts\n"
        "ApplicationWindow { width: 800; height: 600; visible: true\n"
        "  AppToastLayer { objectName: 'toasts' }\n"
        "  Item { id: strip; anchors.fill: parent\n"
        "    CashInPlace { objectName: 'place'; view: strip; place: CashInPlace.Strip } } }\n",
        QUrl(QStringLiteral("file:///cash_in_flow.qml")));
    // Creation is split in two so that the provider scope is installed on the window before
    // completeCreate finishes the QML objects. Created in one go, they would be completed with no
    // container to find.
    std::unique_ptr<QObject> root(component.beginCreate(engine_.rootContext()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    // Ownership passes from the root to window_, which TearDown destroys.
    window_.reset(qobject_cast<QQuickWindow*>(root.release()));
    // The lambda reads container_ at the time of the call, so it follows the fixture and not a
    // pointer copied here.
    provider_scope::install(*window_, [this] { return container_.get(); });
    component.completeCreate();
    place_ = window_->findChild<CashInPlace*>(QStringLiteral("place"));
    toasts_ = window_->findChild<ToastOverlay*>(QStringLiteral("toasts"));
    ASSERT_TRUE(place_ && toasts_);
    place_->useContainer(container_.get());
  }
  // The window goes before the container because its QML objects still use the container. The null
  // check matters when this is called before the first show, as the loop over refusals does.
  void TearDown() override {
    window_.reset();
    if (container_) container_->dispose();
  }
  QObject* dialog() { return openDialogOf(place_->view()); }
  // The dialog opens in the event loop, not inside press(), so this pumps events for up to two
  // seconds and returns false if none has appeared.
  bool asking() { return QTest::qWaitFor([&] { return dialog() != nullptr; }, 2000); }
  // Needs an open dialog, so wait with asking() first. The action is passed as a QVariant because
  // that is how an untyped parameter of a QML function appears to invokeMethod.
  void answer(int index) {  // 0: Cancel, 1: Cash In
    QQmlListReference actions(dialog(), "actions");
    QMetaObject::invokeMethod(dialog(), "pressAction", Q_ARG(QVariant, QVariant::fromValue(actions.at(index))));
  }
  // Waits for the whole flow to end, including the write and the toast, which is why the tests
  // look at the results only after it.
  bool idle() { return QTest::qWaitFor([&] { return !place_->busy(); }, 3000); }
  // Asks the repository instead of the screen, so it proves what was recorded. The last value seen
  // counts, and both no value and a value without a day come back as nullopt.
  std::optional<std::string> openDay() {
    auto seen = testing::collect(files_.repo->watchOpenDay());
    files_.settle();
    if (seen->values.empty() || !seen->values.back()) return std::nullopt;
    return seen->values.back()->id;
  }

  testing::SalesFiles files_;  // Saturday 8 March 2025, 12:00 UTC
  testing::ScopedRecordingSink reports_;
  std::unique_ptr<ProviderContainer> container_;
  // Declared before window_, so the engine is destroyed after the QML objects it created.
  QQmlEngine engine_;
  std::unique_ptr<QQuickWindow> window_;
  CashInPlace* place_ = nullptr;
  ToastOverlay* toasts_ = nullptr;
  // Counted up by the leave callback that show() hands to the container.
  int leaves_ = 0;
};

// The day is worked out twice, once for the question and once on confirming. Starting at 12:00, 9
// h 59 min gives 21:59 and the question names Saturday; two minutes later, with the dialog still
// open, Saturday has closed at 22:00. The record and the toast must then both say Sunday, whatever
// the question said.
TEST_F(CashInFlowTest, AsksForTheDayNamedNowAndRecordsTheDayNamedAtConfirming) {
  show({});
  files_.clock().advance(9h + 59min);  // 21:59 Saturday
  place_->press();
  ASSERT_TRUE(asking());
  EXPECT_EQ(dialog()->property("title").toString(), "Cash in?");
  EXPECT_EQ(dialog()->property("message").toString(), "Start taking orders for Saturday 8 Mar.");
  EXPECT_EQ(dialog()->property("confirmLabel").toString(), "Cash In");
  EXPECT_FALSE(dialog()->property("risky").toBool());
  files_.clock().advance(2min);  // 22:01: Saturday has closed
  answer(1);
  ASSERT_TRUE(idle());
  EXPECT_EQ(openDay(), std::optional<std::string>("2025-03-09"));
  EXPECT_EQ(toasts_->text(), "Cashed in for Sunday 9 Mar");
}

TEST_F(CashInFlowTest, CancellingWritesNothingAndADoublePressRunsOneFlow) {
  show({});
  place_->press();
  ASSERT_TRUE(asking());
  EXPECT_TRUE(place_->busy());
  EXPECT_FALSE(place_->actionEnabled());
  QObject* first = dialog();
  place_->press();  // ignored while the flow runs
  // Gives a wrongly started second flow time to open its dialog, so that the pointer comparison
  // below could notice it.
  QTest::qWait(50);
  EXPECT_EQ(dialog(), first);
  answer(0);
  ASSERT_TRUE(idle());
  // Neither a day nor a toast: cancelling is a normal end and not a failure to tell the user
  // about.
  EXPECT_EQ(openDay(), std::nullopt);
  EXPECT_FALSE(toasts_->hasToast());
}

TEST_F(CashInFlowTest, RefusalsShowTheirOwnTextsAndOtherFailuresTheFallback) {
  struct Case {
    const char* what;
    Facts facts;
    QString toast;
    bool reported;
  };
  // Both cases get as far as the question, as the conditions are checked after confirming. A
  // refusal written for the user is shown as it is and not reported; the missing hours are an
  // internal state error, so the user gets the general text and a crash report is made.
  const Case cases[] = {
      {"inactive member", {.member = testing::knownMember(false, "inactive")},
       "Can't cash in: your account is not active in this restaurant. Ask the owner.", false},
      {"no store hours", {.calendar = false}, "Couldn't cash in. Try again.", true},
  };
  for (const Case& c : cases) {
    TearDown();
    // The sink outlives the cases, so it is emptied to make the count below belong to this case.
    reports_.contexts().clear();
    show(c.facts);
    place_->press();
    ASSERT_TRUE(asking()) << c.what;
    // With no hours the question leaves the day out but is still asked.
    if (!c.facts.calendar) EXPECT_EQ(dialog()->property("message").toString(), "Start taking orders.");
    answer(1);
    ASSERT_TRUE(idle()) << c.what;
    EXPECT_EQ(toasts_->text(), c.toast) << c.what;
    EXPECT_EQ(reports_.contexts().size(), c.reported ? 1u : 0u) << c.what;
    EXPECT_EQ(openDay(), std::nullopt) << c.what;
  }
}

// The cash in action does not exist for an empty business id, so the press has to end by itself:
// no dialog, and no place stuck in its busy state.
TEST_F(CashInFlowTest, WithoutARestaurantThereIsNothingToAsk) {
  show({.businessId = ""});
  place_->press();
  ASSERT_TRUE(idle());
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(CashInFlowTest, InTrainingThePressLeavesTrainingMode) {
  show({.training = AsyncValue<bool>::data(true)});
  EXPECT_EQ(place_->actionLabel(), "Leave Training Mode");
  place_->press();
  ASSERT_TRUE(idle());
  // The press left training once and went no further: it does not go on to ask about cashing in,
  // which takes another press.
  EXPECT_EQ(leaves_, 1);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(toasts_->text(), "Training mode is off.");
}

// ---- Every screen offscreen ----

struct Shot {
  // Becomes part of the test name, the QML address and the picture's file name, so keep it unique
  // and to letters, digits and underscores, as test names require.
  const char* name;
  // A QML object placed inside the test window; it can refer to that window as win.
  const char* body;
  bool training;
};

// The widths follow the window. A view is 640 wide in a window of 1280, as 1240 exceeds the cap,
// and 360 in one of 400; a strip is 1240 and 360. Only the screens that offer a cash in have a
// training variant.
const Shot kShots[] = {
    {"CashInScreen", "CashInScreen { anchors.fill: parent }", false},
    {"CashInScreen_training", "CashInScreen { anchors.fill: parent }", true},
    {"NoBusinessDayView", "NoBusinessDayView { x: 20; y: 20; width: Math.min(640, win.width - 40) }", false},
    {"NoBusinessDayView_training", "NoBusinessDayView { x: 20; y: 20; width: Math.min(640, win.width - 40) }", true},
    {"NoBusinessDayStrip", "NoBusinessDayStrip { x: 20; y: 20; width: win.width - 40 }", false},
    {"NoBusinessDayStrip_training", "NoBusinessDayStrip { x: 20; y: 20; width: win.width - 40 }", true},
    {"SetStoreHoursScreen", "SetStoreHoursScreen { anchors.fill: parent }", false},
    {"StoreHoursRequiredScreen", "StoreHoursRequiredScreen { anchors.fill: parent }", false},
    {"OtherRestaurantDeviceScreen", "OtherRestaurantDeviceScreen { anchors.fill: parent }", false},
};

// A shot paired with a window width, which makes 18 tests out of nine shots and two widths.
class ShiftsScreens : public ::testing::TestWithParam<std::tuple<Shot, int>> {};

TEST_P(ShiftsScreens, RenderWithoutWarnings) {
  const auto& [shot, width] = GetParam();
  testing::SalesFiles files;
  auto container = containerFor(files, {.training = AsyncValue<bool>::data(shot.training)});
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  // The width fills the first marker and the body the second. The body goes in last, so nothing
  // inside it can be mistaken for a marker.
  const QString source = QStringLiteral(
                             "import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Shifts\n"
                             "ApplicationWindow {\n id: win; width: %1; height: 720; visible: true; color: "
                             "AppTheme.pageBackground\n font: AppTheme.bodyFont\n %2\n AppToastLayer {}\n}\n")
                             .arg(width)
                             .arg(QString::fromUtf8(shot.body));
  // The address exists in name only; it makes QML messages say which shot they came from.
  component.setData(source.toUtf8(), QUrl(QStringLiteral("file:///shifts/%1.qml").arg(shot.name)));
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  // As in the flow tests, the scope has to be there before completeCreate finishes the screen.
  provider_scope::install(*window, [&container] { return container.get(); });
  component.completeCreate();
  // Lets layout, bindings and the first frames run, so that late warnings surface and the picture
  // is not taken too early.
  QTest::qWait(300);
  quorvel::testing::saveRenderShot(window, QStringLiteral("shifts_%1_%2.png").arg(shot.name).arg(width));
  // The window goes first, while the container it reads from is still alive.
  root.reset();
  container->dispose();
}

// A wide and a narrow window, so that both layouts are rendered.
INSTANTIATE_TEST_SUITE_P(EveryScreen, ShiftsScreens, ::testing::Combine(::testing::ValuesIn(kShots), ::testing::Values(1280, 400)),
                         [](const auto& info) {
                           // Gives names such as CashInScreen_training_400. The width keeps the
                           // two runs of a shot apart, as names must be unique within a suite.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace quorvel
