#pragma once

namespace quorvel {

struct MenuItemModel;

// Whether a price counts as read from an imported menu: more than 0 pence. A price of 0 (or one
// that is no number at all) was not read.
bool importedPriceRead(double price);
// Refuses a dish whose price was not read: "<name>: Price not read. Enter a price."
void requireImportedPrice(const MenuItemModel& dish);

}  // namespace quorvel
