#include "features/tables/providers/pay_table.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"
#include "features/tables/providers/table_session_provider.h"
#include "features/tables/providers/void_all.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/sales_test_support.h"
#include "core/errors/exceptions.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "features/settings/providers/receipt_layout_provider.h"
#include "support/member_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::ValueMap;
using testing::dineInOrder;

QCoro::Task<std::string> paidOrFailed(QCoro::Task<PayTableOutcome> payment, std::shared_ptr<PayTableOutcome> out) {
  try {
    *out = co_await payment;
    co_return "paid";
  } catch (const std::exception& e) {
    co_return e.what();
  }
}

// The printer of the test: records each bill, and can be held or made to fail.
struct TestPrinter {
  std::vector<SessionBillModel> printed;
  std::optional<Completer<bool>> held;
  bool fails = false;
};

QCoro::Task<bool> printOn(std::shared_ptr<TestPrinter> printer, SessionBillModel bill) {
  printer->printed.push_back(bill);
  if (printer->fails) throw std::runtime_error("printer offline");
  if (printer->held) co_return co_await printer->held->future();
  co_return true;
}

// The owner's till on an in-memory cloud (table "t1" in room "Dining") and a real sales file
// with the day cashed in.
class TableServiceTest : public ::testing::Test {
 protected:
  QTemporaryDir preferencesDir_;  // this device's print station lives here
  void SetUp() override {
    owner_ = quorvel::testing::runTask(app_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery")).uid;
    write("businesses/" + owner_, ValueMap{{"name", "Bistro"}});
    write("businesses/" + owner_ + "/rooms/r1", RoomModel{"r1", "Dining", 20, 20, std::nullopt}.toMap());
    write("businesses/" + owner_ + "/tables/t1",
          TableModel{"t1", "One", 4, TableShape::square, TablePlacement{"r1", 0, 0, 0}}.toMap());
    ASSERT_TRUE(testing::outcomeOf(files_.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
    BusinessSettings settings;
    settings.countryCode = "GB";
    settings.currencyCode = "GBP";
    settings.currencySymbol = "\u00A3";
    settings.bagFeePerBag = 0.1;
    auto printer = printer_;
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        cloudAppProvider.overrideWithValue(app_),
        currentBusinessIdProvider.overrideWithValue(owner_),
        salesRepositoryProvider.overrideWithValue(AsyncValue<SalesRepositoryRef>::data(files_.repo)),
        realSalesRepositoryProvider.overrideWithValue(files_.repo),
        tableMemberProvider.overrideWith([](Ref&) { return testing::knownMember(true, "active", 100); }),
        knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(settings)),
        currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("uid_owner"); })),
        currentActorNameProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("Olivia"); })),
        currentBusinessNameProvider.overrideWithValue(AsyncValue<std::string>::data("Bistro")),
        devicePreferencesProvider.overrideWithValue(
            std::make_shared<DevicePreferences>(preferencesDir_.filePath("device_preferences.json"))),
        receiptLayoutProvider.overrideWithValue(AsyncValue<ReceiptLayoutSettings>::data(ReceiptLayoutSettings{})),
        sessionBillPrinterProvider.overrideWithValue(SessionBillPrinter(
            [printer](SessionBillModel bill, std::string, ReceiptLayoutSettings, PrintStationSettings, bool) {
              return printOn(printer, std::move(bill));
            })),
    });
    subscriptions_.push_back(container_->listen(tableProvider, [](const auto&) {}));
    subscriptions_.push_back(container_->listen(tableRoomsProvider, [](const auto&) {}));
    subscriptions_.push_back(container_->listen(tableSessionProvider, [](const auto&) {}));
    settle();
  }
  void TearDown() override {
    subscriptions_.clear();
    container_->dispose();
  }

  void write(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(path), std::move(data)}});
  }
  void settle() {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      files_.clock().advance(std::chrono::milliseconds(50));
    }
    QCoreApplication::processEvents();
  }

  // A visit of t1 with one order of `price`, as the order flow stores it.
  TableSessionModel visitWith(const std::string& orderId, double price) {
    settle();
    auto sessions = container_->read(tableSessionProvider.notifier());
    const TableSessionModel visit = sessions->sessionForOrder("t1");
    const auto stored = quorvel::testing::runTask(sessions->attachOrder(dineInOrder(orderId, "One", {{"Soup", 1, price}}), visit));
    settle();
    return stored;
  }
  QCoro::Task<PayTableOutcome> pay(const TableSessionModel& visit, std::optional<std::int64_t> cash,
                                   PaymentMethod method = PaymentMethod::cash) {
    return (*container_->read(payTableProvider))(0, cash, method, visit.id, "t1", 0);
  }
  std::string payNow(const TableSessionModel& visit, std::optional<std::int64_t> cash) {
    return quorvel::testing::runTask(paidOrFailed(pay(visit, cash), outcome_));
  }
  std::int64_t rows(const std::string& where) {
    return testing::countRows(*files_.real, "SELECT COUNT(*) AS n FROM bills" + where);
  }
  bool visitOpen(const std::string& id) {
    for (const auto& visit : quorvel::testing::runTask(files_.repo->openSessions()))
      if (visit.id == id) return true;
    return false;
  }

  quorvel::testing::ScopedRecordingSink reports_;
  quorvel::testing::SalesFiles files_;
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> app_ = backend_->connectDevice();
  std::string owner_;
  std::shared_ptr<TestPrinter> printer_ = std::make_shared<TestPrinter>();
  std::shared_ptr<PayTableOutcome> outcome_ = std::make_shared<PayTableOutcome>();
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> subscriptions_;
};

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

TEST_F(TableServiceTest, VoidingEveryUnpaidOrderThenFreeingTheTable) {
  const TableSessionModel visit = visitWith("order_1", 4.5);
  visitWith("order_2", 2.0);
  const auto ordersOfVisit = [&] { return quorvel::testing::runTask(files_.repo->ordersForSession(visit.id)); };
  const auto statuses = [&] {
    std::vector<OrderStatus> out;
    for (const OrderModel& order : ordersOfVisit()) out.push_back(order.status);
    return out;
  };
  // A failing step ends it: the orders voided before stay voided and the status is not applied
  // (here the sales file refuses to free a table that still has an unpaid order).
  std::vector<OrderModel> orders = ordersOfVisit();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_FALSE(quorvel::testing::runTask(
      voidAllAndApplyStatus(*container_, AppNotifier(), TableStatus::available, "walkout", "t1", {orders[0]})));
  EXPECT_EQ(statuses(), (std::vector<OrderStatus>{OrderStatus::cancelled, OrderStatus::submitted}));
  EXPECT_TRUE(visitOpen(visit.id));

  settle();
  EXPECT_TRUE(quorvel::testing::runTask(
      voidAllAndApplyStatus(*container_, AppNotifier(), TableStatus::available, "walkout", "t1", {orders[1]})));
  EXPECT_EQ(statuses(), (std::vector<OrderStatus>{OrderStatus::cancelled, OrderStatus::cancelled}));
  EXPECT_FALSE(visitOpen(visit.id));
  EXPECT_EQ(rows(""), 0);
}

}  // namespace
}  // namespace quorvel
