#pragma once

#include <QString>
#include <QVariant>

namespace quorvel {

// An answer's own price beside its dish's default, both signed: "+£1.00 (default +£0.50)".
QString ownPriceText(const QString& currencySymbol, double ownPrice, double defaultPrice);

// The line a price shows from the currency fact (the business settings' symbol): the amount
// once the symbol is known, empty while it loads, "Couldn't load the price" when it failed.
QString priceLine(int currencyState, const QString& currencySymbol, double amount, bool showPlus);
QString ownPriceLine(int currencyState, const QString& currencySymbol, double ownPrice, double defaultPrice);

}  // namespace quorvel
