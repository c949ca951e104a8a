#pragma once

#include "features/compliance/takings/day_takings.h"

#include <QString>

#include <vector>

namespace quorvel {

// What the takings card shows of one day, every word and amount written out.
struct TakingsCardTexts {
  QString total;
  QString cash;  // "Cash £12.00"
  QString card;
  std::int64_t cashPence = 0;  // the bar's weights; both 0 shows one grey bar
  std::int64_t cardPence = 0;
  QString voidsAmount;
  QString voidsCount;  // "1 order", "0 orders"
  QString refundsAmount;
  QString refundsCount;  // "1 ticket", "2 tickets"
  QString discounts;
  QString ordersLine;  // "3 paid orders · tables 2 · takeout 1"
  bool operator==(const TakingsCardTexts&) const = default;
};

TakingsCardTexts takingsCardTexts(const DayTakings& takings, const QString& currencySymbol);

// One of the card's small figures: voids, refunds, discounts given.
struct TakingsTile {
  QString key;
  QString title;
  QString amount;
  QString count;  // empty: the tile shows no count line
  bool operator==(const TakingsTile&) const = default;
};

std::vector<TakingsTile> takingsTiles(const TakingsCardTexts& texts);
// Three tiles a row from 480 wide, else one.
int takingsTileColumns(double width);

}  // namespace quorvel
