/*
 * Builds orders, bills and settings from a few arguments and feeds them to provider containers
 * through overrides. The overrides capture the HistoryWorld by pointer and read its fields when
 * they run, so a test changes a field and then invalidates the provider or opens a new screen to
 * have it seen. The world must therefore outlive its containers. Day lookups and prints can be
 * held in completers, which lets a test choose when, and in which order, answers arrive.
 */
#pragma once

// A day's orders and bills, a sales file that only knows which days it records, and the history
// screen's container around them, for the history tests and its render test.

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/completer.h"
#include "core/providers/providers.h"
#include "features/printing/services/session_bill_printer.h"
#include "features/orders/providers/order_providers.h"
#include "features/printing/providers/receipt_layout_provider.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/shifts/providers/shifts_test_support.h"
#include "support/forwarding_sales_repository.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::testing {

// Local wall-clock time on 8 March 2025 (a Saturday).
inline Instant historyAt(int hour, int minute, int day = 8) {
  // A QDateTime made from a date and a time alone is in local time, so 18:05 reads as 6:05 PM in
  // whatever zone the tests run.
  return Instant::fromQDateTime(QDateTime(QDate(2025, 3, day), QTime(hour, minute)));
}

struct HistoryLine {
  std::string name;
  std::int64_t quantity;
  double price;
};

// A missing type makes a table order; with a type, `table` is ignored and the table name stays
// empty.
inline OrderModel historyOrder(const std::string& id, const std::string& day, std::optional<TakeoutType> type,
                               OrderStatus status, Instant at, const std::vector<HistoryLine>& lines,
                               const std::string& table = "Window 4") {
  OrderModel order;
  order.id = id;
  order.shiftId = day;
  order.takeoutType = type;
  order.tableId = type ? "takeout" : "table_w4";
  order.tableName = type ? "" : table;
  order.status = status;
  order.createdAt = at;
  order.submittedAt = at;
  order.printStatus = OrderPrintStatus::printed;
  // Takeout orders carry their own tax rate, so a line of 5.00 comes to 6.00; table orders keep
  // the model's default.
  if (type) order.taxRate = 0.2;
  int n = 0;
  for (const auto& line : lines) {
    OrderItemModel item;
    // Ids count from 1, as in "o1_item_1", and come out the same on a rebuild, so a list can match
    // the lines of an order that is read again.
    item.id = id + "_item_" + std::to_string(++n);
    item.name = line.name;
    item.quantity = line.quantity;
    item.basePrice = line.price;
    order.items.push_back(item);
  }
  return order;
}

inline SessionBillModel historyBill(const std::string& id, const std::string& table, Instant closedAt, double total,
                                    std::int64_t items, bool paid = true) {
  SessionBillModel bill;
  bill.id = id;
  bill.sessionId = "visit_" + id;
  bill.tableId = "table_" + id;
  bill.tableName = table;
  bill.createdAt = closedAt;
  bill.closedAt = closedAt;
  bill.subtotal = total;
  bill.total = total;
  bill.currencyCode = "GBP";
  bill.currencySymbol = "\u00A3";
  bill.settlementStatus = paid ? SessionBillSettlementStatus::paid : SessionBillSettlementStatus::unpaid;
  // The whole bill is one line, so the item count lies in its quantity, not in the number of
  // lines.
  SessionBillLineItem line;
  line.name = "Dish";
  line.quantity = items;
  // A bill without items gets a unit price of 0 rather than a division by zero.
  line.unitPrice = items > 0 ? total / double(items) : 0;
  line.lineTotal = total;
  bill.items.push_back(line);
  return bill;
}

inline BusinessSettings historySettings() {
  BusinessSettings settings;
  settings.currencySymbol = "\u00A3";
  settings.currencyCode = "GBP";
  settings.taxRate = 0.2;
  return settings;
}

// Knows only which days it records; its answers can be held back, or fail.
class RecordedDays : public ForwardingSalesRepository {
 public:
  // There is no repository behind this one to forward to, so the code under test has to be served
  // by the overrides below.
  RecordedDays() : ForwardingSalesRepository(nullptr) {}

  std::set<std::string> days;
  bool hold = false;
  // Lookups append in call order: the front is the oldest and the back the newest.
  std::vector<Completer<std::optional<std::string>>> held;
  std::exception_ptr failure;
  std::vector<std::string> asked;
  bool training = false;

  const std::string& businessId() const override { return id_; }
  bool isTraining() const override { return training; }
  QCoro::Task<std::optional<std::string>> recordedDayBefore(std::string dayId) override {
    asked.push_back("before " + dayId);
    std::optional<std::string> found;
    // The set runs in ascending order and ISO dates sort as text, so the last match is the nearest
    // earlier day. From "9999", the days 2025-03-01 and 2025-03-05 give 2025-03-05.
    for (const auto& day : days)
      if (day < dayId) found = day;
    return answer(found);
  }
  QCoro::Task<std::optional<std::string>> recordedDayAfter(std::string dayId) override {
    asked.push_back("after " + dayId);
    // In ascending order the first later day is also the nearest, so the search can stop there.
    for (const auto& day : days)
      if (day > dayId) return answer(day);
    return answer(std::nullopt);
  }

 private:
  static QCoro::Task<std::optional<std::string>> ready(std::optional<std::string> day) { co_return day; }
  // The co_return after the throw is never reached, but it makes this a coroutine. The error is
  // then kept in the task and surfaces when awaited, as a real read failure would, instead of at
  // the call.
  static QCoro::Task<std::optional<std::string>> failing(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<std::string>> answer(std::optional<std::string> day) {
    // A failure is checked before a hold, so setting both fails at once.
    if (failure) return failing(failure);
    if (hold) {
      held.emplace_back();
      return held.back().future();
    }
    return ready(std::move(day));
  }

  std::string id_ = "biz_1";
};

// What the history screen reads, each changeable between reads.
struct HistoryWorld {
  std::shared_ptr<RecordedDays> sales = std::make_shared<RecordedDays>();
  std::optional<std::string> today;
  std::optional<BusinessCalendar> calendar = utcCalendar();
  std::map<std::string, std::vector<OrderModel>> orders;
  std::map<std::string, std::vector<SessionBillModel>> bills;
  BusinessSettings settings = historySettings();
  // Each world has its own directory, removed along with it, so preferences do not carry over
  // between tests; containers of the same world share the file.
  QTemporaryDir preferencesDir;
  struct Print {
    std::string billId;
    std::string businessName;
    bool training = false;
    std::optional<int> copies;
  };
  std::vector<Print> printed;
  bool printerAnswers = true;
  std::exception_ptr printerFailure;
  bool holdPrints = false;
  std::vector<Completer<bool>> heldPrints;

  // Each call gives a new container over the same world, so a second screen sees the same records
  // and adds to the same list of prints. The caller disposes it.
  std::unique_ptr<ProviderContainer> container() {
    auto preferences = std::make_shared<DevicePreferences>(preferencesDir.filePath("prefs.json"));
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        salesRepositoryProvider.overrideWith(
            [this](Ref&) { return AsyncValue<SalesRepositoryRef>::data(std::static_pointer_cast<SalesRepository>(sales)); }),
        openDayIdProvider.overrideWith([this](Ref&) { return today; }),
        businessCalendarProvider.overrideWith([this](Ref&) { return calendar; }),
        historyOrdersProvider.overrideWith([this](Ref, const std::string& day) {
          // The stream gives one snapshot, so a later change to `orders` shows after an
          // invalidate. A day not in the map gets an empty list.
          return Stream<std::vector<OrderModel>>::value(orders[day]);
        }),
        historyBillsProvider.overrideWith([this](Ref, const std::string& day) {
          return Stream<std::vector<SessionBillModel>>::value(bills[day]);
        }),
        knownBusinessSettingsProvider.overrideWith([this](Ref&) { return AsyncValue<BusinessSettings>::data(settings); }),
        businessSettingsProvider.overrideWith([](Ref) { return Stream<MaybeBusinessSettings>::never(); }),
        devicePreferencesProvider.overrideWithValue(preferences),
        receiptLayoutProvider.overrideWith([](Ref) { return Stream<ReceiptLayoutSettings>::value(ReceiptLayoutSettings{}); }),
        currentBusinessNameProvider.overrideWith([](Ref) { return Stream<std::string>::value("Bistro"); }),
        sessionBillPrinterProvider.overrideWithValue(SessionBillPrinter(
            [this](SessionBillModel bill, std::string name, ReceiptLayoutSettings, PrintStationSettings, bool training,
                   std::optional<int> copies) { return print(std::move(bill), std::move(name), training, copies); })),
    });
  }

 private:
  QCoro::Task<bool> print(SessionBillModel bill, std::string name, bool training, std::optional<int> copies) {
    // Recorded before any hold or failure, so `printed` counts attempts and not successes.
    printed.push_back(Print{bill.id, name, training, copies});
    if (holdPrints) {
      heldPrints.emplace_back();
      auto released = heldPrints.back().future();
      // The completed value is ignored; completing just lets the print go on. The failure is
      // thrown after this point, so a test can look at the busy state first.
      co_await released;
    }
    if (printerFailure) std::rethrow_exception(printerFailure);
    co_return printerAnswers;
  }
};

}  // namespace quorvel::testing
