#pragma once

#include <vector>

namespace quorvel {

// Columns of a grid of equal cards at a width: the first choice (most first) that fits, else
// the last choice; at least 1 and never more than there are cards.
int cardGridColumns(double width, double minCardWidth, const std::vector<int>& columnChoices, double gap,
                    int cardCount);

}  // namespace quorvel
