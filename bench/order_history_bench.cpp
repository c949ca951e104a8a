// The first frame of the order history: the screen made, its day's orders and bills read, the
// figures and chips computed and the first rows drawn, for a busy day of 2,000 orders and 300
// paid bills. Baseline, measured in the same run with rounds interleaved: the same screen for a
// quiet day of 20 orders. Rows are made only as the list shows them and the figures once per
// change, so the busy day should cost at most 1.5x the quiet one.
// Then the busy day's first frame against a bare window of as many plain rectangles with a text
// as the screen shows texts, made and drawn the same way: at most 6x. The bare window has
// no bindings, view model, theme or controls, so a whole screen costs a few times as much.
#include "features/orders/presentation/order_history_model.h"
#include "features/orders/presentation/order_history_fixtures.h"
#include "shared/widgets/provider_scope.h"

#include "first_frame.h"
#include "interleaved.h"
#include "screen_application.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

namespace {

using namespace quorvel;

const std::string kBenchDay = "2025-03-08";

void fillDay(quorvel::testing::HistoryWorld& world, int orders, int bills) {
  std::vector<OrderModel>& day = world.orders[kBenchDay];
  day.reserve(std::size_t(orders));
  for (int i = 0; i < orders; ++i) {
    const int minute = orders - i;  // newest first, as the day's list comes
    std::optional<TakeoutType> type;
    if (i % 3 == 1) type = TakeoutType::pickup;
    if (i % 7 == 2) type = TakeoutType::delivery;
    const OrderStatus status = i % 11 == 0 ? OrderStatus::cancelled : (i % 2 ? OrderStatus::paid : OrderStatus::submitted);
    OrderModel order = quorvel::testing::historyOrder(
        "order_" + std::to_string(1741457100000000 + i), kBenchDay, type, status,
        quorvel::testing::historyAt(8 + minute / 60 % 14, minute % 60),
        {{"Fish and Chips", 1 + i % 3, 12.5}, {"Lemonade", 1, 2.75}, {"Soup " + std::to_string(i % 9), 2, 4.5}},
        "Table " + std::to_string(i % 40));
    if (type) order.customerName = "Customer " + std::to_string(i);
    day.push_back(std::move(order));
  }
  std::vector<SessionBillModel>& paid = world.bills[kBenchDay];
  for (int i = 0; i < bills; ++i)
    paid.push_back(quorvel::testing::historyBill("bill_" + std::to_string(i), "Table " + std::to_string(i % 40),
                                        quorvel::testing::historyAt(8 + i / 60 % 14, i % 60), 20 + i % 17, 1 + i % 6));
}

// One screen opened on a world and drawn once.
struct Opened {
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<QObject> root;
};

QQuickWindow* openAndDraw(QQmlEngine& engine, quorvel::testing::HistoryWorld& world, Opened& opened,
                          std::size_t& rows) {
  opened.container = world.container();
  QQmlComponent component(&engine);
  component.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Orders\n"
                                      "ApplicationWindow { width: 1280; height: 720; visible: true\n"
                                      " color: AppTheme.pageBackground; font: AppTheme.bodyFont\n"
                                      " OrderHistoryScreen { anchors.fill: parent }\n}\n"),
                    QUrl(QStringLiteral("file:///bench/order_history.qml")));
  opened.root.reset(component.beginCreate(engine.rootContext()));
  if (!opened.root) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    std::exit(1);
  }
  auto* window = qobject_cast<QQuickWindow*>(opened.root.get());
  ProviderContainer* scope = opened.container.get();
  provider_scope::install(*window, [scope] { return scope; });
  component.completeCreate();
  auto* model = opened.root->findChild<OrderHistoryModel*>();
  // The day's lists arrive from the event loop.
  for (int i = 0; i < 50 && (model->listFact()->state() != AsyncFact::Known || model->rows()->rowCount() == 0); ++i)
    QCoreApplication::processEvents();
  rows += std::size_t(model->rows()->rowCount());
  const QImage frame = window->grabWindow();
  rows += frame.isNull() ? 0 : 1;
  return window;
}

void closeScreen(Opened& opened) {
  opened.root.reset();
  if (opened.container) opened.container->dispose();
  opened.container.reset();
  bench::settle();
}

}  // namespace

int main(int argc, char** argv) {
  bench::ScreenApplication app(argc, argv);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));

  quorvel::testing::HistoryWorld quiet, busy;
  quiet.today = busy.today = kBenchDay;
  fillDay(quiet, 20, 0);
  fillDay(busy, 2000, 300);

  Opened opened;
  std::size_t rows = 0;
  bench::interleave("the first frame of History",
                    {"a day of 20 orders", [&] { openAndDraw(engine, quiet, opened, rows); },
                     [&] { closeScreen(opened); }},
                    {"a day of 2,000 orders and 300 bills", [&] { openAndDraw(engine, busy, opened, rows); },
                     [&] { closeScreen(opened); }},
                    15, 3, 1.5);
  std::printf("  rows seen: %zu\n", rows);

  const int texts = bench::shownTexts(openAndDraw(engine, busy, opened, rows));
  closeScreen(opened);
  bench::WindowFrames plain(bench::plainWindowQml(texts), QStringLiteral("plain_items_bench"));
  bench::interleave(
      "the first frame of History against plain items",
      {std::to_string(texts) + " plain rectangles with a text", [&] { plain.frame(nullptr); }, [&] { plain.close(); }},
      {"a day of 2,000 orders and 300 bills", [&] { openAndDraw(engine, busy, opened, rows); },
       [&] { closeScreen(opened); }},
      15, 3, 6);
  return bench::exitCode();
}
