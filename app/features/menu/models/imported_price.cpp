/*
 * Tells whether an imported dish has a usable price, and stops one that hasn't with a message
 * naming the dish.
 */
#include "features/menu/models/imported_price.h"

#include "core/errors/exceptions.h"
#include "features/menu/models/menu_item_model.h"
#include "core/format/money.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

bool importedPriceRead(double price) {
  // This runs first so that Money::pence only gets finite amounts within kLimit.
  if (!std::isfinite(price) || std::abs(price) > Money::kLimit) return false;
  return Money::pence(price) > 0;
}

bool importedPriceDoubted(const std::vector<std::string>& warnings) {
  // The whole text must match; a longer warning that contains it doesn't count.
  return std::find(warnings.begin(), warnings.end(), kCheckThisPrice) != warnings.end();
}

void requireImportedPrice(const MenuItemModel& dish) {
  if (!importedPriceRead(dish.basePrice)) throw FriendlyMessageException(dish.name + ": Price not read. Enter a price.");
}

}  // namespace quorvel
