#include "features/tables/table_service_fixture.h"

#include "core/format/money.h"
#include "core/sales_domain/cash_balance.h"

namespace quorvel {
namespace {

using testing::dineInOrder;
using testing::paidOrFailed;
using TableServiceTest = testing::TableServiceTest;

TEST_F(TableServiceTest, PaysClosesAndPrints) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  EXPECT_EQ(payNow(visit, 500), "paid");
  EXPECT_EQ(outcome_->bill.id, "bill_" + visit.id);
  EXPECT_EQ(outcome_->bill.settlementStatus, SessionBillSettlementStatus::paid);
  EXPECT_EQ(outcome_->bill.tableLocation, "Dining");
  EXPECT_FALSE(outcome_->printFailed);
  EXPECT_FALSE(visitOpen(visit.id));
  ASSERT_EQ(printer_->printed.size(), 1u);
  EXPECT_EQ(printer_->printed[0].id, outcome_->bill.id);
  // Card, and cash left empty, go through without a cash check.
  EXPECT_EQ(payNow(visitWith("order_2", 3.0), std::nullopt), "paid");
  EXPECT_EQ(rows(" WHERE settlement_status = 'paid'"), 2);
}

TEST_F(TableServiceTest, CashIsComparedAndStampedInWholePence) {
  struct Case {
    double due;
    std::int64_t received;
    std::string outcome;
    std::int64_t changePence;
  };
  const Case cases[] = {
      {9.99, 1005, "paid", 6},
      {9.99, 999, "paid", 0},
      {0.29, 30, "paid", 1},
      {9.99, 998, "Short by \u00A30.01", 0},  // last: it leaves the visit open
  };
  int order = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    const TableSessionModel visit = visitWith("order_" + std::to_string(++order), c.due);
    ASSERT_EQ(payNow(visit, c.received), c.outcome);
    if (c.outcome != "paid") {
      EXPECT_TRUE(visitOpen(visit.id));
      continue;
    }
    ASSERT_TRUE(outcome_->bill.cashReceived.has_value());
    EXPECT_EQ(Money::pence(*outcome_->bill.cashReceived), c.received);
    EXPECT_EQ(cashBalanceOf(Money::pence(*outcome_->bill.cashReceived), Money::pence(outcome_->bill.total)),
              CashBalance(CashChange{c.changePence}));
  }
}

TEST_F(TableServiceTest, ASecondCallForTheVisitJoinsTheRunningPayment) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  printer_->held.emplace();
  auto first = std::make_shared<PayTableOutcome>();
  auto second = std::make_shared<PayTableOutcome>();
  auto a = paidOrFailed(pay(visit, 500), first);
  auto b = paidOrFailed(pay(visit, 900, PaymentMethod::card), second);
  settle();
  printer_->held->complete(true);
  EXPECT_EQ(quorvel::testing::runTask(std::move(a)), "paid");
  EXPECT_EQ(quorvel::testing::runTask(std::move(b)), "paid");
  EXPECT_EQ(first->bill.id, second->bill.id);
  EXPECT_EQ(second->bill.paymentMethod, PaymentMethod::cash);
  EXPECT_EQ(printer_->printed.size(), 1u);
  EXPECT_EQ(rows(""), 1);
  // Once it has ended, a new call starts a new payment: this visit is closed now.
  EXPECT_EQ(payNow(visit, 500), "This table is already closed.");
}

TEST_F(TableServiceTest, EachFailingStepLeavesWhatItShould) {
  // A visit the sales file no longer holds open: nothing is written.
  const TableSessionModel gone = container_->read(tableSessionProvider.notifier())->sessionForOrder("t1");
  EXPECT_EQ(payNow(gone, 500), "This table is already closed.");
  EXPECT_EQ(rows(""), 0);

  // An order sent after the dialog opened makes the bill more than the cash: refused with the
  // shortfall, the bill written but unpaid and the visit open.
  const TableSessionModel visit = visitWith("order_2", 4.5);
  visitWith("order_3", 2.0);
  EXPECT_EQ(payNow(visit, 500), "Short by \u00A31.50");
  EXPECT_EQ(rows(" WHERE settlement_status = 'unpaid'"), 1);
  EXPECT_TRUE(visitOpen(visit.id));
  EXPECT_TRUE(printer_->printed.empty());

  // Paying again reuses the bill; a print failure leaves the payment standing and is reported.
  printer_->fails = true;
  EXPECT_EQ(payNow(visit, 650), "paid");
  EXPECT_TRUE(outcome_->printFailed);
  EXPECT_EQ(rows(" WHERE settlement_status = 'paid'"), 1);
  EXPECT_EQ(rows(""), 1);
  EXPECT_FALSE(visitOpen(visit.id));
  EXPECT_EQ(reports_.contexts(), (std::vector<QString>{QStringLiteral("settlement receipt print")}));

  // A table the plan no longer has.
  write("businesses/" + owner_ + "/tables/t2",
        TableModel{"t2", "Two", 2, TableShape::round, TablePlacement{"r1", 10, 10, 0}}.toMap());
  settle();
  auto sessions = container_->read(tableSessionProvider.notifier());
  const TableSessionModel other = quorvel::testing::runTask(
      sessions->attachOrder(dineInOrder("order_4", "Two", {{"Tea", 1, 2.0}}), sessions->sessionForOrder("t2")));
  backend_->documents()->adminCommit({cloud::WriteOperation{
      cloud::WriteOperation::Kind::remove, cloud::ResourcePath::parse("businesses/" + owner_ + "/tables/t2"), {}}});
  settle();
  EXPECT_EQ(quorvel::testing::runTask(paidOrFailed(
                (*container_->read(payTableProvider))(0, 500, PaymentMethod::cash, other.id, "t2", 0), outcome_)),
            "This table no longer exists.");
  EXPECT_TRUE(visitOpen(other.id));
}

}  // namespace
}  // namespace quorvel
