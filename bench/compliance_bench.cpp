// The end of the day's own costs, each printed beside its baseline measured in the same run with
// rounds interleaved:
// - a day's takings and top-selling items for 5,000 orders against the same for 500 orders: the
//   work should grow with the day, not faster. Target: at most 15x.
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

#include <cstdio>
#include <string>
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
}

void benchListing() {
  QTemporaryDir documents;
  const QDir root(documents.path());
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
                    {"exportedFilesIn", [&] { listed += exportedFilesIn(root.path()).files.size(); }, {}}, 11, 2, 2);
  std::printf("  (%zu listed, %zu walked)\n", listed, walked);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  enterEnvironment(AppEnvironment::prod);
  benchTakings();
  benchListing();
  return bench::exitCode();
}
