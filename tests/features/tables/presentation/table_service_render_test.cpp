// The table-service dialogs offscreen in a real window: any QML warning fails the test, and a
// screenshot of each goes to the test output folder (tables_<shot>_<width>.png).
#include "features/table_service/presentation/close_choice_model.h"
#include "features/table_service/presentation/session_payment_model.h"
#include "features/table_service/presentation/table_details_model.h"
#include "features/tables/table_service_fixture.h"
#include "features/tables/table_service_window.h"

#include "features/orders/providers/order_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/provider_scope.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/window_items.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

namespace quorvel {
namespace {

// Puts table data in the fixture's container, opens the dialogs through showAppDialog in a QML
// window, and checks which texts are on screen. The parameterised half takes each screen in
// allCases at two widths: the Shot picks the data seeded first and the dialog or widget shown,
// then the expected words are looked up and the picture saved. The other half sends raw mouse and
// key events to see that the details dialog closes and that its caller gets an answer. In both,
// data is seeded before the dialog opens, and the window is destroyed while its QML engine still
// exists.
enum class Shot { occupied, reserved, loading, memberNotActive, payment, closeChoice, liveStatus };

struct RenderCase {
  const char* name;
  Shot shot;
  int width;
  QStringList words;  // what the screen must say, word for word
};

class TableServiceRender : public testing::TableServiceTest, public ::testing::WithParamInterface<RenderCase> {
 protected:
  // Runs before SetUp, as googletest constructs the fixture first, so the override is already
  // listed when set-up begins. It pins the table's visit to the loading state, which would
  // otherwise pass too quickly to photograph.
  TableServiceRender() {
    if (GetParam().shot == Shot::loading)
      extraOverrides_.push_back(
          activeSessionForTableProvider("t1").overrideWithValue(AsyncValue<std::optional<TableSessionModel>>::loading()));
  }
};

// Drops the dialog's answer so that callers can hold one plain task type. The task finishes only
// once the dialog has answered, which makes its isReady a test for that.
QCoro::Task<void> keepOpen(QCoro::Task<std::optional<QVariant>> dialog) { co_await dialog; }

TEST_P(TableServiceRender, RendersWithoutWarningsAndSavesAScreenshot) {
  const RenderCase& c = GetParam();
  switch (c.shot) {
    case Shot::occupied:
    case Shot::memberNotActive:
    case Shot::closeChoice:
    case Shot::liveStatus: {
      visitWith("order_1", 4.5);
      auto flow = container_->read(orderControllerProvider.notifier());
      const TableSessionModel visit = visitWith("order_2", 12.25);
      // A third order joins the same visit and is then voided, so the screens have a voided order
      // beside two unpaid ones. The unpaid total stays 4.50 + 12.25 = 16.75.
      OrderModel voided = quorvel::testing::dineInOrder("order_3", "One", {{"Lemonade", 2, 2.75}});
      auto sessions = container_->read(tableSessionProvider.notifier());
      quorvel::testing::runTask(sessions->attachOrder(voided, visit));
      settle();
      // Voids the stored order, read back by its id, rather than the local copy made before it was
      // attached to the visit.
      for (const OrderModel& order : quorvel::testing::runTask(files_.repo->ordersForSession(visit.id)))
        if (order.id == "order_3") quorvel::testing::runTask(flow->voidOrder(order, "wrong table"));
      settle();
      break;
    }
    case Shot::reserved:
      quorvel::testing::runTask(container_->read(tableSessionProvider.notifier())->setTableReserved("t1", true));
      settle();
      break;
    // The loading shot gets its state from the constructor's override, and the payment shot
    // carries its own figures in its model, so neither needs a visit.
    default: break;
  }
  // The member is suspended only after the visit has been seeded under the usual member;
  // invalidating the provider makes it read the new value.
  if (c.shot == Shot::memberNotActive) {
    member_ = quorvel::testing::knownMember(false, "suspended", 0);
    container_->invalidate(tableMemberProvider);
    settle();
  }

  // The live status is no dialog, so it is placed straight in the window's body, once centred and
  // once not.
  const char* body = c.shot == Shot::liveStatus
                         ? R"(Row { x: 20; y: 20; spacing: 40
                                TableLiveStatus { tableId: "t1"; centred: true }
                                TableLiveStatus { tableId: "t1" } })"
                         : "";
  QQmlEngine engine;
  std::unique_ptr<QObject> root = quorvel::testing::createTableServiceWindow(engine, c.width, body, QStringLiteral("%1.qml").arg(c.name), container_.get());
  ASSERT_TRUE(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QTest::qWait(50);

  QPointer<QQuickItem> context(window->contentItem());
  // The task and the model are declared outside the switch because the dialog uses them long after
  // their case ends. The model also outlives the explicit root.reset() below, so the QML never
  // holds a deleted model.
  std::optional<QCoro::Task<void>> open;
  std::unique_ptr<QObject> model;
  switch (c.shot) {
    case Shot::occupied:
    case Shot::reserved:
    case Shot::loading:
    case Shot::memberNotActive:
      open.emplace(keepOpen(showAppDialog(context, {QStringLiteral("Quorvel.TableService"), QStringLiteral("TableDetailsDialog")},
                                          {{QStringLiteral("tableId"), QStringLiteral("t1")}})));
      break;
    case Shot::payment: {
      auto* payment = new SessionPaymentModel(container_.get(), PaymentAsk{"One", 2, 16.75, 12});
      payment->setDiscountText(QStringLiteral("12.5"));
      payment->setBagCount(2);
      payment->setMethod(SessionPaymentModel::Cash);
      payment->setCashText(QStringLiteral("20"));
      model.reset(payment);
      open.emplace(keepOpen(showAppDialog(context, {QStringLiteral("Quorvel.TableService"), QStringLiteral("SessionPaymentDialog")},
                                          {{QStringLiteral("model"), QVariant::fromValue<QObject*>(payment)}})));
      break;
    }
    case Shot::closeChoice: {
      // Relies on the visit seeded above: without an active visit there would be no id to read.
      const auto orders = quorvel::testing::runTask(
          files_.repo->ordersForSession(container_->read(activeSessionForTableProvider("t1")).value()->id));
      // Only submitted orders go in: order_1 and order_2 stay, the voided order_3 is left out.
      std::vector<OrderModel> unpaid;
      for (const OrderModel& order : orders)
        if (order.status == OrderStatus::submitted) unpaid.push_back(order);
      auto* choice = new SessionCloseChoiceModel(CloseChoiceAsk{
          unpaid, QString("\u00A3"), [](QString, AppNotifier) -> QCoro::Task<bool> { co_return false; }, true});
      model.reset(choice);
      open.emplace(keepOpen(showAppDialog(context, {QStringLiteral("Quorvel.TableService"), QStringLiteral("SessionCloseChoiceDialog")},
                                          {{QStringLiteral("model"), QVariant::fromValue<QObject*>(choice)}})));
      break;
    }
    case Shot::liveStatus: break;
  }
  // Provider work and the window's own event loop can each give the other more to do, so they take
  // turns, for at least 400 ms in all.
  for (int i = 0; i < 8; ++i) {
    settle();
    QTest::qWait(50);
  }
  if (c.shot != Shot::liveStatus) EXPECT_NE(openDialogOf(context), nullptr) << "the dialog closed by itself";
  const QStringList shown = quorvel::testing::shownTexts(window);
  // Each word must equal a whole shown text, so "Make Available" is not satisfied by "Make
  // Available...". A miss does not stop the test, and the picture is still saved.
  for (const QString& word : c.words)
    EXPECT_TRUE(shown.contains(word)) << word.toStdString() << " is not shown; shown: "
                                      << shown.join(" | ").toStdString();
  quorvel::testing::saveRenderShot(window, QStringLiteral("tables_%1_%2.png").arg(c.name).arg(c.width));
  // Closed as staff would close it, before its window goes.
  if (QObject* dialog = openDialogOf(context))
    QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
  for (int i = 0; i < 3; ++i) QTest::qWait(20);
  root.reset();
  QCoreApplication::processEvents();
}

// The shown item whose text is `text`, popups included; null when none is shown.
QQuickItem* shownItemWithText(QQuickItem* item, const QString& text) {
  // A hidden item rules out its whole subtree. The search is depth first and tests an item before
  // its children, so a button carrying the text is returned rather than the label inside it. An
  // item without a text property reads as empty, so an empty `text` would match the first visible
  // one.
  if (!item->isVisible()) return nullptr;
  if (item->property("text").toString() == text) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = shownItemWithText(child, text)) return found;
  return nullptr;
}

// A tap and a key as the window takes them from the system (QTest's helpers take the application
// for a widgets one here).
void tapAt(QQuickWindow* window, QPointF point) {
  QMouseEvent press(QEvent::MouseButtonPress, point, window->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  // The last button argument is the state after the event: left is held after the press, nothing
  // after the release.
  QMouseEvent release(QEvent::MouseButtonRelease, point, window->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(window, &release);
}

void pressKey(QQuickWindow* window, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &release);
}

// Separate from TableServiceRender because that fixture calls GetParam, which works only in
// parameterised tests.
class TableDetailsInWindow : public testing::TableServiceTest {};

// The details of a table in service, as staff meet them after a tap on the floor: its actions
// are offered, and Close or Escape takes the dialog away, leaving the till free.
TEST_F(TableDetailsInWindow, OffersItsActionsAndClosesByCloseAndByEscape) {
  visitWith("order_1", 4.5);
  QQmlEngine engine;
  std::unique_ptr<QObject> root = quorvel::testing::createTableServiceWindow(engine, 1280, "", QStringLiteral("details.qml"), container_.get());
  ASSERT_TRUE(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  window->show();
  // Key events go on to the item with active focus, so the window asks to be active before Escape
  // is sent.
  window->requestActivate();
  QTest::qWait(50);
  QPointer<QQuickItem> context(window->contentItem());
  // Starts one level above the content item where there is one, so that items beside it are
  // searched too.
  QQuickItem* top = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();

  // Both rounds share one window, so the second also shows that the first close left it able to
  // open a dialog again.
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "Close");
    std::optional<QCoro::Task<void>> open;
    open.emplace(keepOpen(showAppDialog(context, {QStringLiteral("Quorvel.TableService"), QStringLiteral("TableDetailsDialog")},
                                        {{QStringLiteral("tableId"), QStringLiteral("t1")}})));
    for (int i = 0; i < 8; ++i) {
      settle();
      QTest::qWait(50);
    }
    ASSERT_NE(openDialogOf(context), nullptr);
    const QStringList shown = quorvel::testing::shownTexts(window);
    for (const QString& word : {"Close", "Make Available...", "Take Payment", "Order"})
      EXPECT_TRUE(shown.contains(word)) << word.toStdString() << " is not offered; shown: " << shown.join(" | ").toStdString();
    if (byEscape) {
      pressKey(window, Qt::Key_Escape);
    } else {
      QQuickItem* close = shownItemWithText(top, QStringLiteral("Close"));
      ASSERT_NE(close, nullptr);
      // The item's centre is turned into window coordinates: an unscaled 80 by 40 button at (100,
      // 200) is tapped at (140, 220).
      tapAt(window, close->mapToScene(QPointF(close->width() / 2, close->height() / 2)));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return openDialogOf(context) == nullptr; }, 2000)) << "the dialog stays open";
    // The dialog leaving the screen and its caller resuming are separate events, so each gets its
    // own wait of up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return open->isReady(); }, 2000)) << "its caller is never answered";
  }
  root.reset();
  QCoreApplication::processEvents();
}

std::vector<RenderCase> allCases() {
  struct Screen {
    const char* name;
    Shot shot;
    QStringList words;
  };
  const Screen screens[] = {
      {"DetailsOccupied", Shot::occupied, {"Orders", "Close", "Make Available...", "Take Payment", "Order", "Void"}},
      {"DetailsReserved", Shot::reserved, {"Orders", "No orders yet.", "Close", "Make Available", "Order"}},
      {"DetailsLoading", Shot::loading, {"Close"}},
      {"DetailsMemberNotActive", Shot::memberNotActive, {"Your account is not active in this restaurant."}},
      {"Payment", Shot::payment, {"Payment \u00B7 One", "Discount", "Custom %", "Complete Payment"}},
      {"CloseChoice", Shot::closeChoice, {"Unpaid orders on this table", "Void Orders...", "Take Payment"}},
      {"LiveStatus", Shot::liveStatus, {"Occupied"}}};
  std::vector<RenderCase> cases;
  // Seven screens at two widths give 14 cases, each screen's wide one first.
  for (const auto& [name, shot, words] : screens)
    for (int width : {1280, 400}) cases.push_back({name, shot, width, words});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TableServiceRender, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                           // Googletest needs unique suffixes of letters, digits and underscores,
                           // so a new screen's name must keep to those. The first case ends in
                           // DetailsOccupied_1280.
                           return std::string(info.param.name) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace quorvel
