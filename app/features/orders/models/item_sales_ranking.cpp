/*
 * Builds padded month keys, steps back one month, and ranks item ids by their counts summed over
 * several months.
 */
#include "features/orders/models/item_sales_ranking.h"

#include <QString>

#include <algorithm>

namespace quorvel {

std::string itemSalesMonthKey(const QDate& date) {
  // The month is padded to two digits: March 2024 gives "2024-03".
  return QStringLiteral("%1-%2").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0')).toStdString();
}

QDate previousMonthOf(const QDate& date) {
  // Both branches return day 1, so 31 March can't become an invalid 31 February.
  if (date.month() == 1) return QDate(date.year() - 1, 12, 1);
  return QDate(date.year(), date.month() - 1, 1);
}

std::vector<std::string> rankPopularItems(const std::vector<MonthCounts>& months) {
  std::map<std::string, double> totals;
  for (const auto& month : months)
    for (const auto& [id, count] : month) totals[id] += count;
  std::vector<std::pair<std::string, double>> kept;
  // Items whose counts cancel out or fall below zero are left out.
  for (const auto& [id, total] : totals)
    if (total > 0) kept.emplace_back(id, total);
  // The map is in id order already; a stable sort by total keeps it for equal totals.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> ids;
  ids.reserve(kept.size());
  for (auto& entry : kept) ids.push_back(std::move(entry.first));
  return ids;
}

}  // namespace quorvel
