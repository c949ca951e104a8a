/*
 * Builds a provider container whose cloud, sales file, member, settings and printer are replaced
 * by ones the test controls, then drives the real payment provider through it. A test usually
 * stores an order with visitWith, pays with pay or payNow, and checks outcome_, printer_, rows and
 * visitOpen. Asynchronous work moves only when the event loop runs, so changes to the cloud need a
 * settle() before the providers can be expected to show them.
 */
#pragma once

// The owner's till on an in-memory cloud (table "t1" in room "Dining") and a real sales file with
// the day cashed in, a printer that records bills, and the member the checks read: what the
// table-service tests stand on.

#include "features/table_service/providers/pay_table.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"
#include "features/tables/providers/table_session_provider.h"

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
#include "core/providers/stream.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/providers/identity_providers.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "features/printing/providers/receipt_layout_provider.h"
#include "support/member_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::testing {

using cloud::ValueMap;

// Turns a payment into text a test can compare: "paid", or the message of the exception thrown.
// The shared pointer is taken by value so the coroutine keeps the target alive while it is
// suspended. On failure *out is left as it was.
inline QCoro::Task<std::string> paidOrFailed(QCoro::Task<PayTableOutcome> payment, std::shared_ptr<PayTableOutcome> out) {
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
  // While set, printing waits on this completer, which keeps a payment in flight until the test
  // completes it. The value given becomes the print's result.
  std::optional<Completer<bool>> held;
  bool fails = false;
};

// Both parameters are taken by value because the coroutine can suspend while held, after the
// caller's arguments are gone. The bill is recorded before the failure or the wait, so printed
// counts attempts, and fails takes effect before held.
inline QCoro::Task<bool> printOn(std::shared_ptr<TestPrinter> printer, SessionBillModel bill) {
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
    // The new account's uid doubles as the business id, so the account has to exist before any
    // document path is built from it.
    owner_ = runTask(app_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery")).uid;
    write("businesses/" + owner_, ValueMap{{"name", "Bistro"}});
    write("businesses/" + owner_ + "/rooms/r1", RoomModel{"r1", "Dining", 20, 20, std::nullopt}.toMap());
    write("businesses/" + owner_ + "/tables/t1",
          TableModel{"t1", "One", 4, TableShape::square, TablePlacement{"r1", 0, 0, 0}}.toMap());
    ASSERT_TRUE(outcomeOf(files_.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
    BusinessSettings settings;
    settings.countryCode = "GB";
    settings.currencyCode = "GBP";
    settings.currencySymbol = "\u00A3";
    settings.bagFeePerBag = 0.1;
    // The print callback captures this copy of the pointer, not the fixture. It is the same object
    // as printer_, so setting held or fails later in a test still takes effect.
    auto printer = printer_;
    std::vector<ProviderOverride> overrides{
        files_.reportsHere(),
        cloudAppProvider.overrideWithValue(app_),
        currentBusinessIdProvider.overrideWithValue(owner_),
        salesRepositoryProvider.overrideWithValue(AsyncValue<SalesRepositoryRef>::data(files_.repo)),
        realSalesRepositoryProvider.overrideWithValue(files_.repo),
        currentMemberProvider.overrideWith([this](Ref) {
          // member_ is read when the provider is built, not when this list is made. A member value
          // that holds nothing becomes an empty MaybeMember.
          return Stream<MaybeMember>::value(member_.hasValue() ? member_.value() : MaybeMember());
        }),
        tableMemberProvider.overrideWith([this](Ref&) { return member_; }),
        knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(settings)),
        currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("uid_owner"); })),
        currentActorNameProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("Olivia"); })),
        currentBusinessNameProvider.overrideWithValue(AsyncValue<std::string>::data("Bistro")),
        devicePreferencesProvider.overrideWithValue(
            std::make_shared<DevicePreferences>(preferencesDir_.filePath("device_preferences.json"))),
        receiptLayoutProvider.overrideWithValue(AsyncValue<ReceiptLayoutSettings>::data(ReceiptLayoutSettings{})),
        sessionBillPrinterProvider.overrideWithValue(SessionBillPrinter(
            [printer](SessionBillModel bill, std::string, ReceiptLayoutSettings, PrintStationSettings, bool,
                      std::optional<int>) {
              return printOn(printer, std::move(bill));
            })),
    };
    // The extra overrides are copied here, so anything added to extraOverrides_ after SetUp has no
    // effect on this container.
    overrides.insert(overrides.end(), extraOverrides_.begin(), extraOverrides_.end());
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    subscriptions_.push_back(container_->listen(tableProvider, [](const auto&) {}));
    subscriptions_.push_back(container_->listen(tableRoomsProvider, [](const auto&) {}));
    subscriptions_.push_back(container_->listen(tableSessionProvider, [](const auto&) {}));
    settle();
  }
  void TearDown() override {
    // The subscriptions came from the container, so they are dropped before it is disposed.
    subscriptions_.clear();
    container_->dispose();
  }

  void write(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(path), std::move(data)}});
  }
  // Runs 20 rounds of pending events, each followed by a 50 ms step of the test clock, one second
  // in all without really waiting. The last processEvents handles what the final step made due.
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
    // While t1 has an open visit, a further call adds to it: orders of 4.50 and 2.00 make one bill
    // of 6.50. The session returned is the one that comes back from storing the order, not the one
    // read before it.
    const auto stored = runTask(sessions->attachOrder(dineInOrder(orderId, "One", {{"Soup", 1, price}}), visit));
    settle();
    return stored;
  }
  QCoro::Task<PayTableOutcome> pay(const TableSessionModel& visit, std::optional<std::int64_t> cash,
                                   PaymentMethod method = PaymentMethod::cash) {
    // Returns the task unfinished, so a test can have two payments under way at once; payNow is
    // the form that runs one to its end.
    return (*container_->read(payTableProvider))(0, cash, method, visit.id, "t1", 0);
  }
  // outcome_ changes only when the payment succeeds, so after a failure it still holds the
  // previous payment's outcome.
  std::string payNow(const TableSessionModel& visit, std::optional<std::int64_t> cash) {
    return runTask(paidOrFailed(pay(visit, cash), outcome_));
  }
  // The text is joined straight onto the table name, so a condition must start with a space, as in
  // " WHERE settlement_status = 'paid'". An empty string counts every bill.
  std::int64_t rows(const std::string& where) {
    return countRows(*files_.real, "SELECT COUNT(*) AS n FROM bills" + where);
  }
  // Asks the sales file rather than the providers. An id that was never stored gives false too.
  bool visitOpen(const std::string& id) {
    for (const auto& visit : runTask(files_.repo->openSessions()))
      if (visit.id == id) return true;
    return false;
  }

  // Members are destroyed in reverse order, so the container goes before the cloud and the sales
  // file it uses; keep it declared after them.
  ScopedRecordingSink reports_;
  SalesFiles files_;
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  // Initialised from backend_, which therefore has to be declared first.
  std::shared_ptr<cloud::CloudApp> app_ = backend_->connectDevice();
  std::string owner_;
  std::shared_ptr<TestPrinter> printer_ = std::make_shared<TestPrinter>();
  std::shared_ptr<PayTableOutcome> outcome_ = std::make_shared<PayTableOutcome>();
  // Added to the container's overrides by a derived fixture before SetUp.
  std::vector<ProviderOverride> extraOverrides_;
  MemberValue member_ = knownMember(true, "active", 100);
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> subscriptions_;
};

}  // namespace quorvel::testing
