#pragma once

// The ordering screen's decisions as plain functions: the colour of a category, the chips and
// the chip in effect, the dishes a search and a chip let through, the tiles, the body under the
// chips, the table selector's looks and the summary's counts.

#include "core/providers/async_value.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_item_model.h"
#include "features/tables/models/table_model.h"
#include "core/sales_domain/table_session_model.h"

#include <QColor>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

namespace chip_keys {
inline constexpr std::string_view all = "All";
inline constexpr std::string_view favourites = "__favourites__";
inline constexpr std::string_view popular = "__popular__";
inline constexpr std::string_view uncategorized = "Uncategorized";
}  // namespace chip_keys

inline constexpr std::size_t kTopPopularCount = 12;
inline constexpr double kWideLayoutWidth = 820;

using CategoryColours = AsyncValue<std::map<std::string, std::uint32_t>>;

// A stored colour of the trimmed name when the colours are known; else a palette colour the
// name's lower-case UTF-16 code units pick; the neutral slate for an empty name.
QColor categoryStyleFor(std::string_view name, const CategoryColours& colours);

// The first 12 ids of the ranking that are ids of available dishes, in rank order.
std::vector<std::string> topPopularIds(const std::vector<std::string>& ranked, const std::set<std::string>& availableIds);
// False for an empty ranking or dishes not known; else whether a ranked dish is available.
bool hasPopular(const std::vector<std::string>& ranked, const AsyncValue<std::vector<MenuItemModel>>& available);
// Empty for an empty ranking or dishes not known; else the top popular ids as a set.
std::set<std::string> topPopularIdSet(const std::vector<std::string>& ranked,
                                      const AsyncValue<std::vector<MenuItemModel>>& available);

// "All" when Popular is chosen but none of its dishes is available; else the chosen key.
std::string effectiveChipKey(const std::string& chosen, const std::vector<std::string>& topPopular);

// A dish with its lower-case name and description, worked out once per menu so a keystroke
// only compares.
struct SearchableDish {
  const MenuItemModel* dish = nullptr;
  QString lowerName;
  QString lowerDescription;
};
std::vector<SearchableDish> searchableDishes(const std::vector<MenuItemModel>& dishes);

struct ChipFilter {
  std::string key;
  const std::set<std::string>* favourites = nullptr;
  const std::vector<std::string>* topPopular = nullptr;
  const std::map<std::string, MenuCategoryModel>* categoriesById = nullptr;
};

// The dishes in list order that match the query (trimmed, lower case; in the name, else in the
// description) and pass the chip; under Popular in the popular order.
std::vector<const MenuItemModel*> shownDishes(const std::vector<SearchableDish>& dishes, const QString& query,
                                              const ChipFilter& chip);

struct MenuChip {
  std::string key;
  QString label;
  enum Kind { all, favourites, popular, category } kind = category;
  QColor color;      // the category colour (the base colour for Favourites and Popular)
  QColor fill;       // selected: the colour; resting category: the resting fill
  QColor textColor;  // on the fill
  bool selected = false;
  bool operator==(const MenuChip&) const = default;
};
// "All", Favourites, Popular (while there are popular dishes or it is in effect), the
// categories in the owner's order, then "Uncategorized" when dishes lack a known category.
std::vector<MenuChip> menuChips(const std::vector<MenuCategoryModel>* categories, bool hasUncategorised,
                                bool showPopular, const std::string& effectiveKey, const CategoryColours& colours);

struct DishTile {
  std::string id;
  QString name;
  double price = 0;
  QString pill;  // empty when the categories failed
  QColor color;
  QColor textColor;
  QColor pillFill;
  bool hasChoices = false;
  bool popular = false;
  bool favourite = false;
  bool operator==(const DishTile&) const = default;
};
// A category's colours and pill, the same on each of its tiles, by category name.
struct CategoryLook {
  QColor color;
  QColor textColor;
  QColor pillFill;
  QString pill;
};
using CategoryLooks = std::map<std::string, CategoryLook, std::less<>>;
// categoriesById none: the categories failed. `looks` keeps each category's look across the tiles
// of one menu, so a menu of thousands works out each colour once.
DishTile dishTile(const MenuItemModel& dish, const std::map<std::string, MenuCategoryModel>* categoriesById,
                  const CategoryColours& colours, const std::set<std::string>& topPopular,
                  const std::set<std::string>& favourites, CategoryLooks* looks = nullptr);

// What stands under the search field.
enum class MenuBody { addTable, chooseTable, emptyMenu, grid, noFavourites, noResults };
MenuBody menuBodyOf(bool tablesEmpty, const std::string& draftTableId, bool draftHasTable, bool anyShown,
                    bool wholeMenuKnownEmpty, const QString& query, const std::string& effectiveKey);

// The draft's table: Takeout, the table with that id, or none (blank or no longer on the plan).
std::optional<TableModel> draftTableOf(const std::string& tableId, const std::vector<TableModel>& tables);

struct TableLook {
  QColor color;
  QString status;
  bool operator==(const TableLook&) const = default;
};
TableLook tableLookOf(const TableModel& table, const std::map<std::string, TableSessionModel>& openByTable,
                      const AsyncValue<std::set<std::string>>& reserved);

// "<n> item" + "s" unless n is 1 + " in cart".
QString itemCountLine(std::int64_t count);

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::MenuItemModel)
Q_DECLARE_METATYPE(quorvel::MenuCategoryModel)
