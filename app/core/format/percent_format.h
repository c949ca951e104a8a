#pragma once

#include <QString>

namespace quorvel {

// A percentage as staff see it, without the sign: whole numbers as integers ("20", "-5"), others
// rounded to three decimals with trailing zeros dropped ("17.5", "33.333", 12.9996 -> "13").
// Throws ArgumentError for a value that is not finite.
QString formatPercentNumber(double value);

// formatPercentNumber followed by "%".
QString formatPercent(double percent);

// A stored rate (0.2) as a percentage ("20%"); the rounding absorbs the error of the product, so
// 0.07 shows "7%".
QString formatRatePercent(double rate);

}  // namespace quorvel
