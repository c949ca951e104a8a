#pragma once

// The "Popular" dishes: dish ids ranked by the quantities sold over month counts.

#include <QDate>

#include <map>
#include <string>
#include <vector>

namespace quorvel {

using MonthCounts = std::map<std::string, double>;

// "YYYY-MM" of the date.
std::string itemSalesMonthKey(const QDate& date);
// Day 1 of the month before.
QDate previousMonthOf(const QDate& date);
// Totals per dish id over all maps; ids above 0, largest first, equal totals by id (code units).
std::vector<std::string> rankPopularItems(const std::vector<MonthCounts>& months);

}  // namespace quorvel
