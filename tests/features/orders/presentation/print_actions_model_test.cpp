#include "features/orders/presentation/print_actions_model.h"

#include "../providers/order_flow_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::dish;
using testing::outcomeOf;

class PrintActionsCancelAllTest : public testing::OrderFlowFixture {
 protected:
  // A table order sent and then asked to print, so its ticket waits.
  OrderModel waitingTicket(const std::string& tableId) {
    auto orders = flow();
    orders->selectTable(tableId);
    orders->addMenuItem(dish("d1", "Cola", 2.0), "Drinks");
    auto sent = std::make_shared<std::optional<OrderModel>>();
    const auto sendInto = [](std::shared_ptr<OrderFlowNotifier> orders,
                             std::shared_ptr<std::optional<OrderModel>> sent) -> QCoro::Task<void> {
      *sent = co_await orders->confirmCurrentOrder({});
    };
    EXPECT_TRUE(outcomeOf(sendInto(orders, sent)).ok());
    EXPECT_TRUE(outcomeOf(orders->requestPrint(sent->value())).ok());
    return sent->value();
  }
};

// The whole road of the queue's "Cancel All Pending" after its question: the order flow is held
// only by the running task, and every waiting ticket ends cancelled, the day's orders untouched.
TEST_F(PrintActionsCancelAllTest, CancelAllPendingCancelsEveryWaitingTicketOnce) {
  start();
  waitingTicket("t1");
  waitingTicket("t2");
  ASSERT_EQ(storedOrders().size(), 2u);
  for (const OrderModel& order : storedOrders()) ASSERT_EQ(order.printStatus, OrderPrintStatus::pending);

  auto actions = std::make_unique<PrintActionsModel>();
  actions->useContainer(container_.get());
  QSignalSpy done(actions.get(), &PrintActionsModel::done);
  actions->confirm(QStringLiteral("cancelAll"));
  settle();
  EXPECT_EQ(done.count(), 1);
  for (const OrderModel& order : storedOrders()) {
    EXPECT_EQ(order.printStatus, OrderPrintStatus::cancelled) << order.id;
    EXPECT_EQ(order.status, OrderStatus::submitted) << "the order itself stays";
  }

  // Run again with nothing waiting, and with the buttons gone before it ends: nothing else moves.
  actions->confirm(QStringLiteral("cancelAll"));
  actions.reset();
  settle();
  for (const OrderModel& order : storedOrders()) EXPECT_EQ(order.printStatus, OrderPrintStatus::cancelled);
}

}  // namespace
}  // namespace quorvel
