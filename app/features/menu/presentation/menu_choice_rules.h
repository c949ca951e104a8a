#pragma once

// The Choices tab's rules without a window: where a choice is used, and the dish groups of its
// "Also on these dishes" section.

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

struct ChoiceUse {
  QStringList categoryNames;  // the categories that carry it, in category order
  std::int64_t ownDishes = 0;  // dishes asking it themselves outside those categories
  bool operator==(const ChoiceUse&) const = default;
};
ChoiceUse choiceUseOf(const std::string& choiceId, const std::vector<MenuItemModel>& dishes,
                      const std::vector<MenuCategoryModel>& categories);

struct ChoiceDishGroup {
  const MenuCategoryModel* category = nullptr;  // none for "Uncategorized"
  std::vector<const MenuItemModel*> dishes;
};
// One group a category (in category order) and then "Uncategorized", each keeping the dishes
// whose lower-case name holds the trimmed, lower-case search; groups left empty are dropped.
std::vector<ChoiceDishGroup> choiceDishGroups(const std::vector<MenuItemModel>& dishes,
                                              const std::vector<MenuCategoryModel>& categories, const QString& search);

// Whether the dish holds own prices for the choice's answers.
bool holdsOwnPricesFor(const MenuItemModel& dish, const std::string& choiceId);
// "Own prices on: " and each dish holding own prices for the choice, in list order, as its name
// and its prices of the answers the choice still has: "Pizza (Large +£2.00, Small +£0.50)".
QString ownPricesLine(const MenuChoice& choice, const std::vector<MenuItemModel>& dishes, const QString& currencySymbol);

}  // namespace quorvel
