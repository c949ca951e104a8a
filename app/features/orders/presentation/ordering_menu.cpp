/*
 * Turns menu, table and reservation data into what an ordering screen draws, using free functions
 * that keep no state between calls. The chosen chip first passes through effectiveChipKey, and the
 * resulting key then drives the chips, the dish filter and the choice of body. Search works on
 * entries prepared by searchableDishes, which point back at the caller's dishes. Inputs that may
 * still be loading or have failed come as an AsyncValue or a null pointer, and each function
 * settles for itself what their absence means.
 */
#include "features/orders/presentation/ordering_menu.h"

#include "core/providers/known.h"
#include "core/theme/color_rules.h"
#include "features/menu/models/category_order.h"
#include "features/menu/models/dish_choices.h"

#include <algorithm>

namespace quorvel {

namespace {

// Written as 0xAARRGGBB; the leading FF makes each colour opaque.
constexpr QRgb kNeutralSlate = 0xFF64748B;
constexpr QRgb kAllChipColour = 0xFF111827;
constexpr QRgb kFavouritesColour = 0xFFE6A817;
constexpr QRgb kPopularColour = 0xFFE0632F;

// The length is passed along because a string_view need not end in a null byte.
QString trimmedText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed(); }

}  // namespace

QColor categoryStyleFor(std::string_view name, const CategoryColours& colours) {
  const QString trimmed = trimmedText(name);
  // Stored colours are looked up before the empty-name test, so one stored under an empty name
  // would win over the slate. This lookup respects case, while the palette pick below does not.
  if (factState(colours) == FactState::known) {
    const auto& stored = colours.value();
    const auto found = stored.find(trimmed.toStdString());
    if (found != stored.end()) return QColor::fromRgba(found->second);
  }
  if (trimmed.isEmpty()) return QColor::fromRgba(kNeutralSlate);
  std::size_t index = 0;
  // Taking the remainder at each step gives the same result as reducing the full sum, without a
  // growing number. With a palette of 10, "ab" goes 97 to 7, then 7 + 98 = 105 to 5, and 195
  // leaves 5 as well. Letter order does not count, so anagrams share a colour, and resizing the
  // palette recolours names without a stored colour.
  for (const QChar unit : trimmed.toLower()) index = (index + unit.unicode()) % kCategoryPalette.size();
  return QColor::fromRgba(kCategoryPalette[index]);
}

std::vector<std::string> topPopularIds(const std::vector<std::string>& ranked,
                                       const std::set<std::string>& availableIds) {
  std::vector<std::string> top;
  for (const std::string& id : ranked) {
    // Counts the ids kept, not those looked at: an unavailable dish gives its place to the next in
    // the ranking.
    if (top.size() == kTopPopularCount) break;
    if (availableIds.count(id)) top.push_back(id);
  }
  return top;
}

namespace {

std::set<std::string> availableIdsOf(const std::vector<MenuItemModel>& dishes) {
  std::set<std::string> ids;
  for (const MenuItemModel& dish : dishes) ids.insert(dish.id);
  return ids;
}

}  // namespace

bool hasPopular(const std::vector<std::string>& ranked, const AsyncValue<std::vector<MenuItemModel>>& available) {
  if (ranked.empty() || factState(available) != FactState::known) return false;
  const std::set<std::string> ids = availableIdsOf(available.value());
  // Stops at the first hit. True exactly when topPopularIds would return at least one id for the
  // same input.
  return std::any_of(ranked.begin(), ranked.end(), [&ids](const std::string& id) { return ids.count(id) > 0; });
}

std::set<std::string> topPopularIdSet(const std::vector<std::string>& ranked,
                                      const AsyncValue<std::vector<MenuItemModel>>& available) {
  if (ranked.empty() || factState(available) != FactState::known) return {};
  const std::vector<std::string> top = topPopularIds(ranked, availableIdsOf(available.value()));
  // The set is for quick membership tests and loses the rank order; sorting under Popular needs
  // the vector.
  return {top.begin(), top.end()};
}

std::string effectiveChipKey(const std::string& chosen, const std::vector<std::string>& topPopular) {
  // Other keys pass unchecked, even that of a category that is gone; passesChip then lets no dish
  // through once the categories are known.
  if (chosen == chip_keys::popular && topPopular.empty()) return std::string(chip_keys::all);
  return chosen;
}

std::vector<SearchableDish> searchableDishes(const std::vector<MenuItemModel>& dishes) {
  std::vector<SearchableDish> searchable;
  // Each entry keeps a pointer into dishes, so that vector must outlive the result and must not be
  // resized meanwhile.
  searchable.reserve(dishes.size());
  for (const MenuItemModel& dish : dishes)
    searchable.push_back({&dish, QString::fromStdString(dish.name).toLower(),
                          QString::fromStdString(dish.description).toLower()});
  return searchable;
}

namespace {

bool passesChip(const MenuItemModel& dish, const ChipFilter& chip) {
  if (chip.key == chip_keys::all) return true;
  // A missing list lets nothing through here and under Popular.
  if (chip.key == chip_keys::favourites) return chip.favourites && chip.favourites->count(dish.id);
  if (chip.key == chip_keys::popular)
    return chip.topPopular && std::find(chip.topPopular->begin(), chip.topPopular->end(), dish.id) != chip.topPopular->end();
  // Without the categories no dish can be matched to one, so each counts as uncategorized.
  if (chip.key == chip_keys::uncategorized) return !chip.categoriesById || !chip.categoriesById->count(dish.categoryId);
  // A category that left the menu shows nothing, even while its dishes still name it.
  if (chip.categoriesById && !chip.categoriesById->count(chip.key)) return false;
  return dish.categoryId == chip.key;
}

}  // namespace

std::vector<const MenuItemModel*> shownDishes(const std::vector<SearchableDish>& dishes, const QString& query,
                                              const ChipFilter& chip) {
  const QString needle = query.trimmed().toLower();
  std::vector<const MenuItemModel*> shown;
  for (const SearchableDish& entry : dishes) {
    if (!needle.isEmpty() && !entry.lowerName.contains(needle) && !entry.lowerDescription.contains(needle)) continue;
    if (!passesChip(*entry.dish, chip)) continue;
    shown.push_back(entry.dish);
  }
  if (chip.key == chip_keys::popular && chip.topPopular) {
    const auto& top = *chip.topPopular;
    // The position in the ranking, found by a linear search that stays cheap for a list this
    // short. With top {c, a}, dishes a and c get ranks 1 and 0 and are shown as c, a.
    auto rank = [&top](const MenuItemModel* dish) {
      return std::size_t(std::find(top.begin(), top.end(), dish->id) - top.begin());
    };
    std::stable_sort(shown.begin(), shown.end(),
                     [&rank](const MenuItemModel* a, const MenuItemModel* b) { return rank(a) < rank(b); });
  }
  return shown;
}

std::vector<MenuChip> menuChips(const std::vector<MenuCategoryModel>* categories, bool hasUncategorised,
                                bool showPopular, const std::string& effectiveKey, const CategoryColours& colours) {
  std::vector<MenuChip> chips;
  auto add = [&](std::string key, QString label, MenuChip::Kind kind, QColor base) {
    MenuChip chip;
    chip.key = std::move(key);
    chip.label = std::move(label);
    chip.kind = kind;
    chip.color = base;
    // Reads chip.key because key has been moved from; it is set before fill, which depends on it.
    chip.selected = chip.key == effectiveKey;
    // Only a resting category is toned down. The other kinds keep their full colour, so for them
    // fill equals base and the text colour is right either way.
    chip.fill = kind == MenuChip::category && !chip.selected ? colors::restingChipFill(base) : base;
    chip.textColor = colors::textOn(kind == MenuChip::category ? chip.fill : base);
    chips.push_back(std::move(chip));
  };
  add(std::string(chip_keys::all), QStringLiteral("All"), MenuChip::all, QColor::fromRgba(kAllChipColour));
  add(std::string(chip_keys::favourites), QStringLiteral("Favourites"), MenuChip::favourites,
      QColor::fromRgba(kFavouritesColour));
  // The chip in effect stays visible even when showPopular is false, so the selection cannot point
  // at a chip that is not there.
  if (showPopular || effectiveKey == chip_keys::popular)
    add(std::string(chip_keys::popular), QStringLiteral("Popular"), MenuChip::popular, QColor::fromRgba(kPopularColour));
  if (categories) {
    for (const MenuCategoryModel& category : *categories)
      add(category.id, QString::fromStdString(category.name), MenuChip::category,
          categoryStyleFor(category.name, colours));
  }
  if (hasUncategorised)
    add(std::string(chip_keys::uncategorized), QStringLiteral("Uncategorized"), MenuChip::category,
        categoryStyleFor("", colours));
  return chips;
}

DishTile dishTile(const MenuItemModel& dish, const std::map<std::string, MenuCategoryModel>* categoriesById,
                  const CategoryColours& colours, const std::set<std::string>& topPopular,
                  const std::set<std::string>& favourites, CategoryLooks* looks) {
  const MenuCategoryModel* category = nullptr;
  if (categoriesById) {
    const auto found = categoriesById->find(dish.categoryId);
    if (found != categoriesById->end()) category = &found->second;
  }
  // A view into the map's own string, or empty for a missing category, so nothing is copied per
  // tile.
  const std::string_view categoryName = category ? std::string_view(category->name) : std::string_view();
  const auto lookOf = [&] {
    CategoryLook look;
    look.color = categoryStyleFor(categoryName, colours);
    look.textColor = colors::textOn(look.color);
    look.pillFill = colors::cardChipFill(look.color);
    // Three outcomes: no pill text without the categories, "Uncategorized" for an unknown or
    // nameless category, else the name.
    if (categoriesById)
      look.pill = categoryName.empty() ? QStringLiteral("Uncategorized")
                                       : QString::fromUtf8(categoryName.data(), qsizetype(categoryName.size()));
    return look;
  };
  CategoryLook made;
  const CategoryLook* look = &made;
  if (looks) {
    // The map's transparent comparison finds a string_view without building a string, and its
    // entries do not move, so the pointer taken below stays good. The key is the name alone: start
    // with an empty map whenever the colours or the availability of categories change, or tiles
    // keep the old look.
    auto found = looks->find(categoryName);
    if (found == looks->end()) found = looks->emplace(std::string(categoryName), lookOf()).first;
    look = &found->second;
  } else {
    made = lookOf();
  }
  DishTile tile;
  tile.id = dish.id;
  tile.name = QString::fromStdString(dish.name);
  tile.price = dish.basePrice;
  tile.color = look->color;
  tile.textColor = look->textColor;
  tile.pillFill = look->pillFill;
  tile.pill = look->pill;
  // Without the categories, choices that come from one cannot be ruled out, so the tile reports
  // that it has some.
  tile.hasChoices = !categoriesById || !dishChoiceIds(dish, category).empty();
  tile.popular = topPopular.count(dish.id) > 0;
  tile.favourite = favourites.count(dish.id) > 0;
  return tile;
}

MenuBody menuBodyOf(bool tablesEmpty, const std::string& draftTableId, bool draftHasTable, bool anyShown,
                    bool wholeMenuKnownEmpty, const QString& query, const std::string& effectiveKey) {
  // The order of these tests decides. Takeout needs no table on the plan, so an empty plan does
  // not block it.
  if (tablesEmpty && draftTableId != takeoutTableId) return MenuBody::addTable;
  if (!draftHasTable) return MenuBody::chooseTable;
  if (!anyShown && wholeMenuKnownEmpty) return MenuBody::emptyMenu;
  if (anyShown) return MenuBody::grid;
  // A blank search under Favourites gets its own note; with "tea" typed the same chip gives
  // noResults.
  if (query.trimmed().isEmpty() && effectiveKey == chip_keys::favourites) return MenuBody::noFavourites;
  return MenuBody::noResults;
}

std::optional<TableModel> draftTableOf(const std::string& tableId, const std::vector<TableModel>& tables) {
  // Takeout is made on the spot, since it is not looked for among the tables. Either way the
  // caller gets its own copy.
  if (tableId == takeoutTableId) return TableModel::takeout();
  if (tableId.empty()) return std::nullopt;
  for (const TableModel& table : tables)
    if (table.id == tableId) return table;
  return std::nullopt;
}

TableLook tableLookOf(const TableModel& table, const std::map<std::string, TableSessionModel>& openByTable,
                      const AsyncValue<std::set<std::string>>& reserved) {
  if (table.isTakeout()) return {QColor::fromRgba(0xFF4F46E5), QString()};
  // An open session outranks a reservation and does not need the reserved set, so "Occupied" shows
  // even while that set is loading or has failed.
  if (openByTable.count(table.id)) return {QColor::fromRgba(0xFFB45309), QStringLiteral("Occupied")};
  switch (factState(reserved)) {
    case FactState::known:
      if (reserved.value().count(table.id)) return {QColor::fromRgba(0xFF475569), QStringLiteral("Reserved")};
      return {QColor::fromRgba(0xFF15803D), QStringLiteral("Available")};
    case FactState::failed: return {QColor::fromRgba(0xFF6B7280), QStringLiteral("Couldn't load")};
    case FactState::loading: break;
  }
  return {QColor::fromRgba(0xFF6B7280), QStringLiteral("Loading...")};
}

QString itemCountLine(std::int64_t count) {
  // Zero takes the plural: 0 gives "0 items in cart", 1 gives "1 item in cart".
  return QString::number(count) + QStringLiteral(" item") + (count == 1 ? QString() : QStringLiteral("s")) +
         QStringLiteral(" in cart");
}

}  // namespace quorvel
