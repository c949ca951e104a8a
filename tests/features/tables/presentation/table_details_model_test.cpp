#include "features/table_service/presentation/table_details_model.h"
#include "features/table_service/presentation/table_live_status_model.h"
#include "features/table_service/presentation/void_all.h"
#include "features/tables/table_service_fixture.h"

#include "features/orders/providers/order_providers.h"
#include "shared/widgets/payment_controls.h"

#include <QSignalSpy>

namespace quorvel {
namespace {

using testing::dineInOrder;
using testing::runTask;

// The labels of the actions the details offer, in order.
QStringList actionLabels(const TableDetailsModel& details) {
  QStringList labels;
  for (QObject* action : details.actionObjects()) labels << qobject_cast<AppAction*>(action)->label();
  return labels;
}

// Presses the offered action of `kind` as its button does: the risky-looking one runs the check
// the kit's risky flow starts with (its work, then false so nothing is asked), the others press.
void tap(TableDetailsModel& details, TableActionKind kind) {
  AppAction* action = details.action(kind);
  ASSERT_NE(action, nullptr) << "not offered: " << int(kind);
  if (action->precheck())
    EXPECT_FALSE(runTask(action->precheck()()));
  else
    action->press();
}

// What the details asked and how the test answers.
struct Asked {
  std::vector<PaymentAsk> payments;
  std::optional<SessionPaymentResult> payWith;
  std::function<void()> whilePaying;  // runs while the payment dialog is "open"
  std::vector<CloseChoiceAsk> choices;
  CloseChoice choose = CloseChoice::none;
  std::vector<RiskQuestion> confirms;
  bool confirm = true;
  std::vector<std::pair<NotifyKind::Value, QString>> toasts;
  std::vector<ChangeToGive> changes;
  std::vector<QString> toastTexts() const {
    std::vector<QString> texts;
    for (const auto& toast : toasts) texts.push_back(toast.second);
    return texts;
  }
};

QCoro::Task<std::optional<SessionPaymentResult>> answerPayment(std::shared_ptr<Asked> asked, PaymentAsk ask) {
  asked->payments.push_back(ask);
  if (asked->whilePaying) asked->whilePaying();
  co_return asked->payWith;
}

QCoro::Task<CloseChoice> answerChoice(std::shared_ptr<Asked> asked, CloseChoiceAsk ask) {
  asked->choices.push_back(ask);
  co_return asked->choose;
}

QCoro::Task<bool> answerConfirm(std::shared_ptr<Asked> asked, RiskQuestion question) {
  asked->confirms.push_back(question);
  co_return asked->confirm;
}

TableDetailsAsks asksOf(std::shared_ptr<Asked> asked) {
  TableDetailsAsks asks;
  asks.payment = [asked](QPointer<QQuickItem>, PaymentAsk ask) { return answerPayment(asked, ask); };
  asks.closeChoice = [asked](QPointer<QQuickItem>, CloseChoiceAsk ask) { return answerChoice(asked, ask); };
  asks.confirm = [asked](QPointer<QQuickItem>, RiskQuestion question) { return answerConfirm(asked, question); };
  asks.toast = [asked](NotifyKind::Value kind, QString text) { asked->toasts.emplace_back(kind, text); };
  asks.changeToGive = [asked](QString symbol, QString label, std::optional<std::int64_t> cash, std::int64_t total) {
    asked->changes.push_back(changeToGiveOf(symbol, label, cash, total));
  };
  return asks;
}

SessionPaymentResult cash(std::int64_t pence) { return {0, 0, pence, PaymentMethod::cash}; }

class TableDetailsTest : public testing::TableServiceTest {
 protected:
  void TearDown() override {
    details_.reset();
    TableServiceTest::TearDown();
  }

  TableDetailsModel& open(const std::string& tableId = "t1", bool autoStart = false) {
    details_ = std::make_unique<TableDetailsModel>();
    details_->useContainer(container_.get());
    details_->useAsks(asksOf(asked_));
    details_->setTableId(QString::fromStdString(tableId));
    details_->setAutoStartPayment(autoStart);
    QObject::connect(details_.get(), &TableDetailsModel::closeRequested,
                     [this](int answer) { answers_.push_back(answer); });
    settle();
    return *details_;
  }
  bool closed() const { return !answers_.empty(); }
  std::vector<OrderStatus> statusesOf(const TableSessionModel& visit) {
    std::vector<OrderStatus> out;
    for (const OrderModel& order : ordersOf(visit)) out.push_back(order.status);
    return out;
  }
  std::vector<OrderModel> ordersOf(const TableSessionModel& visit) {
    return runTask(files_.repo->ordersForSession(visit.id));
  }
  // Voids every order of the visit through the order flow, leaving the visit open.
  void voidEvery(const TableSessionModel& visit) {
    auto flow = container_->read(orderControllerProvider.notifier());
    for (const OrderModel& order : ordersOf(visit)) runTask(flow->voidOrder(order, "walkout"));
    settle();
  }

  std::shared_ptr<Asked> asked_ = std::make_shared<Asked>();
  std::unique_ptr<TableDetailsModel> details_;
  std::vector<int> answers_;
};

TEST_F(TableDetailsTest, ShowsTheTableAndOffersActionsByVisitReservationAndStanding) {
  TableDetailsModel& free = open();
  EXPECT_EQ(free.view(), TableDetailsModel::Shown);
  EXPECT_EQ(free.title(), "One");
  EXPECT_EQ(free.subtitle(), "4 seats \u00B7 Dining");
  EXPECT_EQ(free.statusLabel(), "Available");
  EXPECT_EQ(actionLabels(free), (QStringList{"Close", "Reserve", "Order"}));
  EXPECT_EQ(free.memberNote(), "");

  // Reserving closes the dialog; the table then offers Make Available.
  tap(free, TableActionKind::reserve);
  settle();
  EXPECT_TRUE(closed());
  answers_.clear();
  TableDetailsModel& held = open();
  EXPECT_EQ(held.statusLabel(), "Reserved");
  EXPECT_EQ(actionLabels(held), (QStringList{"Close", "Make Available", "Order"}));
  tap(held, TableActionKind::makeAvailable);
  settle();
  EXPECT_TRUE(closed());
  answers_.clear();
  EXPECT_EQ(open().statusLabel(), "Available");

  // A visit with an unpaid order: the asking Make Available, Take Payment, the bill so far and
  // the order card.
  visitWith("order_1", 4.5);
  answers_.clear();
  TableDetailsModel& busy = open();
  EXPECT_EQ(busy.statusLabel(), "Occupied");
  EXPECT_EQ(actionLabels(busy), (QStringList{"Close", "Make Available...", "Take Payment", "Order"}));
  EXPECT_EQ(busy.billFact()->value().toString(), "1 order \u00B7 \u00A34.50");
  ASSERT_EQ(busy.orders()->rows().size(), 1u);
  EXPECT_TRUE(busy.orders()->rows()[0].header.startsWith("Submitted at "));
  EXPECT_EQ(busy.orders()->rows()[0].lines, "1x Soup");
  EXPECT_TRUE(busy.orders()->rows()[0].canVoid);
  EXPECT_EQ(busy.orders()->rows()[0].voidTitle, "Void 1 order?");

  // A member who may not work sees only Close and Order, and why.
  member_ = testing::knownMember(false, "suspended", 0);
  container_->invalidate(tableMemberProvider);
  settle();
  EXPECT_EQ(actionLabels(busy), (QStringList{"Close", "Order"}));
  EXPECT_EQ(busy.memberNote(), "Your account is not active in this restaurant.");

  tap(busy, TableActionKind::order);
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0], TableDetailsModel::TakeOrder);
}

TEST_F(TableDetailsTest, MakeAvailableWithUnpaidOrdersGoesThroughTheCloseChoice) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  TableDetailsModel& details = open();

  // Cancelled: nothing changes and the dialog stays.
  tap(details, TableActionKind::makeAvailableAsking);
  settle();
  ASSERT_EQ(asked_->choices.size(), 1u);
  EXPECT_EQ(asked_->choices[0].unpaid.size(), 1u);
  EXPECT_EQ(asked_->choices[0].currencySymbol, QString("\u00A3"));
  EXPECT_TRUE(asked_->choices[0].mayTakePayment);
  EXPECT_TRUE(bool(asked_->choices[0].voidAll));
  EXPECT_FALSE(closed());
  EXPECT_TRUE(visitOpen(visit.id));

  // Take Payment from there runs the payment with the unpaid orders.
  asked_->choose = CloseChoice::takePayment;
  tap(details, TableActionKind::makeAvailableAsking);
  settle();
  ASSERT_EQ(asked_->payments.size(), 1u);
  EXPECT_EQ(asked_->payments[0].orderCount, 1);
  EXPECT_DOUBLE_EQ(asked_->payments[0].subtotal, 4.5);
  EXPECT_DOUBLE_EQ(asked_->payments[0].discountLimit, 100);
  EXPECT_FALSE(closed());  // the payment dialog was cancelled

  // Voiding them all (the callback the close choice runs) frees the table; the answer closes
  // this dialog too.
  EXPECT_TRUE(runTask(asked_->choices[0].voidAll("walkout", AppNotifier())));
  EXPECT_FALSE(visitOpen(visit.id));
  EXPECT_EQ(statusesOf(visit), (std::vector<OrderStatus>{OrderStatus::cancelled}));
  settle();
  EXPECT_EQ(actionLabels(details), (QStringList{"Close", "Reserve", "Order"}));

  // The close choice answering that all were voided closes this dialog.
  visitWith("order_2", 3.0);
  asked_->choose = CloseChoice::voidedAll;
  tap(details, TableActionKind::makeAvailableAsking);
  settle();
  EXPECT_TRUE(closed());
}

TEST_F(TableDetailsTest, AFailedStatusChangeShowsWhyAndTheNextJobClearsIt) {
  TableDetailsModel& details = open();
  // The member's standing lapsed after the button was drawn and before its press arrived: the
  // check's own words.
  const QPointer<AppAction> reserve = details.action(TableActionKind::reserve);
  ASSERT_TRUE(reserve);
  member_ = MemberValue::data(std::nullopt);
  container_->invalidate(tableMemberProvider);
  settle();
  EXPECT_EQ(details.action(TableActionKind::reserve), nullptr);
  reserve->press();
  settle();
  EXPECT_EQ(details.errorLine(),
            "Can't change table status: your account is not active in this restaurant. Ask the owner.");
  EXPECT_FALSE(closed());
  EXPECT_FALSE(details.busy());

  member_ = testing::knownMember(true, "active", 100);
  container_->invalidate(tableMemberProvider);
  settle();
  tap(details, TableActionKind::reserve);
  settle();
  EXPECT_EQ(details.errorLine(), "");
  EXPECT_TRUE(closed());
}

TEST_F(TableDetailsTest, TakePaymentPaysClosesAndShowsTheChange) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  TableDetailsModel& details = open();
  asked_->payWith = cash(500);
  tap(details, TableActionKind::takePayment);
  settle();
  EXPECT_TRUE(closed());
  EXPECT_FALSE(visitOpen(visit.id));
  EXPECT_EQ(rows(" WHERE settlement_status = 'paid'"), 1);
  EXPECT_TRUE(asked_->toastTexts().empty());
  ASSERT_EQ(asked_->changes.size(), 1u);
  const auto* notice = std::get_if<CashChangeNoticeText>(&asked_->changes[0]);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->title, "Paid \u00B7 One");
  EXPECT_EQ(notice->change, "\u00A30.50");
}

TEST_F(TableDetailsTest, APrintFailureIsToldAfterThePayment) {
  visitWith("order_1", 4.5);
  printer_->fails = true;
  TableDetailsModel& details = open();
  asked_->payWith = SessionPaymentResult{0, 0, std::nullopt, PaymentMethod::card};
  tap(details, TableActionKind::takePayment);
  settle();
  EXPECT_TRUE(closed());
  EXPECT_EQ(asked_->toastTexts(), (std::vector<QString>{"Bill didn't print. Reprint it from History."}));
}

TEST_F(TableDetailsTest, AVisitClosedWhileThePaymentDialogWasOpenWritesNothing) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  TableDetailsModel& details = open();
  asked_->payWith = cash(500);
  asked_->whilePaying = [&] {
    // Settled on another screen meanwhile.
    runTask(testing::paidOrFailed((*container_->read(payTableProvider))(0, 450, PaymentMethod::cash, visit.id, "t1", 0),
                                  outcome_));
  };
  tap(details, TableActionKind::takePayment);
  settle();
  EXPECT_EQ(details.errorLine(), "This table is already closed.");
  EXPECT_FALSE(details.busy());
  EXPECT_EQ(rows(""), 1);
}

TEST_F(TableDetailsTest, NothingIsTouchedOnceTheDialogHasGone) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  TableDetailsModel& details = open();
  asked_->payWith = cash(500);
  asked_->whilePaying = [&] { details.dialogClosed(); };
  tap(details, TableActionKind::takePayment);
  settle();
  EXPECT_TRUE(visitOpen(visit.id));
  EXPECT_EQ(rows(""), 0);
}

TEST_F(TableDetailsTest, NothingToChargeClosesTheVisitAfterAsking) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  // Every order voided: Take Payment is gone and Make Available is plain.
  voidEvery(visit);
  TableDetailsModel& details = open();
  EXPECT_EQ(actionLabels(details), (QStringList{"Close", "Make Available", "Order"}));
  EXPECT_EQ(details.billFact()->value().toString(), "0 orders \u00B7 \u00A30.00");
  ASSERT_EQ(details.orders()->rows().size(), 1u);
  EXPECT_TRUE(details.orders()->rows()[0].header.startsWith("Voided \u00B7 "));
  EXPECT_FALSE(details.orders()->rows()[0].canVoid);
  tap(details, TableActionKind::close);
  answers_.clear();

  // The pay link's automatic start finds nothing to charge and asks to close the table.
  asked_->confirm = false;
  TableDetailsModel& linked = open("t1", true);
  ASSERT_EQ(asked_->confirms.size(), 1u);
  EXPECT_EQ(asked_->confirms[0].title, "Nothing to charge");
  EXPECT_EQ(asked_->confirms[0].message, "All orders on One were voided. Close the table?");
  EXPECT_EQ(asked_->confirms[0].confirmLabel, "Close Table");
  EXPECT_TRUE(visitOpen(visit.id));
  EXPECT_FALSE(closed());

  // Making it available instead closes the visit.
  tap(linked, TableActionKind::makeAvailable);
  settle();
  EXPECT_TRUE(closed());
  EXPECT_FALSE(visitOpen(visit.id));
  EXPECT_EQ(asked_->confirms.size(), 1u);  // the automatic start fired only once
}

TEST_F(TableDetailsTest, ConfirmingNothingToChargeClosesTheTable) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  voidEvery(visit);
  open("t1", true);
  EXPECT_EQ(asked_->toastTexts(), (std::vector<QString>{"Table closed. All orders were voided."}));
  EXPECT_TRUE(closed());
  EXPECT_FALSE(visitOpen(visit.id));
}

TEST_F(TableDetailsTest, TheAutomaticStartRunsTakePaymentOnce) {
  visitWith("order_1", 4.5);
  open("t1", true);
  ASSERT_EQ(asked_->payments.size(), 1u);
  EXPECT_EQ(asked_->payments[0].tableName, "One");
  // Later changes don't start it again.
  visitWith("order_2", 2.0);
  settle();
  EXPECT_EQ(asked_->payments.size(), 1u);
  // Without the flag nothing starts by itself.
  details_.reset();
  open("t1", false);
  EXPECT_EQ(asked_->payments.size(), 1u);
}

TEST_F(TableDetailsTest, ATableThatIsGoneClosesTheDialog) {
  TableDetailsModel& stale = open("no_such_table");
  EXPECT_EQ(stale.view(), TableDetailsModel::Gone);
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0], TableDetailsModel::Dismissed);

  // Deleted elsewhere while open.
  answers_.clear();
  TableDetailsModel& shown = open("t1");
  EXPECT_FALSE(closed());
  backend_->documents()->adminCommit({cloud::WriteOperation{
      cloud::WriteOperation::Kind::remove, cloud::ResourcePath::parse("businesses/" + owner_ + "/tables/t1"), {}}});
  settle();
  EXPECT_EQ(shown.view(), TableDetailsModel::Gone);
  EXPECT_EQ(answers_.size(), 1u);
}

TEST_F(TableDetailsTest, VoidingEveryUnpaidOrderThenFreeingTheTable) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  visitWith("order_2", 2.0);
  const auto statuses = [&] { return statusesOf(visit); };
  // A failing step ends it: the orders voided before stay voided and the status is not applied
  // (here the sales file refuses to free a table that still has an unpaid order).
  std::vector<OrderModel> orders = ordersOf(visit);
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_FALSE(
      runTask(voidAllAndApplyStatus(*container_, AppNotifier(), TableStatus::available, "walkout", "t1", {orders[0]})));
  EXPECT_EQ(statuses(), (std::vector<OrderStatus>{OrderStatus::cancelled, OrderStatus::submitted}));
  EXPECT_TRUE(visitOpen(visit.id));

  settle();
  EXPECT_TRUE(
      runTask(voidAllAndApplyStatus(*container_, AppNotifier(), TableStatus::available, "walkout", "t1", {orders[1]})));
  EXPECT_EQ(statuses(), (std::vector<OrderStatus>{OrderStatus::cancelled, OrderStatus::cancelled}));
  EXPECT_FALSE(visitOpen(visit.id));
  EXPECT_EQ(rows(""), 0);
}

TEST_F(TableDetailsTest, LiveStatusShowsTheRunningBillOfAnOccupiedTable) {
  TableLiveStatusModel status;
  status.useContainer(container_.get());
  status.setTableId("t1");
  settle();
  EXPECT_EQ(status.label(), "Available");
  EXPECT_FALSE(status.showsBill());

  const TableSessionModel visit = visitWith("order_1", 4.5);
  EXPECT_EQ(status.label(), "Occupied");
  EXPECT_EQ(status.color(), QColor::fromRgba(0xFFB45309u));
  EXPECT_TRUE(status.showsAmount());
  EXPECT_DOUBLE_EQ(status.amount(), 4.5);

  // Every order voided: the visit's total is 0.
  voidEvery(visit);
  EXPECT_TRUE(status.showsBill());
  EXPECT_FALSE(status.showsAmount());
  EXPECT_EQ(status.noBillText(), "No bill yet");

  // Pointed at a table that is not on the floor, then none, then back: nothing stays of the
  // table before.
  for (const char* other : {"no_such_table", ""}) {
    SCOPED_TRACE(other);
    status.setTableId(other);
    settle();
    EXPECT_EQ(status.label(), "");
    EXPECT_FALSE(status.showsBill());
  }
  status.setTableId("t1");
  settle();
  EXPECT_EQ(status.label(), "Occupied");
  EXPECT_TRUE(status.showsBill());
}

}  // namespace
}  // namespace quorvel
