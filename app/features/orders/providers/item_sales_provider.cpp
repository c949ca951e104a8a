/*
 * Turns the open business day into two month keys, watches the sales counts of both months and
 * ranks them into one list of dish ids. The dependencies are followed with ref.watch, so a new
 * day, a new repository or new counts lead to a new ranking. Counts that are still loading or have
 * failed are read as empty, so the ranking does not wait for them.
 */
#include "features/orders/providers/item_sales_provider.h"

#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/platform/clock.h"
#include "core/providers/providers.h"
#include "features/orders/providers/order_flow_neighbours.h"
#include "features/shifts/providers/business_today_provider.h"

namespace quorvel {
namespace {

// A missing day id, or one that is not a valid ISO date, falls back to the clock's local date, so
// there is a month to rank even with no day open.
QDate popularMonthDay(const std::optional<std::string>& dayId) {
  if (dayId) {
    const QDate day = QDate::fromString(QString::fromStdString(*dayId), Qt::ISODate);
    if (day.isValid()) return day;
  }
  return Clock::current().now().toLocalDateTime().date();
}

MonthCounts countsOrEmpty(const AsyncValue<MonthCounts>& counts) {
  return counts.hasValue() ? counts.value() : MonthCounts{};
}

}  // namespace

const ProviderFamily<StreamProvider<MonthCounts>, std::string> monthCountsProvider{
    "monthCountsProvider",
    [](Ref ref, const std::string& month) {
      return salesStream(ref.watch(salesRepositoryProvider), [&](const SalesRepositoryRef& repository) {
        if (repository->businessId().empty()) return Stream<MonthCounts>::value({});
        return repository->watchItemSalesMonth(month);
      });
    },
    ProviderOptions{.autoDispose = true}};

const Provider<std::vector<std::string>> popularItemIdsProvider{
    "popularItemIdsProvider",
    [](Ref& ref) {
      const QDate day = popularMonthDay(ref.watch(openDayIdProvider));
      const MonthCounts thisMonth = countsOrEmpty(ref.watch(monthCountsProvider(itemSalesMonthKey(day))));
      // With 2024-01-15 as the day, the keys are those of January 2024 and December 2023.
      const MonthCounts lastMonth =
          countsOrEmpty(ref.watch(monthCountsProvider(itemSalesMonthKey(previousMonthOf(day)))));
      return rankPopularItems({thisMonth, lastMonth});
    },
    ProviderOptions{.autoDispose = true}};

}  // namespace quorvel
