/*
 * Builds price lines that wait for the currency. Until the currency state is Known, asyncText
 * supplies the line; after that the amount is formatted with the symbol.
 */
#include "shared/widgets/price_text.h"

#include "core/format/money_format.h"
#include "shared/widgets/async_data_view.h"

namespace quorvel {
namespace {

const QString kWhat = QStringLiteral("the price");

}  // namespace

QString ownPriceText(const QString& currencySymbol, double ownPrice, double defaultPrice) {
  // The true argument asks for a plus sign on both amounts.
  return formatMoney(ownPrice, currencySymbol, true) + QStringLiteral(" (default ") +
         formatMoney(defaultPrice, currencySymbol, true) + QStringLiteral(")");
}

QString priceLine(int currencyState, const QString& currencySymbol, double amount, bool showPlus) {
  // Checked before formatting, so an amount never appears beside a symbol that hasn't loaded.
  if (currencyState != AsyncFact::Known) return asyncText(currencyState, QString(), kWhat);
  return formatMoney(amount, currencySymbol, showPlus);
}

QString ownPriceLine(int currencyState, const QString& currencySymbol, double ownPrice, double defaultPrice) {
  if (currencyState != AsyncFact::Known) return asyncText(currencyState, QString(), kWhat);
  return ownPriceText(currencySymbol, ownPrice, defaultPrice);
}

}  // namespace quorvel
