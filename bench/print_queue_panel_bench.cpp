// The Settings print-queue panel's job list: the open day's tickets sorted newest first by print
// activity, each with its place, print state, clock time and amount, for 100 and 10,000 tickets.
// Baseline, measured in the same run with rounds interleaved: the copy of the queue sorted by the
// same key alone, which any list of the jobs must do. The rows should stay under twice that.
#include "interleaved.h"
#include "core/data/business/business_settings.h"
#include "features/print_queue/presentation/print_queue_panel_model.h"

#include <QGuiApplication>

#include <algorithm>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using namespace quorvel;

std::vector<OrderModel> queueOf(int count) {
  std::vector<OrderModel> queue;
  queue.reserve(std::size_t(count));
  const Instant start = Instant::fromMicrosSinceEpoch(1'767'355'200'000'000);
  for (int i = 0; i < count; ++i) {
    OrderModel order;
    order.id = "order_" + std::to_string(i);
    order.tableId = i % 3 == 0 ? "takeout" : "table_" + std::to_string(i % 40);
    order.tableName = i % 3 == 0 ? "" : "Table " + std::to_string(i % 40);
    order.createdAt = start.plus(std::chrono::seconds(i * 7919 % 86400));
    order.submittedAt = order.createdAt;
    if (i % 4) order.printRequestedAt = order.createdAt.plus(std::chrono::seconds(i % 60));
    order.printStatus = OrderPrintStatus(1 + i % 5);
    for (int line = 0; line < 1 + i % 4; ++line) {
      OrderItemModel item;
      item.id = order.id + "_" + std::to_string(line);
      item.name = "Dish " + std::to_string(line);
      item.quantity = 1 + line;
      item.basePrice = 3.5 + line;
      order.items.push_back(item);
    }
    if (i % 3 == 0) {
      order.takeoutType = TakeoutType::pickup;
      order.taxRate = 0.13;
    }
    queue.push_back(std::move(order));
  }
  return queue;
}

void compare(int count, int operations) {
  const std::vector<OrderModel> queue = queueOf(count);
  BusinessSettings settings;
  settings.currencySymbol = "$";
  settings.taxRate = 0.13;
  std::size_t sink = 0;
  const bench::Side bareSort{"copy sorted by print activity", [&] {
                               std::vector<OrderModel> jobs = queue;
                               std::stable_sort(jobs.begin(), jobs.end(), [](const OrderModel& a, const OrderModel& b) {
                                 return a.printActivityAt() > b.printActivityAt();
                               });
                               sink += jobs.size();
                             }, {}};
  const bench::Side rows{"job rows (sorted, amounts, texts)", [&] {
                           const auto built = printJobRowsOf(newestFirst(queue), settings, &storedPrintView);
                           sink += built.size();
                         }, {}};
  bench::interleave("Print queue panel, " + std::to_string(count) + " tickets", bareSort, rows, 15, operations, 2.0);
  if (sink == 0) std::printf("nothing built\n");
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The baseline's copy of the queue frees and takes back megabytes each operation: with glibc's
  // defaults that crosses the trim and mmap thresholds, which move as the run goes, so some rounds
  // pay for returning memory to the system and fetching it again and others don't. Fixed
  // thresholds well above what either side holds give both the same allocator throughout.
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
  QGuiApplication app(argc, argv);  // the clock texts read the local time zone through Qt
  compare(100, 50);
  compare(10000, 2);
  return bench::exitCode();
}
