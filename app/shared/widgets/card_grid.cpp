/*
 * Picks a column count for equal cards by testing the choices, in their given order, against how
 * many cards fit the width.
 */
#include "shared/widgets/card_grid.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

int cardGridColumns(double width, double minCardWidth, const std::vector<int>& columnChoices, double gap,
                    int cardCount) {
  // A row of n cards has n - 1 gaps, hence the gap added to the width: (1000 + 20) / (300 + 20)
  // gives 3, so choices {4, 2, 1} yield 2.
  const int fit = int(std::floor((width + gap) / (minCardWidth + gap)));
  int columns = columnChoices.empty() ? 1 : columnChoices.back();
  for (int choice : columnChoices) {
    if (choice <= fit) {
      columns = choice;
      break;
    }
  }
  return std::max(1, std::min(columns, std::max(1, cardCount)));
}

}  // namespace quorvel
