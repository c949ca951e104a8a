// The end of the day's own costs, each printed beside its baseline measured in the same run with
// rounds interleaved:
// - a day's takings and top-selling items for 5,000 orders against the same for 500 orders: the
//   work should grow with the day, not faster. Target: at most 15x.
// - the same for 5,000 orders against a bare pass over the same records working out the same
//   sums in whole pence and the five names sold most with a hash map. Target: at most 6x,
//   as ours also keeps the day's lists of orders, bills and takeout tickets for the sheet.
// - listing 3,650 saved sheets (ten years of days) against a bare QDirIterator walk reading each
//   file's size and time. Target: at most 2x.
#include "core/platform/app_environment.h"
#include "features/compliance/records/records_export.h"
#include "features/compliance/takings/day_takings.h"

#include "interleaved.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using namespace quorvel;

const std::string kDay = "2025-03-08";

// A day of orders: two in three dine-in on bills, the rest takeout; a few voided.
struct Day {
  std::vector<OrderModel> orders;
  std::vector<SessionBillModel> bills;
};

Day dayOf(int count) {
  Day day;
  day.orders.reserve(count);
  for (int i = 0; i < count; ++i) {
    OrderModel order;
    order.id = "order_" + std::to_string(i);
    order.shiftId = kDay;
    order.status = i % 17 == 0 ? OrderStatus::cancelled : OrderStatus::paid;
    if (i % 3 == 0) {
      order.takeoutType = TakeoutType::pickup;
      order.paymentMethod = i % 2 ? PaymentMethod::card : PaymentMethod::cash;
      order.taxRate = 0.2;
    }
    for (int line = 0; line < 3; ++line) {
      OrderItemModel item;
      item.name = "Dish " + std::to_string((i * 7 + line) % 60);
      item.quantity = 1 + line;
      item.basePrice = 4.5 + line;
      order.items.push_back(item);
    }
    if (!order.takeoutType && order.status == OrderStatus::paid && i % 2 == 0) {
      SessionBillModel bill;
      bill.id = "bill_" + std::to_string(i);
      bill.settlementStatus = SessionBillSettlementStatus::paid;
      bill.paymentMethod = PaymentMethod::card;
      bill.total = 27.0;
      day.bills.push_back(bill);
    }
    day.orders.push_back(std::move(order));
  }
  return day;
}

// The takings written bare: one pass over the day's orders and bills in whole pence.
struct BareTakings {
  std::int64_t revenue = 0, cash = 0, card = 0, discounts = 0, voided = 0, refunded = 0;
  std::int64_t voidedCount = 0, refundedCount = 0, paidDineIn = 0, paidTakeout = 0;
};

std::int64_t pence(double amount) { return std::llround(amount * 100); }

// The order's total in pence, its discount in `discount`.
std::int64_t orderPence(const OrderModel& order, std::int64_t& discount) {
  std::int64_t subtotal = 0;
  for (const OrderItemModel& line : order.items) subtotal += line.unitPricePence() * line.quantity;
  discount = std::llround(double(subtotal) * order.discountPercent / 100);
  const std::int64_t tax = std::llround(double(subtotal - discount) * order.taxRate);
  return subtotal - discount + tax + pence(order.deliveryFee) + pence(order.bagFee);
}

BareTakings bareTakings(const Day& day) {
  BareTakings takings;
  for (const SessionBillModel& bill : day.bills) {
    if (bill.settlementStatus != SessionBillSettlementStatus::paid) continue;
    const std::int64_t total = pence(bill.total);
    takings.revenue += total;
    (bill.paymentMethod == PaymentMethod::cash ? takings.cash : takings.card) += total;
    takings.discounts += pence(bill.discountAmount);
  }
  for (const OrderModel& order : day.orders) {
    if (order.shiftId != kDay || order.status == OrderStatus::draft) continue;
    std::int64_t discount = 0;
    if (order.status == OrderStatus::cancelled) {
      const std::int64_t total = orderPence(order, discount);
      if (order.takeoutType) {
        takings.refunded += total;
        ++takings.refundedCount;
      } else {
        takings.voided += total;
        ++takings.voidedCount;
      }
    } else if (order.status == OrderStatus::paid) {
      if (!order.takeoutType) {
        ++takings.paidDineIn;
        continue;
      }
      const std::int64_t total = orderPence(order, discount);
      takings.revenue += total;
      (order.paymentMethod == PaymentMethod::cash ? takings.cash : takings.card) += total;
      takings.discounts += discount;
      ++takings.paidTakeout;
    }
  }
  return takings;
}

std::size_t bareTopFive(const Day& day) {
  struct Tally {
    std::string_view name;
    std::int64_t quantity = 0;
    std::int64_t pence = 0;
  };
  std::unordered_map<std::string_view, std::size_t> at;
  std::vector<Tally> tallies;
  for (const OrderModel& order : day.orders) {
    if (order.shiftId != kDay || order.status == OrderStatus::draft || order.status == OrderStatus::cancelled) continue;
    for (const OrderItemModel& line : order.items) {
      const auto [found, fresh] = at.try_emplace(line.name, tallies.size());
      if (fresh) tallies.push_back({line.name});
      Tally& tally = tallies[found->second];
      tally.quantity += line.quantity;
      tally.pence += line.unitPricePence() * line.quantity;
    }
  }
  const std::size_t top = std::min<std::size_t>(5, tallies.size());
  std::partial_sort(tallies.begin(), tallies.begin() + std::ptrdiff_t(top), tallies.end(),
                    [](const Tally& a, const Tally& b) { return a.quantity > b.quantity; });
  std::vector<TopItemSummary> rows;
  for (std::size_t i = 0; i < top; ++i)
    rows.push_back({std::string(tallies[i].name), tallies[i].quantity, double(tallies[i].pence) / 100});
  return rows.size();
}

void benchTakings() {
  const Day small = dayOf(500);
  const Day large = dayOf(5000);
  double revenue = 0;
  std::size_t top = 0;
  auto takingsOf = [&](const Day& day) {
    const DayTakings takings = deriveTakings(day.bills, kDay, day.orders);
    revenue += takings.revenue;
    top += topSellingItems(takings.figures.orders).size();
  };
  bench::interleave("a day's takings and top-selling items",
                    {"500 orders", [&] { takingsOf(small); }, {}},
                    {"5,000 orders", [&] { takingsOf(large); }, {}}, 21, 5, 15);
  std::printf("  (revenue %.2f, %zu top rows)\n", revenue, top);

  bench::interleave("a day's takings and top-selling items, 5,000 orders",
                    {"one bare pass in pence and a hash map",
                     [&] {
                       revenue += double(bareTakings(large).revenue) / 100;
                       top += bareTopFive(large);
                     },
                     {}},
                    {"deriveTakings + topSellingItems", [&] { takingsOf(large); }, {}}, 21, 5, 6);
  std::printf("  (bare revenue %.2f, ours %.2f per day)\n", double(bareTakings(large).revenue) / 100,
              deriveTakings(large.bills, kDay, large.orders).revenue);
}

void benchListing() {
  QTemporaryDir documents;
  const QDir root(documents.path());
  RunningEnvironment running;  // the sales data folders are named only in a running environment
  running.enter(AppEnvironment::prod);
  const QDate first(2015, 1, 1);
  const int sheets = bench::sized(3650, 40);
  for (int i = 0; i < sheets; ++i) {
    const QDate date = first.addDays(i);
    const QString folder = QStringLiteral("Quorvel Sales Data/%1/%2 %3")
                               .arg(date.year())
                               .arg(date.month(), 2, 10, QLatin1Char('0'))
                               .arg(QLocale::c().monthName(date.month()));
    root.mkpath(folder);
    QFile file(root.filePath(folder + "/" + date.toString(Qt::ISODate) + "-sales-3fa85c1d.csv"));
    if (file.open(QIODevice::WriteOnly)) file.write("\xEF\xBB\xBF" "day,orders\n");
  }
  std::size_t listed = 0, walked = 0;
  const QString salesFolder = root.filePath("Quorvel Sales Data");
  bench::interleave("listing 3,650 saved sheets",
                    {"QDirIterator walk reading size and time",
                     [&] {
                       QDirIterator it(salesFolder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
                       qint64 bytes = 0;
                       while (it.hasNext()) {
                         it.next();
                         bytes += it.fileInfo().size();
                         if (it.fileInfo().lastModified().isValid()) ++walked;
                       }
                       walked += std::size_t(bytes > 0);
                     },
                     {}},
                    {"exportedFilesIn", [&] { listed += exportedFilesIn(root.path(), running).files.size(); }, {}},
                    11, 2, 2);
  std::printf("  (%zu listed, %zu walked)\n", listed, walked);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchTakings();
  benchListing();
  return bench::exitCode();
}
