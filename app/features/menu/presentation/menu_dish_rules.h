#pragma once

// The Dishes tab's rules without a window: the category chips, the search and chip filter, the
// layout thresholds and which menu actions the owner and other editors are offered.

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_item_model.h"

#include <QString>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace quorvel {

inline const std::string kAllDishesChip = "All";
inline const std::string kUncategorizedChip = "Uncategorized";

struct DishChip {
  std::string key;
  std::string label;
  bool operator==(const DishChip&) const = default;
};

// "All", then each category in the order given, then "Uncategorized" when a dish has none.
std::vector<DishChip> dishChips(const std::vector<MenuCategoryModel>& categories, bool anyUncategorized);
// The selected key when a chip has it, else "All" (the stored key is kept for when it returns).
std::string shownChipKey(const std::vector<DishChip>& chips, const std::string& selectedKey);

// The dishes with the lower-case texts a search looks at, made once per change of the lists (at
// the first search, as a list opened without one needs none) so a keystroke only compares.
class DishSearchIndex {
 public:
  DishSearchIndex() = default;
  DishSearchIndex(const std::vector<MenuItemModel>& dishes, const std::vector<MenuCategoryModel>& categories);
  // Entries point into the index's own categories: moving keeps them, copying would not.
  DishSearchIndex(const DishSearchIndex&) = delete;
  DishSearchIndex& operator=(const DishSearchIndex&) = delete;
  DishSearchIndex(DishSearchIndex&&) = default;
  DishSearchIndex& operator=(DishSearchIndex&&) = default;

  // Positions (in the dish list) of the dishes that pass the search and the chip, in list order.
  // The search is trimmed and lower-cased; empty passes every dish.
  std::vector<std::size_t> shown(const QString& search, const std::string& chipKey) const;
  bool anyUncategorized() const { return anyUncategorized_; }
  // The category of the dish at `position`, or none when it is missing.
  const MenuCategoryModel* categoryOf(std::size_t position) const;

 private:
  struct Entry {
    std::string rawName;
    std::string rawDescription;
    QString name;
    QString category;
    QString description;
    const MenuCategoryModel* category_ = nullptr;
    std::string categoryId;
  };
  // The lower-case texts, filled by the first search.
  void lowerCase() const;

  mutable std::vector<Entry> entries_;
  mutable bool lowered_ = false;
  std::map<std::string, MenuCategoryModel> categories_;
  bool anyUncategorized_ = false;
};

// The top bar puts the search beside the controls from 620 px; the list is a table from 860 px.
bool dishTopBarInOneRow(double width);
bool dishListAsTable(double width);

struct MenuActionsOffered {
  bool importMenu = true;
  bool restore = false;
  bool deleteMenu = false;
  bool operator==(const MenuActionsOffered&) const = default;
};
// Import for every editor; Restore for the owner with copies; Delete for the owner with dishes.
MenuActionsOffered menuActionsOffered(bool owner, bool hasCopies, bool hasDishes);

}  // namespace quorvel
