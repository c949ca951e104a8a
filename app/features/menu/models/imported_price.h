#pragma once

#include <string>
#include <vector>

namespace quorvel {

struct MenuItemModel;

// Whether a price counts as read from an imported menu: more than 0 pence. A price of 0 (or one
// that is no number at all) was not read.
bool importedPriceRead(double price);
// The reading's remark on a dish whose price it read but doubts (taken from a neighbouring
// column, set far from the name, or with a price-like word in the name). The review shows such
// dishes first, with the unread ones.
inline constexpr const char* kCheckThisPrice = "Check this price";
bool importedPriceDoubted(const std::vector<std::string>& warnings);
// Refuses a dish whose price was not read: "<name>: Price not read. Enter a price."
void requireImportedPrice(const MenuItemModel& dish);

}  // namespace quorvel
