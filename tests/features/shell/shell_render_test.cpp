// The app shell in a real window: every gate, the workspace with its sidebar expanded and
// collapsed, the drawer, the banners, the bell's panel and the dashboard with data, at the till's
// screen sizes and 599 wide. Any QML warning fails; each state is saved as a screenshot.
// Mouse presses and moves go to the window as a QGuiApplication's would: Qt Test (included by the
// shell window too) must not take it for a widgets application.
#undef QT_WIDGETS_LIB
#include "core/data/sales/sales_file_exceptions.h"
#include "core/routes/app_routes.h"
#include "features/shell/presentation/app_shell_model.h"
#include "shared/widgets/provider_scope.h"
#include "shell_fixture.h"
#include "shell_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/till_screen_sizes.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

using quorvel::testing::findNamed;
using quorvel::testing::press;
using quorvel::testing::ShellWorld;

// One state of the shell. `setUp` changes the world before the window opens, `act` works the open
// window, and `shows` names an item looked up afterwards. A case without `act` or `shows` skips
// that step and still leaves its screenshot.
struct RenderCase {
  const char* name;
  // Only the exact text "/dashboard" puts the dashboard's page into the shell; with any other path
  // the page is null.
  const char* path;
  std::function<void(ShellWorld&, ProviderContainer&)> setUp;
  // After the window shows: taps on the menu button, the bell, ...
  std::function<void(QQuickWindow&, AppShellModel&)> act = {};
  // An item that must be on screen in this state.
  const char* shows = nullptr;
};

// `T` is deduced from the argument alone, not from the knob, so a bare braced list won't compile
// here and the calls spell the type out, as in `TillAccess(TillWaiting{})`.
template <class K, class T>
void turn(ProviderContainer& c, const K& knob, T value) {
  c.read(knob.notifier())->set(std::move(value));
}

// The table's id is made from its name, "Window" giving "t_Window", the same rule dashboardData()
// uses for its tables. The two must stay in step or an order no longer belongs to its table.
OrderModel dashboardOrder(const char* id, int minute, const char* table, OrderStatus status,
                          std::vector<std::pair<int, const char*>> lines) {
  OrderModel order;
  order.id = id;
  order.tableId = std::string("t_") + table;
  order.tableName = table;
  order.status = status;
  // A fixed start plus whole minutes, so the times are the same in every run. The cast widens the
  // product: from minute 36 on, 36 × 60'000'000 = 2'160'000'000 is more than a 32-bit int holds.
  order.createdAt = Instant::fromMicrosSinceEpoch(1'765'000'000'000'000 + std::int64_t(minute) * 60'000'000);
  order.submittedAt = order.createdAt;
  for (auto [quantity, name] : lines) {
    OrderItemModel item;
    item.quantity = quantity;
    item.name = name;
    order.items.push_back(item);
  }
  return order;
}

// Gives two of the three tables a visit and leaves "Bar 3" without one. Order o4 has no lines,
// which covers a visit whose order is empty.
void dashboardData(ShellWorld& world, ProviderContainer& c) {
  for (const char* name : {"Window", "Patio", "Bar 3"}) {
    TableModel table;
    table.id = std::string("t_") + name;
    table.name = name;
    world.tables.push_back(table);
  }
  TableSessionModel visit;
  visit.id = "v1";
  visit.tableId = "t_Window";
  visit.orderIds = {"o1", "o2", "o3"};
  visit.total = 42.5;
  world.visits.push_back(visit);
  // push_back() stored a copy, so the same variable serves for the second visit. A field not set
  // again here would carry over from v1.
  visit.id = "v2";
  visit.tableId = "t_Patio";
  visit.orderIds = {"o4"};
  visit.total = 12;
  world.visits.push_back(visit);
  std::vector<OrderModel> orders = {
      dashboardOrder("o1", 1, "Window", OrderStatus::submitted, {{2, "Margherita"}, {1, "Sparkling water"}}),
      dashboardOrder("o2", 2, "Window", OrderStatus::paid, {{1, "Tiramisu"}}),
      dashboardOrder("o3", 3, "Takeout", OrderStatus::submitted, {{3, "Fries"}, {2, "Cola"}, {1, "Burger"}}),
      dashboardOrder("o4", 4, "Patio", OrderStatus::submitted, {}),
  };
  turn(c, world.orders, ConfirmedOrders::data(orders));
  DayTakings takings;
  takings.revenue = 1284.50;
  // Reads `orders` after it went to the provider, so that call must not move from it. The revenue
  // above is a figure of its own, not the sum of these two orders.
  takings.figures.orders = {orders[0], orders[1]};
  turn(c, world.takings, AsyncValue<DayTakings>::data(takings));
}

// Each name ends up in the test's name, the QML document's URL and the screenshot's file name, so
// it must be unique and use only letters, digits and underscores. The shots keep pointers into
// this array, which therefore has to live as long as the tests.
const RenderCase kCases[] = {
    {"gate_loading_restaurant", "/dashboard",
     [](ShellWorld& w, ProviderContainer& c) { turn(c, w.member, AsyncValue<MaybeMember>::loading()); }},
    {"gate_loading_failed", "/dashboard",
     [](ShellWorld& w, ProviderContainer& c) {
       // make_exception_ptr() wraps the exception without a throw, giving the provider the error
       // as if it had been caught.
       turn(c, w.till, TillAccess(TillCheckFailed{CaughtError{
                          std::make_exception_ptr(FriendlyMessageException("Couldn't read this device's sales folder.")), {}}}));
     }},
    {"gate_till_waiting", "/dashboard", [](ShellWorld& w, ProviderContainer& c) { turn(c, w.till, TillAccess(TillWaiting{})); }},
    {"gate_other_restaurant", "/dashboard",
     [](ShellWorld& w, ProviderContainer& c) { turn(c, w.till, TillAccess(TillOnAnotherRestaurantsDevice{})); }, {},
     "otherRestaurantGate"},
    {"gate_standing", "/dashboard",
     [](ShellWorld& w, ProviderContainer& c) {
       turn(c, w.standing, std::optional<MemberStanding>(MemberStanding::awaitingApproval));
     }},
    {"gate_store_hours", "/dashboard",
     [](ShellWorld& w, ProviderContainer& c) { turn(c, w.hours, OpeningHours(OpeningHoursMissing{})); }, {},
     "storeHoursRequiredGate"},
    {"gate_set_store_hours", "/dashboard",
     [](ShellWorld& w, ProviderContainer& c) {
       // The hours are missing just as in the case before; only the user differs, and with it the
       // gate expected: `setStoreHoursGate` in place of `storeHoursRequiredGate`.
       w.uid = "uid_owner";
       turn(c, w.hours, OpeningHours(OpeningHoursMissing{}));
     },
     {}, "setStoreHoursGate"},
    {"gate_records_notice", "/dashboard",
     [](ShellWorld& w, ProviderContainer& c) {
       turn(c, w.notice, AsyncValue<RecordsNotice>::data(RecordsNotice::required));
     },
     {}, "recordsNoticeGate"},
    {"gate_records_notice_owner", "/dashboard",
     [](ShellWorld& w, ProviderContainer& c) {
       w.uid = "uid_owner";
       turn(c, w.notice, AsyncValue<RecordsNotice>::data(RecordsNotice::owedByOwner));
     },
     {}, "recordsNoticeGate"},
    {"records_unavailable_set_aside", "/order",
     [](ShellWorld& w, ProviderContainer& c) {
       // Here the provider itself ends in an error instead of holding a notice. This exception and
       // the plain one in the next case both have to lead to `recordsUnavailableBody`.
       turn(c, w.notice, AsyncValue<RecordsNotice>::error(CaughtError{std::make_exception_ptr(SalesFileSetAsideException(
                                                                           false, "Your sales records couldn't be read, so they were set aside.")),
                                                                       {}}));
     },
     {}, "recordsUnavailableBody"},
    {"records_unavailable", "/order",
     [](ShellWorld& w, ProviderContainer& c) {
       turn(c, w.notice, AsyncValue<RecordsNotice>::error(CaughtError{
                             std::make_exception_ptr(FriendlyMessageException("Couldn't read sales records.")), {}}));
     },
     {}, "recordsUnavailableBody"},
    {"training_banner", "/settings", [](ShellWorld& w, ProviderContainer& c) { turn(c, w.training, true); }},
    {"dashboard", "/dashboard", dashboardData},
    {"dashboard_no_day", "/dashboard",
     [](ShellWorld& w, ProviderContainer& c) {
       // The open day is held twice, in the world and in the `today` provider, so both are cleared
       // to agree. The "cash_in" case does the same on "/order" and expects `cashInBody` there
       // instead of the strip.
       w.openDay.reset();
       turn(c, w.today, ShellToday{});
     },
     {}, "noBusinessDayStrip"},
    {"sidebar_collapsed", "/settings", [](ShellWorld&, ProviderContainer&) {},
     [](QQuickWindow& window, AppShellModel& shell) {
       // The "drawer" case presses this same button in narrow windows, so the press is kept to
       // wide ones whose sidebar is still expanded. At other sizes the shot shows the shell as it
       // opened.
       if (!shell.narrowAt(window.width()) && !shell.collapsed()) press(window, "menuButton");
     }},
    {"drawer", "/tables", [](ShellWorld&, ProviderContainer&) {},
     [](QQuickWindow& window, AppShellModel& shell) {
       // The reverse of the case above: wide windows get no press, and their shot shows the shell
       // without the drawer.
       if (shell.narrowAt(window.width())) press(window, "menuButton");
     }},
    {"banners", "/settings",
     [](ShellWorld& w, ProviderContainer& c) {
       // Three conditions at once: offline, two unsaved days, and an open day whose cash-out is
       // due to be asked for.
       w.offline = true;
       turn(c, w.unsavedDays, std::vector<std::string>{"2026-12-12", "2026-12-13"});
       turn(c, w.today, ShellToday{.openDayId = "2026-12-14", .cashOut = CashOutDue::ask});
     }},
    {"cash_in", "/order",
     [](ShellWorld& w, ProviderContainer& c) {
       w.openDay.reset();
       turn(c, w.today, ShellToday{});
     },
     {}, "cashInBody"},
    {"bell_panel", "/settings",
     [](ShellWorld& w, ProviderContainer& c) {
       // The three alerts differ in what they carry: one has a detail and an action with a route,
       // one only a retry, and one only a detail, at warning level.
       AppAlert failed;
       failed.id = "print-failed";
       failed.severity = AppAlertSeverity::error;
       failed.title = "2 kitchen tickets didn't print";
       failed.detail = "Window, Patio";
       failed.actionLabel = "Open Print Queue";
       failed.actionRoute = "/print-queue";
       AppAlert unreadable;
       unreadable.id = "tickets-not-printed-unreadable";
       unreadable.severity = AppAlertSeverity::error;
       unreadable.title = "Couldn't check old kitchen tickets";
       // An empty function is enough: the alert has a retry to offer, and nothing happens if it is
       // called.
       unreadable.retry = [] {};
       AppAlert waiting;
       waiting.id = "tickets-waiting";
       waiting.severity = AppAlertSeverity::warning;
       waiting.title = "5 kitchen tickets waiting";
       waiting.detail = "Kitchen tickets are off in Printer Setup \u00B7 A, B, C and 1 more";
       turn(c, w.alerts, AppAlerts{failed, unreadable, waiting});
     },
     [](QQuickWindow& window, AppShellModel&) { press(window, "alertsBell"); }},
    {"update_banner", "/settings",
     [](ShellWorld& w, ProviderContainer&) { w.update = AppUpdateAvailable{testing::offeredRelease(22)}; }, {},
     "appUpdateBanner"},
    {"gate_forced_update", "/dashboard",
     [](ShellWorld& w, ProviderContainer&) { w.update = AppUpdateRequired{testing::offeredRelease(30)}; }, {},
     "forcedUpdateGate"},
    {"bell_panel_empty", "/settings", [](ShellWorld&, ProviderContainer&) {},
     [](QQuickWindow& window, AppShellModel&) { press(window, "alertsBell"); }},
    // A mouse pulls the body down past the trigger and holds it there.
    {"pull_indicator", "/dashboard", dashboardData,
     [](QQuickWindow& window, AppShellModel&) {
       QQuickItem* body = findNamed(window.contentItem(), QStringLiteral("shellBody"));
       // ASSERT_NE returns from this lambda only; the test's body goes on to its own checks
       // afterwards.
       ASSERT_NE(body, nullptr);
       // Mouse events take window coordinates, so the point in the body, halfway across and 24
       // down, is mapped to the scene first.
       const QPoint start = body->mapToScene(QPointF(body->width() / 2, 24)).toPoint();
       QTest::mousePress(&window, Qt::LeftButton, {}, start);
       // The pull is made of 25 moves of 8 pixels, ending 200 below the start. No release follows,
       // so the button is still held when the indicator is looked up and the screenshot taken.
       for (int dy = 8; dy <= 200; dy += 8) QTest::mouseMove(&window, start + QPoint(0, dy));
       EXPECT_TRUE(body->property("armed").toBool()) << "pulled past the trigger";
     },
     "pullRefreshIndicator"},
};

struct Shot {
  const RenderCase* renderCase;
  QSize size;
};

class ShellRender : public ::testing::TestWithParam<Shot> {};

TEST_P(ShellRender, ShowsTheStateWithoutWarnings) {
  const Shot& shot = GetParam();
  const RenderCase& c = *shot.renderCase;
  ShellWorld world;
  // The overrides come from `world`, which is declared first and so is destroyed after the
  // container.
  auto container = std::make_unique<ProviderContainer>(world.overrides());
  // ready() has to run before the case's setUp(), so that what the case sets is the last value
  // written.
  world.ready(*container);
  c.setUp(world, *container);
  AppRouter router;
  // These facts are the same for every case, also for those that make the world's user the owner.
  router.setFactsSource([] { return RedirectFacts{.uid = "uid_staff", .salesRecordsOpen = true}; });
  router.goForced("/welcome");
  // The route is settled before the window opens, so the shell is built on the case's path from
  // the start.
  router.goForced(QString::fromUtf8(c.path));

  testing::ShellWindow view;
  view.open(router, *container, shot.size.width(), QString::fromUtf8(c.name),
            QString::fromUtf8(c.path) == QLatin1String("/dashboard"), shot.size.height());
  // A failed ASSERT inside open() leaves open() alone, so the window is checked again here before
  // it is used.
  ASSERT_NE(view.window, nullptr);
  QQuickWindow* window = view.window;
  world.userDocument();
  QTest::qWait(100);
  AppShellModel* shell = view.shellModel();
  ASSERT_NE(shell, nullptr);
  if (c.act) c.act(*window, *shell);
  // qWait() keeps the event loop running, so whatever the action set off can be carried out before
  // the checks and the screenshot.
  QTest::qWait(400);
  if (c.shows) {
    auto* shown = findNamed(window->contentItem(), QString::fromUtf8(c.shows));
    ASSERT_NE(shown, nullptr) << c.shows;
    EXPECT_TRUE(shown->isVisible()) << c.shows;
    // A Loader can be visible with nothing in it. property("item") is an invalid QVariant for an
    // item without that property, so this check applies only to items that have one.
    if (auto* loader = qobject_cast<QQuickItem*>(shown); loader && loader->property("item").isValid()) {
      EXPECT_NE(loader->property("item").value<QObject*>(), nullptr) << c.shows << " loaded nothing";
    }
  }
  quorvel::testing::saveRenderShot(window, QStringLiteral("shell_%1_%2.png").arg(QString::fromUtf8(c.name)).arg(testing::screenSizeTag(shot.size)));
  // The QML objects reach the container through a raw pointer, so they must be gone before it is.
  // Reversing these two lines would leave them pointing at a destroyed container.
  view.root.reset();
  container.reset();
}

std::vector<Shot> allShots() {
  std::vector<Shot> shots;
  // The loop takes each case by reference because its address is stored; a copy would be gone
  // after its turn.
  for (const RenderCase& c : kCases) {
    for (const QSize size : testing::kTillScreenSizes) shots.push_back({&c, size});
    // Every case is also taken at this narrower size, so n till sizes give n + 1 shots a case.
    shots.push_back({&c, QSize(599, 720)});
  }
  return shots;
}

// Gives names such as "dashboard_599x720". The height is included so that two sizes of equal width
// don't give the same name, which GoogleTest refuses.
INSTANTIATE_TEST_SUITE_P(States, ShellRender, ::testing::ValuesIn(allShots()), [](const auto& info) {
  return std::string(info.param.renderCase->name) + "_" + std::to_string(info.param.size.width()) + "x" +
         std::to_string(info.param.size.height());
});

}  // namespace
}  // namespace quorvel
