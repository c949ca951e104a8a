// The order history offscreen: rows wide and narrow, the "Bills" filter, the details dialog, the
// date picker, a ticket's print question, read-only mode and an empty file. Any QML warning fails the test; a screenshot of
// each goes to the test output folder (order_history_<shot>_<width>.png).
#include "features/orders/presentation/order_history_model.h"
#include "features/orders/presentation/print_actions_model.h"
#include "order_history_fixtures.h"
#include "shared/widgets/provider_scope.h"
#include "support/sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/window_items.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::historyAt;
using testing::historyBill;
using testing::historyOrder;

// The one step a shot takes after the screen has loaded and before its picture is saved. The
// switch in the test maps each value to a model call, a signal or a pressed print action.
enum class Then { nothing, bills, details, picker, printQuestion };

// One run of the test. Name and width together form both the test's name and the picture's file
// name, so the pair has to be unique: "Rows" appears twice, at 1280 and at 400. The shots are
// built by position, so reordering the fields changes what the list at the end means.
struct Shot {
  const char* name;
  int width;
  bool readOnly = false;
  Then then = Then::nothing;
  // Leaves out both the day's data and today's date, and skips the row count check.
  bool empty = false;
};

// Fills one day with four orders and two bills. The test expects exactly these counts, 4 rows
// normally and 2 under the bills filter, so adding an entry here means changing the numbers there.
void fillDay(testing::HistoryWorld& world) {
  OrderModel voided = historyOrder("order_1741457100000004", "2025-03-08", std::nullopt, OrderStatus::cancelled,
                                   historyAt(19, 10), {{"Tomato Soup", 1, 4.5}}, "Patio 2");
  voided.voidedByName = "Sam";
  voided.voidReason = "Entered twice";
  OrderModel delivery = historyOrder("order_1741457100000003", "2025-03-08", TakeoutType::delivery,
                                     OrderStatus::paid, historyAt(18, 40), {{"Curry", 2, 9}, {"Rice", 1, 3}});
  // The tags inside the name make the picture show how the dialog draws text that looks like
  // markup; no check reads it.
  delivery.customerName = "Ada <b>Lovelace</b>";
  delivery.customerPhone = "07700 900123";
  delivery.deliveryAddress = "1 High Street, Flat 2, Leeds, LS1 1AA";
  delivery.deliveryFee = 2.5;
  delivery.note = "Ring twice, the bell is broken";
  delivery.items.edit()[0].selectedOptions = {{"g", "Heat", "o", "Hot", 0.5}};
  delivery.items.edit()[0].note = "mild please";
  OrderModel pending = historyOrder("order_1741457100000002", "2025-03-08", std::nullopt, OrderStatus::submitted,
                                    historyAt(18, 5), {{"Fish and Chips", 2, 12.5}, {"Lemonade", 3, 2.75}, {"Sticky Toffee Pudding", 1, 6}});
  // This status makes cancelling the ticket ask first, which the printQuestion step depends on.
  // That step finds the order by its id.
  pending.printStatus = OrderPrintStatus::pending;
  OrderModel pickup = historyOrder("order_1741457100000001", "2025-03-08", TakeoutType::pickup, OrderStatus::paid,
                                   historyAt(17, 30), {{"Wrap", 1, 5}});
  pickup.customerName = "Bo";
  // The key has to match the date the test sets as today, or the screen would open on a day
  // without these rows.
  world.orders["2025-03-08"] = {voided, delivery, pending, pickup};
  world.bills["2025-03-08"] = {historyBill("bill_1", "Window 4", historyAt(16, 0), 48.25, 6),
                               historyBill("bill_2", "", historyAt(20, 15), 12.5, 1)};
}

class OrderHistoryRender : public ::testing::TestWithParam<Shot> {};

TEST_P(OrderHistoryRender, RendersWithoutWarningsAndSavesAScreenshot) {
  const Shot& shot = GetParam();
  testing::HistoryWorld world;
  world.today = shot.empty ? std::nullopt : std::optional<std::string>("2025-03-08");
  if (!shot.empty) fillDay(world);
  auto container = world.container();
  QQmlEngine engine;
  // Lets the engine find the QML modules in the compiled-in resources, among them the
  // Quorvel.Orders import that the sample window needs.
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  const QString body = QStringLiteral("OrderHistoryScreen { objectName: \"history\"; anchors.fill: parent; readOnly: %1 }")
                           .arg(shot.readOnly ? "true" : "false");
  // The QML comes from a string, so the URL names no real file; it gives warnings and errors a
  // name that tells the shots apart.
  component.setData(testing::sampleWindowQml(shot.width, 720, body.toUtf8().constData(), {QStringLiteral("Quorvel.Orders")}).toUtf8(),
                    QUrl(QStringLiteral("file:///order_history/%1.qml").arg(shot.name)));
  // Creation is split in two. The window has to exist before the container can be installed on it,
  // and the container has to be there before completeCreate finishes the bindings and completion
  // handlers that may look it up.
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  // The lambda holds the container by reference, so the container must outlive the window.
  provider_scope::install(*window, [&container] { return container.get(); });
  component.completeCreate();
  QTest::qWait(300);
  auto* model = root->findChild<OrderHistoryModel*>();
  ASSERT_NE(model, nullptr);
  switch (shot.then) {
    case Then::nothing: break;
    case Then::bills: model->setFilter("bills"); break;
    case Then::details: model->openDetails("order_1741457100000003"); break;
    case Then::picker: {
      auto* screen = root->findChild<QQuickItem*>("history");
      ASSERT_NE(screen, nullptr);
      auto* label = screen->findChild<QObject*>("dateLabel");
      ASSERT_NE(label, nullptr);
      // Raises the label's signal by name, so opening the picker depends on no mouse position or
      // layout.
      QMetaObject::invokeMethod(label, "clicked");
      break;
    }
    case Then::printQuestion: {
      // The pending ticket's cancel asks first. No row makes its question before that; the one
      // made on the first ask answers the next ask itself.
      const auto questionOf = [](QQuickItem* buttons) { return buttons->property("question").value<QObject*>(); };
      QList<QQuickItem*> rowsButtons;
      // The buttons are recognised by having both a "question" and a "model" property, not by type
      // or object name. Renaming either property in QML leaves this list empty and fails the size
      // check below.
      for (QQuickItem* item : testing::heldObjects<QQuickItem>(window))
        if (item->property("question").isValid() && item->property("model").isValid()) rowsButtons << item;
      ASSERT_GE(rowsButtons.size(), 2);
      for (QQuickItem* buttons : rowsButtons) EXPECT_EQ(questionOf(buttons), nullptr);
      QQuickItem* pending = nullptr;
      for (QQuickItem* buttons : rowsButtons) {
        auto* actions = qobject_cast<PrintActionsModel*>(buttons->property("model").value<QObject*>());
        if (actions && actions->order().value<OrderModel>().id == "order_1741457100000002") pending = buttons;
      }
      ASSERT_NE(pending, nullptr);
      auto* actions = qobject_cast<PrintActionsModel*>(pending->property("model").value<QObject*>());
      actions->press(QStringLiteral("cancelPrint"));
      QTest::qWait(50);
      QObject* question = questionOf(pending);
      ASSERT_NE(question, nullptr);
      EXPECT_EQ(question->property("title").toString(), QStringLiteral("Cancel the ticket?"));
      EXPECT_TRUE(question->property("opened").toBool());
      // Closes the question with an empty value, which QML sees as undefined, so no answer is
      // given. The ticket stays pending and the second press can ask again.
      QMetaObject::invokeMethod(question, "finish", Q_ARG(QVariant, QVariant()));
      QTest::qWait(50);
      EXPECT_FALSE(question->property("opened").toBool());
      actions->press(QStringLiteral("cancelPrint"));
      QTest::qWait(50);
      // The same object has to come back, which shows that the first question was kept and
      // reopened instead of being made anew.
      EXPECT_EQ(questionOf(pending), question);
      EXPECT_TRUE(question->property("opened").toBool());
      break;
    }
  }
  QTest::qWait(400);
  if (!shot.empty) {
    EXPECT_EQ(model->rows()->rowCount(), shot.then == Then::bills ? 2 : 4);
  }
  quorvel::testing::saveRenderShot(window, QStringLiteral("order_history_%1_%2.png").arg(shot.name).arg(shot.width));
  // "Voided", "Paid" and the others end at one line, whether or not their row has print actions.
  std::vector<double> badgeEnds;
  // Takes the right edge in window coordinates, since badges in different rows have different
  // parents and their own x values can't be compared. Hidden badges are left out.
  for (QQuickItem* badge : testing::itemsNamed(window, QStringLiteral("historyBadge")))
    if (badge->isVisible()) badgeEnds.push_back(badge->mapToScene(QPointF(badge->width(), 0)).x());
  // Without this minimum the comparison below would pass on an empty list. It applies to the plain
  // and read-only order lists.
  if (shot.then == Then::nothing && !shot.empty) {
    EXPECT_GE(badgeEnds.size(), 2u);
  }
  for (double end : badgeEnds) EXPECT_NEAR(end, badgeEnds.front(), 0.5) << shot.name << " " << shot.width;
  // The window goes first, while the container its objects use is still alive; disposing the
  // container before that would leave them with a dead one.
  root.reset();
  container->dispose();
}

INSTANTIATE_TEST_SUITE_P(Screens, OrderHistoryRender,
                         ::testing::Values(Shot{"Rows", 1280}, Shot{"Rows", 400}, Shot{"Bills", 1280, false, Then::bills},
                                           Shot{"Bills", 400, false, Then::bills},
                                           Shot{"Details", 1280, false, Then::details},
                                           Shot{"Details", 400, false, Then::details},
                                           Shot{"DatePicker", 1280, false, Then::picker},
                                           Shot{"PrintQuestion", 1280, false, Then::printQuestion},
                                           Shot{"PrintQuestion", 400, false, Then::printQuestion},
                                           Shot{"ReadOnly", 1280, true}, Shot{"ReadOnlyBills", 400, true, Then::bills},
                                           Shot{"EmptyFile", 1280, false, Then::nothing, true}),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           // Gives names such as "Rows_1280". Google Test accepts just letters,
                           // digits and underscores here, so a shot's name can't hold spaces or
                           // dashes.
                           return std::string(info.param.name) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace quorvel
