// The app shell's own cost. Each figure is printed beside its baseline, measured in the same run
// with rounds interleaved:
// - a route change through the shell (dashboard, settings, dashboard: the router moves, the shell
//   recomputes its gates, title, sidebar and body) against a bare Loader swapping the same two
//   pages. Target: at most 2x.
// - the dashboard's figures for 200 and for 20,000 confirmed orders against a partial sort of the
//   five newest of the same orders: the figures should cost little beyond picking the newest.
//   Target: at most 3x. Measured twice: every row built afresh, and as the dashboard recomputes
//   (its rows kept from the last recompute) when one new order came in since: each operation
//   swaps between the list and the list with one newer order, on both sides.
#include "core/routes/app_routes.h"
#include "features/dashboard/models/dashboard_figures.h"
#include "shared/widgets/provider_scope.h"
#include "features/shell/shell_fixture.h"

#include "interleaved.h"
#include "screen_application.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

std::vector<OrderModel> confirmedOrders(int count) {
  std::vector<OrderModel> orders;
  orders.reserve(count);
  for (int i = 0; i < count; ++i) {
    OrderModel order;
    order.id = "o" + std::to_string(i);
    order.tableId = "t" + std::to_string(i % 40);
    order.tableName = "Table " + std::to_string(i % 40);
    order.status = i % 3 ? OrderStatus::submitted : OrderStatus::paid;
    // Spread out of order, so neither side gets the newest first for free.
    const std::int64_t minute = (std::int64_t(i) * 7919) % (count * 2 + 1);
    order.createdAt = Instant::fromMicrosSinceEpoch(1'765'000'000'000'000 + minute * 60'000'000);
    if (i % 4) order.submittedAt = order.createdAt;
    for (int line = 0; line < 3; ++line) {
      OrderItemModel item;
      item.quantity = 1 + line;
      item.name = "Dish " + std::to_string((i + line) % 50);
      order.items.push_back(item);
    }
    orders.push_back(std::move(order));
  }
  return orders;
}

std::vector<const OrderModel*> partialSortNewest(const std::vector<OrderModel>& orders) {
  std::vector<const OrderModel*> all;
  all.reserve(orders.size());
  for (const OrderModel& order : orders) all.push_back(&order);
  const std::size_t count = std::min<std::size_t>(kRecentOrderRows, all.size());
  std::partial_sort(all.begin(), all.begin() + count, all.end(), [](const OrderModel* a, const OrderModel* b) {
    return a->submittedAt.value_or(a->createdAt) > b->submittedAt.value_or(b->createdAt);
  });
  all.resize(count);
  return all;
}

void benchDashboard(int count) {
  const std::vector<OrderModel> orders = confirmedOrders(count);
  std::vector<TableModel> tables;
  for (int t = 0; t < 40; ++t) {
    TableModel table;
    table.id = "t" + std::to_string(t);
    table.name = "Table " + std::to_string(t);
    tables.push_back(table);
  }
  const std::vector<TableSessionModel> visits;
  DashboardInputs inputs;
  inputs.revenuePence = 128450;
  inputs.liveOrders = orders.size() / 3;
  inputs.currencySymbol = QStringLiteral("£");
  inputs.tables = &tables;
  inputs.visits = &visits;
  inputs.confirmedOrders = &orders;
  std::size_t rows = 0, picked = 0;
  // For 200 orders one call takes a microsecond or two, too near what reading the clocks costs
  // (the thread's CPU clock is a system call, whose after-effects land on the call timed next):
  // each timed operation is then a batch of calls, on both sides alike, 200 calls a round as
  // before. Figures are per batch; the ratio is the same as per call.
  const int batch = count >= 20000 ? 1 : 50;
  const int perRound = count >= 20000 ? 2 : 200 / batch;
  const std::string per = batch > 1 ? " (times per " + std::to_string(batch) + " calls)" : "";
  bench::interleave("the dashboard's figures for " + std::to_string(count) +
                        " confirmed orders, every row built afresh" + per,
                    {"partial sort of the five newest",
                     [&] {
                       for (int call = 0; call < batch; ++call) picked = partialSortNewest(orders).size();
                     },
                     {}},
                    {"dashboardFigures",
                     [&] {
                       for (int call = 0; call < batch; ++call) rows = dashboardFigures(inputs).recentOrders.size();
                     },
                     {}},
                    41, perRound, 3);
  std::printf("  rows: %zu figures, %zu partial sort\n", rows, picked);

  // The same orders and the same with one order newer than all: every operation sees one new
  // row among the five newest.
  std::vector<OrderModel> withNewer = orders;
  OrderModel newer = orders.front();
  newer.id = "o_newer";
  newer.createdAt = Instant::fromMicrosSinceEpoch(1'765'000'000'000'000 + std::int64_t(count) * 4 * 60'000'000);
  newer.submittedAt = newer.createdAt;
  withNewer.push_back(newer);
  const std::vector<OrderModel>* lists[2] = {&orders, &withNewer};
  int baseList = 0, subjectList = 0;
  DashboardRowMemo memo;
  // Each call swaps the list, within a batch too.
  bench::interleave(
      "the dashboard's figures for " + std::to_string(count) + " confirmed orders, one new since the last recompute" +
          per,
      {"partial sort of the five newest",
       [&] {
         for (int call = 0; call < batch; ++call) {
           picked = partialSortNewest(*lists[baseList]).size();
           baseList = 1 - baseList;
         }
       },
       {}},
      {"dashboardFigures, rows kept between recomputes",
       [&] {
         for (int call = 0; call < batch; ++call) {
           inputs.confirmedOrders = lists[subjectList];
           inputs.rowMemo = &memo;
           rows = dashboardFigures(inputs).recentOrders.size();
           subjectList = 1 - subjectList;
         }
       },
       {}},
      41, perRound, 3);
  std::printf("  rows: %zu figures, %zu partial sort\n", rows, picked);
}

// One window holding either the shell or a bare Loader, both over the same pages.
struct RouteWindow {
  std::unique_ptr<QObject> root;
  QQuickWindow* window = nullptr;
};

RouteWindow openWindow(QQmlEngine& engine, ProviderContainer& container, const QString& body, const QString& name) {
  QQmlComponent component(&engine);
  component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Dashboard\nimport Quorvel\n"
                                   "ApplicationWindow { width: 1280; height: 720; visible: true\n"
                                   " color: AppTheme.pageBackground; font: AppTheme.bodyFont\n"
                                   " property bool onDashboard: true\n"
                                   " Component { id: dashboardPage; DashboardScreen {} }\n"
                                   " Component { id: settingsPage; UnavailablePage { message: 'Settings isn\\'t "
                                   "available on this till yet.' } }\n"
                                   " %1\n}\n")
                        .arg(body)
                        .toUtf8(),
                    QUrl(QStringLiteral("file:///bench/%1.qml").arg(name)));
  RouteWindow out;
  out.root.reset(component.beginCreate(engine.rootContext()));
  if (!out.root) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    std::exit(1);
  }
  out.window = qobject_cast<QQuickWindow*>(out.root.get());
  ProviderContainer* scope = &container;
  provider_scope::install(*out.window, [scope] { return scope; });
  component.completeCreate();
  return out;
}

void settleFrame() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void benchRouteChange() {
  testing::ShellWorld world;
  ProviderContainer container(world.overrides());
  world.ready(container);
  AppRouter router;
  router.setFactsSource([] { return RedirectFacts{.uid = "uid_staff", .salesRecordsOpen = true}; });
  router.goForced(QStringLiteral("/welcome"));
  router.goForced(QStringLiteral("/dashboard"));

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.rootContext()->setContextProperty(QStringLiteral("benchRouter"), &router);
  RouteWindow shell = openWindow(engine, container,
                                 QStringLiteral("AppShellView { anchors.fill: parent; router: benchRouter\n"
                                                "  page: benchRouter.location.startsWith('/dashboard') ? "
                                                "dashboardPage : null }"),
                                 QStringLiteral("shell"));
  RouteWindow bare = openWindow(engine, container,
                                QStringLiteral("Loader { anchors.fill: parent\n"
                                               "  sourceComponent: onDashboard ? dashboardPage : settingsPage }"),
                                QStringLiteral("bare"));
  world.userDocument();
  for (int i = 0; i < 20; ++i) settleFrame();

  const auto viaShell = [&] {
    for (const char* path : {"/settings", "/dashboard"}) {
      router.goForced(QString::fromUtf8(path));
      settleFrame();
    }
  };
  const auto viaLoader = [&] {
    for (const bool dashboard : {false, true}) {
      bare.root->setProperty("onDashboard", dashboard);
      settleFrame();
    }
  };
  bench::interleave("a route change: dashboard, settings, dashboard",
                    {"bare Loader swapping the same pages", viaLoader, {}},
                    {"the shell following the router", viaShell, {}}, 31, 5, 2);
  shell.root.reset();
  bare.root.reset();
  container.dispose();
}

}  // namespace

int main(int argc, char** argv) {
  bench::ScreenApplication app(argc, argv);
  benchRouteChange();
  benchDashboard(200);
  benchDashboard(20000);
  return bench::exitCode();
}
