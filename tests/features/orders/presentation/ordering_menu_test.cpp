/*
 * Checks the rules that turn menu, table and ranking data into what the ordering screen shows.
 * Most tests pass plain values to free functions and compare the result, while DishTileList is a
 * stateful model whose row signals are counted between two updates. The pieces form a chain: the
 * chip in effect and the search text choose the dishes, the dishes become tiles, and the list
 * model moves from the old tiles to the new ones. Special chips share one key space with category
 * ids ("All", "__favourites__", "__popular__", "Uncategorized"), and "takeout" does the same among
 * table ids.
 */
#include "core/theme/color_rules.h"
#include "features/menu/models/category_order.h"
#include "features/orders/presentation/dish_tile_list.h"
#include "features/orders/presentation/ordering_menu.h"
#include "ordering_test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::menuCategory;
using testing::menuDish;

using Dishes = AsyncValue<std::vector<MenuItemModel>>;

// Wraps the map as loaded data, in contrast to CategoryColours::loading(), which the tests use for
// colours that haven't arrived. Values are 0xAARRGGBB.
CategoryColours colours(std::map<std::string, std::uint32_t> stored) { return CategoryColours::data(std::move(stored)); }

TEST(CategoryStyleTest, StoredColourPaletteAndNeutral) {
  const CategoryColours stored = colours({{"Drinks", 0xFF123456}});
  // The name is trimmed before the lookup, so stray spaces don't lose a stored colour.
  EXPECT_EQ(categoryStyleFor("  Drinks ", stored), QColor::fromRgba(0xFF123456));
  // Not stored: the palette by the lower-case name's code units, so case and anagrams agree.
  EXPECT_EQ(categoryStyleFor("Soups", stored), categoryStyleFor("soups", CategoryColours::loading()));
  EXPECT_EQ(categoryStyleFor("Soups", stored), categoryStyleFor("Puoss", stored));
  int sum = 0;
  // For "drinks" the codes are 100 + 114 + 105 + 110 + 107 + 115 = 651, and 651 % 20 = 11, so the
  // twelfth palette entry is expected. Changing the sum or the palette's order would recolour
  // categories that have no stored colour.
  for (const char c : std::string("drinks")) sum += c;
  EXPECT_EQ(categoryStyleFor("Drinks", CategoryColours::loading()), QColor::fromRgba(kCategoryPalette[sum % 20]));
  // A blank name gets the neutral colour before the palette is tried, whether or not the stored
  // colours have loaded.
  EXPECT_EQ(categoryStyleFor("   ", stored), QColor::fromRgba(0xFF64748B));
  EXPECT_EQ(categoryStyleFor("", CategoryColours::loading()), QColor::fromRgba(0xFF64748B));
}

TEST(PopularTest, TopPopularAndEffectiveChip) {
  std::vector<MenuItemModel> available;
  std::vector<std::string> ranked;
  for (int i = 0; i < 15; ++i) {
    available.push_back(menuDish("d" + std::to_string(i), "Dish " + std::to_string(i), "c"));
    // The ranking runs against the menu's order, d14 down to d0, so a result in menu order would
    // be noticed.
    ranked.push_back("d" + std::to_string(14 - i));
  }
  // Placed first so that it would take one of the twelve places if the ranking were cut before
  // unavailable dishes are dropped. Dropping it first leaves d14 to d3, which is twelve.
  ranked.insert(ranked.begin(), "gone");  // a dish no longer on sale
  const std::set<std::string> availableIds = [&] {
    std::set<std::string> ids;
    for (const auto& dish : available) ids.insert(dish.id);
    return ids;
  }();
  const std::vector<std::string> top = topPopularIds(ranked, availableIds);
  ASSERT_EQ(top.size(), 12u);
  EXPECT_EQ(top.front(), "d14");
  EXPECT_EQ(top.back(), "d3");
  EXPECT_TRUE(hasPopular(ranked, Dishes::data(available)));
  EXPECT_EQ(topPopularIdSet(ranked, Dishes::data(available)).size(), 12u);

  struct Case {
    const char* name;
    std::vector<std::string> ranked;
    Dishes dishes;
    bool has;
  };
  // In these cases there is nothing popular to offer. A ranking alone isn't enough: until the
  // dishes have loaded, none of them counts as available.
  const std::vector<Case> cases{
      {"empty ranking", {}, Dishes::data(available), false},
      {"dishes loading", ranked, Dishes::loading(), false},
      {"none of the ranking available", {"gone", "older"}, Dishes::data(available), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hasPopular(c.ranked, c.dishes), c.has);
    EXPECT_TRUE(topPopularIdSet(c.ranked, c.dishes).empty());
  }
  // Just the popular chip falls back to "All" when its list is empty. A category key passes
  // through unchecked, even for a category that is gone; the dish filter then shows nothing and no
  // chip is selected.
  EXPECT_EQ(effectiveChipKey("__popular__", {}), "All");
  EXPECT_EQ(effectiveChipKey("__popular__", top), "__popular__");
  EXPECT_EQ(effectiveChipKey("gone-category", {}), "gone-category");
}

TEST(ShownDishesTest, SearchAndChipsCombine) {
  // "Dumplings" names the category "lost", which is missing from the map below, so it stands for a
  // dish whose category was removed.
  const std::vector<MenuItemModel> dishes{
      menuDish("a", "Apple Pie", "desserts", 4, {}, "Warm, with CUSTARD"),
      menuDish("b", "Burger", "mains", 9),
      menuDish("c", "Cola", "drinks", 2),
      menuDish("d", "Dumplings", "lost", 6, {}, "steamed"),
  };
  const std::map<std::string, MenuCategoryModel> byId{{"desserts", menuCategory("desserts", "Desserts", 0, 0)},
                                                      {"mains", menuCategory("mains", "Mains", 0, 1)},
                                                      {"drinks", menuCategory("drinks", "Drinks", 0, 2)}};
  // Favourites are a set and say nothing about order, so their dishes come out in menu order, a
  // then c. Popular is a list, and its own order, d then b, is kept.
  const std::set<std::string> favourites{"c", "a"};
  const std::vector<std::string> popular{"d", "b"};
  const std::vector<SearchableDish> searchable = searchableDishes(dishes);
  struct Case {
    const char* name;
    QString query;
    std::string chip;
    std::vector<std::string> shown;
  };
  // Search looks in name and description, ignoring case and outer spaces, and narrows what the
  // chip lets through. "Dumplings" appears under "Uncategorized" but not under the key "lost",
  // because a chip for an unknown category matches nothing even while a dish still names it.
  const std::vector<Case> cases{
      {"all, blank query", "  ", "All", {"a", "b", "c", "d"}},
      {"a description word in other case", "custard", "All", {"a"}},
      {"name in other case, trimmed", " BURG ", "All", {"b"}},
      {"favourites", "", "__favourites__", {"a", "c"}},
      {"favourites and search", "col", "__favourites__", {"c"}},
      {"popular in its order", "", "__popular__", {"d", "b"}},
      {"a category", "", "mains", {"b"}},
      {"uncategorized: no known category", "", "Uncategorized", {"d"}},
      {"a category that vanished", "", "gone", {}},
      {"a removed category whose dishes still name it", "", "lost", {}},
      {"no match", "zzz", "All", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> shown;
    for (const MenuItemModel* dish : shownDishes(searchable, c.query, {c.chip, &favourites, &popular, &byId}))
      shown.push_back(dish->id);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(MenuChipsTest, OrderSelectionAndLooks) {
  const std::vector<MenuCategoryModel> categories{menuCategory("mains", "Mains", 0xFF2563EB, 0),
                                                  menuCategory("drinks", "Drinks", 0xFFFFFFFF, 1)};
  const CategoryColours stored = colours({{"Mains", 0xFF2563EB}, {"Drinks", 0xFFFFFFFF}});
  // Writes the chips as text, with "*" after a selected one, so one comparison covers order,
  // presence and selection.
  auto keys = [](const std::vector<MenuChip>& chips) {
    std::vector<std::string> list;
    for (const auto& chip : chips) list.push_back(chip.key + (chip.selected ? "*" : ""));
    return list;
  };
  struct Case {
    const char* name;
    // Null means the categories couldn't be loaded, which is different from an empty list.
    const std::vector<MenuCategoryModel>* categories;
    bool uncategorised;
    bool popular;
    std::string effective;
    std::vector<std::string> keys;
  };
  // The popular chip stays while it is in effect even when there are no popular dishes, so the
  // current selection keeps a chip on screen. The "gone" case has no starred key at all: an
  // unknown selection doesn't fall back to "All" here.
  const std::vector<Case> cases{
      {"everything", &categories, true, true, "mains",
       {"All", "__favourites__", "__popular__", "mains*", "drinks", "Uncategorized"}},
      {"no popular dishes", &categories, false, false, "All", {"All*", "__favourites__", "mains", "drinks"}},
      {"popular kept while it is in effect", &categories, false, false, "__popular__",
       {"All", "__favourites__", "__popular__*", "mains", "drinks"}},
      {"categories failed", nullptr, false, true, "All", {"All*", "__favourites__", "__popular__"}},
      {"a vanished category selects nothing", &categories, false, false, "gone",
       {"All", "__favourites__", "mains", "drinks"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys(menuChips(c.categories, c.uncategorised, c.popular, c.effective, stored)), c.keys);
  }
  // Without the popular chip the positions are 0 "All", 1 favourites, 2 "mains", 3 "drinks" and 4
  // "Uncategorized"; the indexes below rely on that.
  const std::vector<MenuChip> chips = menuChips(&categories, true, false, "mains", stored);
  EXPECT_EQ(chips[2].fill, QColor::fromRgba(0xFF2563EB));  // selected: filled with its colour
  EXPECT_EQ(chips[2].textColor, colors::textOn(QColor::fromRgba(0xFF2563EB)));
  // "Drinks" isn't selected, so its white is first turned into a resting fill, with black text on
  // it.
  EXPECT_EQ(chips[3].fill, colors::restingChipFill(QColor::fromRgba(0xFFFFFFFF)));
  EXPECT_EQ(chips[3].textColor, QColor(Qt::black));
  EXPECT_EQ(chips[4].color, QColor::fromRgba(0xFF64748B));  // "Uncategorized" in the neutral colour
  EXPECT_EQ(chips[1].label, "Favourites");
}

TEST(DishTileTest, PillChoicesAndBadges) {
  // The "size" choice belongs to the category, so a burger with no choices of its own still has
  // some.
  const MenuCategoryModel mains = menuCategory("mains", "Mains", 0xFF2563EB, 0, {"size"});
  const MenuCategoryModel drinks = menuCategory("drinks", "Drinks", 0xFF0F9D58, 1);
  const std::map<std::string, MenuCategoryModel> byId{{"mains", mains}, {"drinks", drinks}};
  const CategoryColours stored = colours({{"Mains", 0xFF2563EB}, {"Drinks", 0xFF0F9D58}});
  struct Case {
    const char* name;
    MenuItemModel dish;
    bool categoriesFailed;
    QString pill;
    bool choices;
    QColor colour;
  };
  // Choices count from either the dish or its category. When categories failed to load, Water is
  // marked as having choices although it has none in the normal case: the category can't be
  // checked, so the tile asks instead of skipping a choice.
  const std::vector<Case> cases{
      {"choices through the category", menuDish("b", "Burger", "mains"), false, "Mains", true,
       QColor::fromRgba(0xFF2563EB)},
      {"own choices", menuDish("c", "Cola", "drinks", 2, {"ice"}), false, "Drinks", true, QColor::fromRgba(0xFF0F9D58)},
      {"no choices", menuDish("w", "Water", "drinks"), false, "Drinks", false, QColor::fromRgba(0xFF0F9D58)},
      {"no category", menuDish("x", "Special", "lost"), false, "Uncategorized", false, QColor::fromRgba(0xFF64748B)},
      {"categories failed: no pill, neutral, always asks", menuDish("w", "Water", "drinks"), true, "", true,
       QColor::fromRgba(0xFF64748B)},
  };
  // Each case twice over one menu's shared looks: a look kept for a category gives the same tile.
  CategoryLooks looks;
  // The failed case needs its own store. Water's category is "drinks" in both cases, but here it
  // has no pill and the neutral colour, so a look kept from one would be wrong for the other.
  CategoryLooks failedLooks;
  // The second pass meets looks already kept by the first. Cola and Water share the "drinks" look
  // yet differ in hasChoices, so a dish's own choices must not end up in what is kept for the
  // category.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const DishTile tile = dishTile(c.dish, c.categoriesFailed ? nullptr : &byId, stored, {"b"}, {"b", "w"});
      EXPECT_EQ(tile.pill, c.pill);
      EXPECT_EQ(tile.hasChoices, c.choices);
      EXPECT_EQ(tile.color, c.colour);
      EXPECT_EQ(tile.textColor, colors::textOn(c.colour));
      EXPECT_EQ(dishTile(c.dish, c.categoriesFailed ? nullptr : &byId, stored, {"b"}, {"b", "w"},
                         c.categoriesFailed ? &failedLooks : &looks),
                tile);
    }
  }
  const DishTile burger = dishTile(menuDish("b", "Burger", "mains"), &byId, stored, {"b"}, {"b"});
  EXPECT_TRUE(burger.popular);
  EXPECT_TRUE(burger.favourite);
}

TEST(MenuBodyTest, PromptsHintsAndGrid) {
  struct Case {
    const char* name;
    bool tablesEmpty;
    std::string tableId;
    bool hasTable;
    bool anyShown;
    bool menuEmpty;
    QString query;
    std::string chip;
    MenuBody body;
  };
  // The cases show which condition wins. Having no tables comes before an unknown table id, so
  // "t9" gives addTable there and chooseTable once tables exist. A takeout draft counts as having
  // a table and gets past both. After that an empty menu wins over no results, and the favourites
  // hint appears only while the search is blank; " " counts as blank.
  const std::vector<Case> cases{
      {"no tables, no takeout draft", true, "", false, true, false, "", "All", MenuBody::addTable},
      {"no tables, a draft on a vanished table", true, "t9", false, true, false, "", "All", MenuBody::addTable},
      {"no tables, takeout draft shows the menu", true, "takeout", true, true, false, "", "All", MenuBody::grid},
      {"no table chosen", false, "", false, true, false, "", "All", MenuBody::chooseTable},
      {"unknown table id behaves as none", false, "t9", false, true, false, "", "All", MenuBody::chooseTable},
      {"empty menu", false, "t1", true, false, true, "", "All", MenuBody::emptyMenu},
      {"every dish unavailable", false, "t1", true, false, false, "", "All", MenuBody::noResults},
      {"favourites empty, blank search", false, "t1", true, false, false, " ", "__favourites__", MenuBody::noFavourites},
      {"favourites empty, a search", false, "t1", true, false, false, "x", "__favourites__", MenuBody::noResults},
      {"shown dishes", false, "t1", true, true, false, "", "All", MenuBody::grid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(menuBodyOf(c.tablesEmpty, c.tableId, c.hasTable, c.anyShown, c.menuEmpty, c.query, c.chip), c.body);
  }
}

TEST(TableSelectorTest, DraftTableAndLooks) {
  TableModel t1;
  t1.id = "t1";
  t1.name = "T1";
  // The copy keeps the name "T1", so the lookups below tell the tables apart by id.
  TableModel t2 = t1;
  t2.id = "t2";
  const std::vector<TableModel> tables{t1, t2};
  // Takeout is found even with an empty table list, since it is built in and not one of the stored
  // tables.
  EXPECT_EQ(draftTableOf("takeout", {})->name, "Takeout");
  EXPECT_EQ(draftTableOf("t2", tables)->id, "t2");
  EXPECT_FALSE(draftTableOf("", tables));
  EXPECT_FALSE(draftTableOf("t9", tables));

  TableSessionModel visit;
  visit.id = "v1";
  visit.tableId = "t1";
  // Keyed by the table's id, not by the visit's, because the look is found from the table.
  const std::map<std::string, TableSessionModel> open{{"t1", visit}};
  using Reserved = AsyncValue<std::set<std::string>>;
  struct Case {
    const char* name;
    TableModel table;
    Reserved reserved;
    QRgb colour;
    QString status;
  };
  // Earlier reasons win. Takeout ignores the reservations, so their loading state doesn't show.
  // Table t1 is both open and reserved and reads "Occupied". Failed and loading reservations share
  // one grey and differ in the text alone, so neither passes for "Available".
  const std::vector<Case> cases{
      {"takeout", TableModel::takeout(), Reserved::loading(), 0xFF4F46E5, ""},
      {"open visit", t1, Reserved::data({"t1"}), 0xFFB45309, "Occupied"},
      {"reserved", t2, Reserved::data({"t2"}), 0xFF475569, "Reserved"},
      {"available", t2, Reserved::data({}), 0xFF15803D, "Available"},
      {"reservations failed", t2, Reserved::error(std::make_exception_ptr(std::runtime_error("x"))), 0xFF6B7280,
       "Couldn't load"},
      {"reservations loading", t2, Reserved::loading(), 0xFF6B7280, "Loading..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TableLook look = tableLookOf(c.table, open, c.reserved);
    EXPECT_EQ(look.color, QColor::fromRgba(c.colour));
    EXPECT_EQ(look.status, c.status);
  }
}

DishTile tileOf(const std::string& id, const QString& name = "Dish") {
  DishTile tile;
  tile.id = id;
  tile.name = name;
  return tile;
}

// Each letter becomes one dish id, so "bdf" makes three tiles with the ids b, d and f.
std::vector<DishTile> tilesOf(const std::string& ids) {
  std::vector<DishTile> tiles;
  for (const char id : ids) tiles.push_back(tileOf(std::string(1, id)));
  return tiles;
}

// Each letter's place in the alphabet: the rank the screen gives a dish by its place in the menu.
std::vector<std::uint32_t> ranksOf(const std::string& ids) {
  // "bdf" gives 1, 3, 5, which rises as the menu does, while "cab" gives 2, 0, 1, which doesn't.
  // Ids must be lower-case letters, since a smaller character would wrap round to a huge rank.
  std::vector<std::uint32_t> ranks;
  for (const char id : ids) ranks.push_back(std::uint32_t(id - 'a'));
  return ranks;
}

// The grid keeps its delegates: rows come and go in place; only a reorder or a scatter resets.
// Matched by id, and by rank (walking both lists) when both are in the menu's order.
TEST(DishTileListTest, UpdatesInPlace) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    int removed;
    int inserted;
    int resets;
  };
  // From "abcd" to "acde" b goes and e comes, one row each way. "abcdef" to "bdf" takes out three
  // separate rows and still counts as in place, but the long list loses 13 scattered rows out of
  // 26, and there one reset replaces the many small removals.
  const std::vector<Case> cases{
      {"filtered down", "abcdef", "bdf", 3, 0, 0},
      {"filtered back", "bdf", "abcdef", 0, 3, 0},
      {"one out, one in", "abcd", "acde", 1, 1, 0},
      {"same rows", "abc", "abc", 0, 0, 0},
      {"reordered", "abc", "cab", 0, 0, 1},
      {"scattered over a long list", "abcdefghijklmnopqrstuvwxyz", "acegikmoqsuwy", 0, 0, 1},
  };
  for (const Case& c : cases) {
    for (const bool ranked : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (ranked ? " by rank" : " by id"));
      DishTileList list;
      // An empty rank list asks for matching by id. The last argument is the menu's version, and
      // ranks can be compared only between updates that carry the same one.
      list.apply(tilesOf(c.before), ranked ? ranksOf(c.before) : std::vector<std::uint32_t>{}, 1);
      // The spies start after the first update, so filling the empty list isn't counted.
      QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
      QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
      QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
      list.apply(tilesOf(c.after), ranked ? ranksOf(c.after) : std::vector<std::uint32_t>{}, 1);
      int removedRows = 0;
      // The signal carries parent, first and last row, both ends included, so rows 0 to 2 count as
      // 3. Adding up rows instead of signals keeps the expected number the same however the
      // removals are grouped.
      for (const auto& args : removed) removedRows += args[2].toInt() - args[1].toInt() + 1;
      int insertedRows = 0;
      for (const auto& args : inserted) insertedRows += args[2].toInt() - args[1].toInt() + 1;
      EXPECT_EQ(removedRows, c.removed);
      EXPECT_EQ(insertedRows, c.inserted);
      EXPECT_EQ(reset.count(), c.resets);
      EXPECT_EQ(list.tiles(), tilesOf(c.after));
    }
  }

  // Ranks of another version of the menu mean other dishes: rows are matched by id again.
  DishTileList versions;
  versions.apply(tilesOf("abc"), {0, 1, 2}, 1);
  QSignalSpy removedFromOld(&versions, &QAbstractItemModel::rowsRemoved);
  QSignalSpy insertedNew(&versions, &QAbstractItemModel::rowsInserted);
  // Both updates carry ranks 0, 1, 2, but under version 2 rank 0 is x and no longer a. Trusting
  // the ranks would treat a's row as x's; matching by id removes a and inserts x.
  versions.apply(tilesOf("xbc"), {0, 1, 2}, 2);
  EXPECT_EQ(removedFromOld.count(), 1);
  EXPECT_EQ(insertedNew.count(), 1);
  EXPECT_EQ(versions.tiles(), tilesOf("xbc"));

  DishTileList list;
  list.apply(tilesOf("abc"));
  QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
  std::vector<DishTile> renamed = tilesOf("abc");
  // The id stays the same while the content changes, so the row must be kept and reported as
  // changed. One signal for row 1 means its neighbours aren't redrawn.
  renamed[1].name = "Renamed";
  list.apply(renamed);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  EXPECT_EQ(list.data(list.index(1), DishTileList::NameRole).toString(), "Renamed");
}

TEST(SummaryTest, ItemCountLine) {
  // Zero takes the plural; 1 alone takes the singular.
  EXPECT_EQ(itemCountLine(0), "0 items in cart");
  EXPECT_EQ(itemCountLine(1), "1 item in cart");
  EXPECT_EQ(itemCountLine(3), "3 items in cart");
}

}  // namespace
}  // namespace quorvel
