// The takeout counter: its columns, cards and actions without a window, then rendered offscreen
// wide and narrow (any QML warning fails) with screenshots.
#include "features/takeout/presentation/takeout_screen_model.h"

#include "core/data/business/business_settings_provider.h"
#include "features/auth/providers/member_providers.h"
#include "features/orders/providers/order_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/takeout/providers/takeout_queue_provider.h"
#include "core/providers/known.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"
#include "shared/widgets/recording_sink.h"
#include "support/member_fixtures.h"
#include "support/sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/window_items.h"
#include "support/bill_breakdown_rows.h"
#include "support/list_edits.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace quorvel {
namespace {

// A time on one fixed day, in local time. It is the same day that ticket() uses as its shift id.
Instant at(int hour, int minute) { return Instant::fromQDateTime(QDateTime(QDate(2025, 3, 8), QTime(hour, minute))); }

// A paid pickup with every item at 5.00 and 20% tax, so the totals expected below can be worked
// out by hand. Tests change the fields they care about afterwards.
OrderModel ticket(const std::string& id, Fulfilment stage, std::optional<std::string> customer,
                  std::vector<std::pair<std::string, std::int64_t>> lines, Instant placed) {
  OrderModel order;
  order.id = id;
  order.tableId = "takeout";
  order.takeoutType = TakeoutType::pickup;
  order.status = OrderStatus::paid;
  order.fulfilment = stage;
  order.createdAt = placed;
  order.submittedAt = placed;
  order.customerName = std::move(customer);
  order.taxRate = 0.2;
  order.shiftId = "2025-03-08";
  for (const auto& [name, quantity] : lines) {
    OrderItemModel item;
    // The ticket's id followed by the item's name, such as "t1Burger", which keeps item ids apart
    // between tickets as long as one ticket doesn't repeat a name.
    item.id = id + name;
    item.name = name;
    item.quantity = quantity;
    item.basePrice = 5;
    order.items.push_back(item);
  }
  return order;
}

// Two placed tickets, one ready and one collected, so each column has a card and the placed one
// shows a pickup beside a delivery.
TakeoutQueue sampleQueue() {
  TakeoutQueue queue;
  // No customer name, so the card has to find another title for the ticket.
  auto burger = ticket("t1", Fulfilment::placed, std::nullopt, {{"Burger", 1}}, at(18, 5));
  // The option adds 1.50, which makes the burger 6.50 before tax.
  burger.items.edit()[0].selectedOptions = {{"g", "Size", "o", "Large", 1.5}};
  burger.items.edit()[0].note = "no onions";
  queue.placed.push_back(burger);
  auto delivery = ticket("t2", Fulfilment::placed, "Ada Lovelace", {{"Chips", 2}, {"Cola", 1}}, at(18, 12));
  delivery.takeoutType = TakeoutType::delivery;
  // The spaces around the number are there to be trimmed on the card.
  delivery.customerPhone = " 07700 900123 ";
  delivery.deliveryAddress = "1 High Street, Flat 2, Leeds, LS1 1AA, United Kingdom";
  delivery.deliveryFee = 2.5;
  delivery.bagCount = 2;
  // This is the fee for both bags together, not for each. The total is 15.00 for the items, 3.00
  // tax on them, 2.50 delivery and 0.40 for bags: 20.90.
  delivery.bagFee = 0.4;
  delivery.note = "Ring twice";
  queue.placed.push_back(delivery);
  auto ready = ticket("t3", Fulfilment::ready, "Bo", {{"Salad", 1}}, at(17, 50));
  // Ready time and placed time differ, so a card that shows the wrong one is noticed.
  ready.readyAt = at(18, 20);
  queue.ready.push_back(ready);
  auto collected = ticket("t4", Fulfilment::collected, "Cy", {{"Wrap", 3}}, at(17, 0));
  collected.collectedAt = at(17, 30);
  queue.collected.push_back(collected);
  return queue;
}

BusinessSettings pounds() {
  BusinessSettings settings;
  settings.currencySymbol = "£";
  return settings;
}

// The queue itself is replaced, so these tests need no orders and no open day. How the queue is
// made from those has its own test further down. The caller disposes the container.
std::unique_ptr<ProviderContainer> counterContainer(AsyncValue<TakeoutQueue> queue, MemberValue member) {
  return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      takeoutQueueProvider.overrideWithValue(std::move(queue)),
      knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(pounds())),
      currentMemberProvider.overrideWithValue(std::move(member))});
}

// Gives a copy of the card as it is now, so a test must call it again after a change. Columns
// count from 0 as placed, ready and collected, and the indexes are not checked.
QVariantMap cardOf(const TakeoutScreenModel& model, int column, int index) {
  return model.columns()->rows()[std::size_t(column)].cards->rows()[std::size_t(index)].card;
}

TEST(TakeoutScreenModel, BuildsTheThreeColumnsWithTheirCards) {
  auto container = counterContainer(AsyncValue<TakeoutQueue>::data(sampleQueue()), testing::knownMember(false, "active"));
  TakeoutScreenModel model;
  model.useContainer(container.get());
  // The column checks below index into the rows, so the test stops here if the queue is not known.
  ASSERT_EQ(model.fact()->state(), AsyncFact::Known);
  EXPECT_TRUE(model.canWork());
  const std::vector<TakeoutColumn>& columns = model.columns()->rows();
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].title, "PLACED (2)");
  EXPECT_EQ(columns[1].title, "READY (1)");
  EXPECT_EQ(columns[2].title, "COLLECTED TODAY (1)");
  EXPECT_EQ(columns[2].emptyText, "Nothing collected yet today.");

  const QVariantMap first = cardOf(model, 0, 0);
  EXPECT_EQ(first["badge"].toString(), "Pickup");
  // Without a customer name the card is titled by the time the ticket was placed.
  EXPECT_EQ(first["name"].toString(), "Ticket 6:05 PM");
  EXPECT_EQ(first["summary"].toString(), "1 item \u00B7 placed 6:05 PM");
  EXPECT_EQ(first["total"].toString(), "£7.80");  // (5 + 1.50) + 20% tax
  const QVariantMap line = first["lines"].toList()[0].toMap();
  EXPECT_EQ(line["text"].toString(), "1x Burger");
  EXPECT_EQ(line["options"].toStringList(), QStringList{"+ Large  (+£1.50)"});
  EXPECT_EQ(line["note"].toString(), "Note: no onions");
  EXPECT_EQ(first["primaryLabel"].toString(), "Mark Ready");
  // Placed is the first stage, so there is nothing to move back to.
  EXPECT_EQ(first["secondaryLabel"].toString(), "");
  EXPECT_TRUE(first["canVoid"].toBool());

  const QVariantMap delivery = cardOf(model, 0, 1);
  EXPECT_EQ(delivery["badge"].toString(), "Delivery");
  // Counts quantities, not lines: 2 chips and 1 cola are 3 items.
  EXPECT_EQ(delivery["summary"].toString(), "3 items \u00B7 placed 6:12 PM");
  EXPECT_EQ(delivery["phone"].toString(), "07700 900123");
  EXPECT_EQ(delivery["note"].toString(), "Note: Ring twice");
  EXPECT_EQ(delivery["voidTitle"].toString(), "Void takeout ticket?");
  // 20.90 is 15.00 for the items, 3.00 tax, 2.50 delivery and 0.40 for bags. The message names the
  // items without their quantities.
  EXPECT_EQ(delivery["voidMessage"].toString(), "£20.90 \u00B7 Chips, Cola. This can't be undone.");
  EXPECT_EQ(delivery["voidConfirm"].toString(), "Void & Refund");
  EXPECT_EQ(delivery["voidHint"].toString(), "e.g. customer cancelled, entered twice");
  // The sample tickets are paid, so the dialog says how much to hand back.
  EXPECT_EQ(delivery["voidNotice"].toString(), "This ticket is paid. Refund £20.90 to the customer.");

  const QVariantMap ready = cardOf(model, 1, 0);
  EXPECT_EQ(ready["primaryLabel"].toString(), "Mark Collected");
  EXPECT_EQ(ready["secondaryLabel"].toString(), "Back to Placed");
  // A ready ticket shows when it became ready, not when it was placed.
  EXPECT_EQ(ready["summary"].toString(), "1 item \u00B7 ready 6:20 PM");
  const QVariantMap collected = cardOf(model, 2, 0);
  // A collected ticket is finished: it offers neither Void nor a move, although this member may
  // work.
  EXPECT_FALSE(collected["canVoid"].toBool());
  EXPECT_EQ(collected["primaryLabel"].toString(), "");

  // Tapping a card shows its bill, repainting that card only; tapping again hides it.
  EXPECT_FALSE(first["expanded"].toBool());
  // Both watchers must be in place before the toggle, since they record the edits made from then
  // on.
  testing::ListEdits columnEdits(model.columns());
  testing::ListEdits placedEdits(model.columns()->rows()[0].cards);
  model.toggleExpanded("t1");
  EXPECT_TRUE(cardOf(model, 0, 0)["expanded"].toBool());
  // The outer list must stay untouched. A change there would make the view rebuild or repaint a
  // whole column for one tapped card.
  EXPECT_FALSE(columnEdits.reshaped());
  EXPECT_TRUE(columnEdits.changedRows().empty());
  EXPECT_FALSE(placedEdits.reshaped());
  // One changed row and no inserts or removals means the other placed card was left alone.
  EXPECT_EQ(placedEdits.changedRows(), (std::set<int>{0}));
  const auto* bill = qobject_cast<const QAbstractItemModel*>(cardOf(model, 0, 0)["breakdown"].value<QObject*>());
  ASSERT_NE(bill, nullptr);
  // In pence: 500 for the burger and 150 for the option make 650, 20% of that is 130, and together
  // they are 780.
  EXPECT_EQ(testing::breakdownTexts(*bill), (std::vector<std::string>{"Subtotal 650", "Tax (20%) 130", "Total 780 (total)"}));
  model.toggleExpanded("t1");
  EXPECT_FALSE(cardOf(model, 0, 0)["expanded"].toBool());
  container->dispose();
}

TEST(TakeoutScreenModel, AMemberWhoCannotWorkSeesTheColumnsButNoButtons) {
  struct Case {
    const char* what;
    MemberValue member;
    bool canWork;
  };
  // An owner may work whatever their status is, others need to be active. A member who is still
  // loading or missing counts as not allowed.
  const Case cases[] = {
      {"owner", testing::knownMember(true, "inactive"), true},
      {"active", testing::knownMember(false, "active"), true},
      {"inactive", testing::knownMember(false, "inactive"), false},
      {"unverified", testing::knownMember(false, "unverified"), false},
      {"nobody", MemberValue::data(std::nullopt), false},
      {"loading", MemberValue::loading(), false},
  };
  for (const Case& c : cases) {
    auto container = counterContainer(AsyncValue<TakeoutQueue>::data(sampleQueue()), c.member);
    TakeoutScreenModel model;
    int moves = 0;
    // Counts the moves instead of carrying them out, so the test can see whether a move got past
    // the model's own check.
    model.setTicketActions(
        [&moves](OrderModel, Fulfilment) -> QCoro::Task<void> {
          ++moves;
          co_return;
        },
        [](OrderModel, std::string) -> QCoro::Task<VoidPrintOutcome> { co_return VoidPrintOutcome::nothingToRecall; });
    model.useContainer(container.get());
    EXPECT_EQ(model.canWork(), c.canWork) << c.what;
    // What a member may do changes the buttons, not the tickets they can see.
    EXPECT_EQ(model.columns()->rows().size(), 3u) << c.what;
    EXPECT_EQ(cardOf(model, 0, 0)["canVoid"].toBool(), c.canWork) << c.what;
    EXPECT_EQ(cardOf(model, 1, 0)["primaryLabel"].toString().isEmpty(), !c.canWork) << c.what;
    // Asks the model directly, as if a button had been there: a hidden button alone would not stop
    // a move, so the model has to refuse it too.
    model.move("t1", int(Fulfilment::ready));
    QTest::qWait(10);
    EXPECT_EQ(moves, c.canWork ? 1 : 0) << c.what;
    container->dispose();
  }
}

TEST(TakeoutScreenModel, MovesOnlyAlongTheLegalTableAndReportsTheOutcome) {
  auto container = counterContainer(AsyncValue<TakeoutQueue>::data(sampleQueue()), testing::knownMember(false, "active"));
  testing::InstalledRecordingSink reports;
  ToastOverlay toasts;
  std::vector<std::pair<std::string, Fulfilment>> moves;
  std::vector<std::string> voids;
  std::optional<VoidPrintOutcome> outcome = VoidPrintOutcome::mayHavePrinted;
  TakeoutScreenModel model;
  // Both actions note what they were asked before they finish or fail, so the lists hold attempts,
  // including the one that throws.
  model.setTicketActions(
      [&moves](OrderModel order, Fulfilment to) -> QCoro::Task<void> {
        moves.emplace_back(order.id, to);
        // Fails the move of t3 with a message meant for the user, after it has been noted, so one
        // move succeeds and one fails in the same test.
        if (order.id == "t3") throw FriendlyMessageException("This ticket is already collected. Try again.");
        co_return;
      },
      [&voids, &outcome](OrderModel order, std::string reason) -> QCoro::Task<VoidPrintOutcome> {
        voids.push_back(order.id + ":" + reason);
        if (!outcome) throw std::runtime_error("disk full");
        co_return *outcome;
      });
  model.useContainer(container.get());
  // The toasts go to the overlay the screen's window would give; here the model has no view.
  QQuickItem view;
  model.setView(&view);
  model.move("t1", int(Fulfilment::collected));  // placed straight to collected: not a move
  model.move("t4", int(Fulfilment::ready));      // out of collected: not a move
  model.move("t1", int(Fulfilment::placed));     // the same stage: not a move
  // An id that is in no column is ignored rather than treated as an error.
  model.move("gone", int(Fulfilment::ready));
  EXPECT_TRUE(moves.empty());
  model.move("t1", int(Fulfilment::ready));
  // Ready back to placed is the one backward step tried here, and it is allowed.
  model.move("t3", int(Fulfilment::placed));
  QTest::qWait(20);
  // The exact list also shows that none of the four refused moves arrived late.
  EXPECT_EQ(moves, (std::vector<std::pair<std::string, Fulfilment>>{{"t1", Fulfilment::ready}, {"t3", Fulfilment::placed}}));
  // The reason reaches the action without the spaces around it.
  model.voidTicket("t2", "  entered twice ");
  QTest::qWait(20);
  EXPECT_EQ(voids, std::vector<std::string>{"t2:entered twice"});
  // t4 is already collected. The model must refuse the void before the action runs, so the list
  // keeps its single entry.
  model.voidTicket("t4", "collected ones can't be voided here");
  QTest::qWait(20);
  EXPECT_EQ(voids.size(), 1u);
  container->dispose();
}

TEST(TakeoutQueueProvider, FollowsTheOrdersAndTheOpenDay) {
  // ticket() gives both orders the shift id 2025-03-08, which the cases use as the open day.
  auto collected = ticket("t4", Fulfilment::collected, "Cy", {{"Wrap", 1}}, at(17, 0));
  const std::vector<OrderModel> orders{ticket("t1", Fulfilment::placed, std::nullopt, {{"Chips", 1}}, at(18, 0)),
                                       collected};
  struct Case {
    const char* what;
    ConfirmedOrders orders;
    std::optional<std::string> day;
    FactState state;
    std::size_t placed, collected;
  };
  // Loading and failed orders pass through as the queue's own state. With no day open, placed
  // tickets still show because they need work, but the collected column is empty, as it holds the
  // open day's tickets.
  const Case cases[] = {
      {"loading", ConfirmedOrders::loading(), "2025-03-08", FactState::loading, 0, 0},
      {"failed", ConfirmedOrders::error(std::make_exception_ptr(std::runtime_error("disk"))), "2025-03-08",
       FactState::failed, 0, 0},
      {"open day", ConfirmedOrders::data(orders), "2025-03-08", FactState::known, 1, 1},
      {"no day open", ConfirmedOrders::data(orders), std::nullopt, FactState::known, 1, 0},
  };
  for (const Case& c : cases) {
    // Replaces just the two inputs, so the real queue provider does the sorting.
    ProviderContainer container({confirmedOrdersProvider.overrideWithValue(c.orders),
                                 openDayIdProvider.overrideWithValue(c.day)});
    const AsyncValue<TakeoutQueue> queue = container.read(takeoutQueueProvider);
    EXPECT_EQ(factState(queue), c.state) << c.what;
    // There is a queue to read only once the state is known, so the counts in the loading and
    // failed cases are not used.
    if (c.state == FactState::known) {
      EXPECT_EQ(queue.value().placed.size(), c.placed) << c.what;
      EXPECT_EQ(queue.value().collected.size(), c.collected) << c.what;
    }
    container.dispose();
  }
}

// ---- Offscreen ----

class CounterWindow {
 public:
  // Builds the counter in a window of the given width. The container is installed between
  // beginCreate and completeCreate, so the screen can find it when it completes.
  CounterWindow(ProviderContainer& container, int width) {
    engine_.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine_);
    component.setData(testing::sampleWindowQml(width, 720, "TakeoutScreen { objectName: 'counter'; anchors.fill: parent }", {QStringLiteral("Quorvel.Takeout")}).toUtf8(),
                      QUrl(QStringLiteral("file:///counter.qml")));
    root_.reset(component.beginCreate(engine_.rootContext()));
    EXPECT_TRUE(root_) << component.errorString().toStdString();
    provider_scope::install(*window(), [&container] { return &container; });
    component.completeCreate();
    // Gives the window time to load and lay itself out, because the tests measure item positions.
    QTest::qWait(250);
  }
  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(root_.get()); }
  TakeoutScreenModel* model() const { return root_->findChild<TakeoutScreenModel*>(); }
  ToastOverlay* toasts() const { return root_->findChild<ToastOverlay*>(); }
  // The name carries the window's actual width, so the runs at different widths keep separate
  // pictures.
  void save(const QString& name) const {
    QTest::qWait(150);
    quorvel::testing::saveRenderShot(window(), QStringLiteral("takeout_%1_%2.png").arg(name).arg(window()->width()));
  }

 private:
  // Declared before the root so that it is destroyed after it, as the QML objects need their
  // engine to the end.
  QQmlEngine engine_;
  std::unique_ptr<QObject> root_;
};

class CounterRender : public ::testing::TestWithParam<int> {};

TEST_P(CounterRender, ShowsTicketsInEveryColumn) {
  auto container = counterContainer(AsyncValue<TakeoutQueue>::data(sampleQueue()), testing::knownMember(false, "active"));
  {
    // The window sits in a scope of its own so that it is closed before the container is disposed.
    CounterWindow shown(*container, GetParam());
    ASSERT_NE(shown.model(), nullptr);
    // Opens the delivery's bill, the longest one in the sample, so the layout is measured with a
    // tall card among the others.
    shown.model()->toggleExpanded("t2");
    shown.save("counter");
    // Void starts the line of a ticket's moves, never a line of its own above them.
    int cardsWithActions = 0;
    for (QQuickItem* voidBar : testing::itemsNamed(shown.window(), QStringLiteral("ticketVoid"))) {
      // A hidden bar belongs to a card or layout that isn't showing it, and its position says
      // nothing.
      if (!voidBar->isVisible()) continue;
      QQuickItem* moves = nullptr;
      for (QQuickItem* sibling : voidBar->parentItem()->childItems())
        if (sibling->objectName() == QStringLiteral("ticketActions")) moves = sibling;
      // Every visible Void needs a row of moves in the same parent to be measured against.
      ASSERT_NE(moves, nullptr);
      const double voidTop = voidBar->mapToScene(QPointF()).y();
      const double movesTop = moves->mapToScene(QPointF()).y();
      // Scene coordinates make the two items comparable. Void must start no lower than the moves
      // and reach at least 34 below their top, so the two share the first line even when the moves
      // wrap onto more.
      EXPECT_LE(voidTop, movesTop);
      EXPECT_GE(voidTop + voidBar->height(), movesTop + 34) << "the first line of moves beside Void";
      // Beside it, not over it: a bar as wide as its icon measured none at first, and "Back to
      // Placed" was drawn over Void.
      EXPECT_GE(voidBar->width(), 42);
      // The moves begin at or after Void's right edge, so the two never overlap sideways.
      EXPECT_GE(moves->mapToScene(QPointF()).x(), voidBar->mapToScene(QPointF(voidBar->width(), 0)).x());
      ++cardsWithActions;
    }
    // Without this the loop would pass when it found no visible Void at all.
    EXPECT_GT(cardsWithActions, 0);
    // "New Takeout Order" stays inside the window, however narrow.
    // The wide and the stacked layouts each have a heading; only the one in use shows.
    QList<QQuickItem*> bars = testing::itemsNamed(shown.window(), QStringLiteral("newTakeoutOrder"));
    // Leaves the heading of the layout in use, and the next check makes sure there is exactly one.
    bars.removeIf([](QQuickItem* each) { return !each->isVisible(); });
    ASSERT_EQ(bars.size(), 1);
    const QRectF windowRect(0, 0, shown.window()->width(), shown.window()->height());
    int newOrderButtons = 0;
    // Walks down the visible items and stops at hidden ones, whose children can't be seen either.
    // It is a std::function because it has to call itself.
    std::function<void(QQuickItem*)> inside = [&](QQuickItem* item) {
      if (!item->isVisible()) return;
      // An item with an appAction property is taken to be a button. Its whole rectangle must lie
      // within the window.
      if (item->property("appAction").isValid()) {
        ++newOrderButtons;
        EXPECT_TRUE(windowRect.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))))
            << "New Takeout Order runs off the window at " << shown.window()->width();
      }
      for (QQuickItem* child : item->childItems()) inside(child);
    };
    inside(bars.front());
    // Shows that the walk did find the button: had it found none, the check inside would never
    // have run.
    EXPECT_EQ(newOrderButtons, 1);
  }
  container->dispose();
  // A second window with no tickets and a member who may not work, for the picture of the empty
  // counter.
  auto quiet = counterContainer(AsyncValue<TakeoutQueue>::data({}), testing::knownMember(false, "inactive"));
  {
    CounterWindow shown(*quiet, GetParam());
    shown.save("counter_empty_not_working");
  }
  quiet->dispose();
}

TEST_P(CounterRender, TellsTheOutcomeOfAVoidAndAFailedMove) {
  auto container = counterContainer(AsyncValue<TakeoutQueue>::data(sampleQueue()), testing::knownMember(false, "active"));
  testing::InstalledRecordingSink reports;
  CounterWindow shown(*container, GetParam());
  TakeoutScreenModel* model = shown.model();
  ASSERT_NE(model, nullptr);
  // Replaces the actions on the model the screen made for itself, so no real order is needed for
  // the outcomes.
  model->setTicketActions(
      [](OrderModel, Fulfilment) -> QCoro::Task<void> {
        throw FriendlyMessageException("This ticket is already ready. Try again.");
        // Never reached, but it makes the lambda a coroutine, so the exception travels in the task
        // and is met where the task is awaited instead of being thrown at the call.
        co_return;
      },
      [](OrderModel, std::string) -> QCoro::Task<VoidPrintOutcome> { co_return VoidPrintOutcome::mayHavePrinted; });
  model->voidTicket("t1", "customer cancelled");
  // The void runs as a task, so its toast is waited for. That the ticket may have printed is news
  // for the staff and not a failure, hence the Info kind.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.toasts()->hasToast(); }, 2000));
  EXPECT_EQ(shown.toasts()->text(), "Order voided. Its kitchen ticket already printed. Tell the kitchen.");
  EXPECT_EQ(shown.toasts()->kind(), NotifyKind::Info);
  shown.save("void_outcome");
  model->move("t1", int(Fulfilment::ready));
  // Waits for the kind to change, not for a toast to appear, since the toast from the void may
  // still be showing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.toasts()->kind() == NotifyKind::Error; }, 2000));
  EXPECT_EQ(shown.toasts()->text(), "This ticket is already ready. Try again.");
  container->dispose();
}

// The till's widths; 936 and 774: what the shell leaves the screen on a 1024-wide terminal beside
// its folded and its open sidebar; 350: in a 600-wide window.
INSTANTIATE_TEST_SUITE_P(Widths, CounterRender, ::testing::Values(1280, 1366, 1024, 936, 774, 420, 350));

}  // namespace
}  // namespace quorvel
