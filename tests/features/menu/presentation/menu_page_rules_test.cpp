// The Menu page's rules without a window: chips, the dish filter, the layout thresholds, the
// menu actions, the category order and its drop, the default selection and detail, and where a
// choice is used.
#include "features/menu/presentation/menu_category_rules.h"
#include "features/menu/presentation/menu_choice_rules.h"
#include "features/menu/presentation/menu_dish_rules.h"
#include "menu_page_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::menuCategory;
using testing::menuDish;

// The rules are plain functions over lists, so the tests call them directly and compare the
// results with literal values; no window or container is made. These two lists are shared by the
// chip, filter, selection and grouping tests, which rely on their order: Mains before Drinks, and
// dishes known by their position.
const std::vector<MenuCategoryModel> kCategories{menuCategory("c-main", "Mains"), menuCategory("c-drink", "Drinks")};
// d3 names a category that is not in the list above, which makes it the uncategorized dish. Words
// such as "smoked" occur only in a description, so a match on them can't come from a name.
const std::vector<MenuItemModel> kDishes{
    menuDish("d1", "Burger", "c-main", 9, {}, "Beef patty with smoked cheese"),
    menuDish("d2", "Cola", "c-drink", 2),
    menuDish("d3", "Mystery", "gone"),
    menuDish("d4", "Lemonade", "c-drink", 3, {}, "Fresh"),
};

std::vector<std::string> keysOf(const std::vector<DishChip>& chips) {
  std::vector<std::string> keys;
  for (const DishChip& chip : chips) keys.push_back(chip.key);
  return keys;
}

TEST(DishChips, AllThenOwnerOrderThenUncategorizedOnlyWithAnOrphan) {
  EXPECT_EQ(keysOf(dishChips(kCategories, true)), (std::vector<std::string>{"All", "c-main", "c-drink", "Uncategorized"}));
  EXPECT_EQ(keysOf(dishChips(kCategories, false)), (std::vector<std::string>{"All", "c-main", "c-drink"}));
  // Index 1, because All always takes the first place.
  EXPECT_EQ(dishChips(kCategories, false)[1].label, "Mains");
  // A selected chip that is gone shows All; the stored key still wins once it is back.
  EXPECT_EQ(shownChipKey(dishChips({kCategories[1]}, false), "c-main"), "All");
  EXPECT_EQ(shownChipKey(dishChips(kCategories, false), "c-main"), "c-main");
}

// The expected result is a list of positions in kDishes, not of ids, in the order of that list.
struct FilterCase {
  const char* name;
  const char* search;
  std::string chip;
  std::vector<std::size_t> shown;
};

class DishFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(DishFilter, KeepsListOrder) {
  // The index takes the categories too, because a search also matches the name of a dish's
  // category.
  const DishSearchIndex index(kDishes, kCategories);
  EXPECT_EQ(index.shown(QString::fromUtf8(GetParam().search), GetParam().chip), GetParam().shown);
}

// "drink" is in no dish's name or description, yet finds positions 1 and 3 through the category
// Drinks. Chip and search must both match: c-drink gives 1 and 3, and "lemon" leaves 3. Spaces
// around the text are ignored, and a text of spaces alone filters nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DishFilter,
    ::testing::Values(FilterCase{"Everything", "", "All", {0, 1, 2, 3}},
                      FilterCase{"SpacesFilterNothing", "   ", "All", {0, 1, 2, 3}},
                      FilterCase{"NameAnyCase", "  cOLa ", "All", {1}},
                      FilterCase{"DescriptionOnly", "smoked", "All", {0}},
                      FilterCase{"CategoryName", "drink", "All", {1, 3}},
                      FilterCase{"Chip", "", "c-drink", {1, 3}},
                      FilterCase{"ChipAndSearch", "lemon", "c-drink", {3}},
                      FilterCase{"UncategorizedChip", "", "Uncategorized", {2}},
                      FilterCase{"NothingFound", "pizza", "All", {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(DishFilter, IndexKnowsOrphansAndSurvivesAMove) {
  DishSearchIndex index(kDishes, kCategories);
  EXPECT_TRUE(index.anyUncategorized());
  // Position 2 is Mystery. An unknown category gives null, so callers have to check before they
  // read a name.
  EXPECT_EQ(index.categoryOf(2), nullptr);
  DishSearchIndex moved = std::move(index);
  ASSERT_NE(moved.categoryOf(0), nullptr);
  EXPECT_EQ(moved.categoryOf(0)->name, "Mains");
  // Its texts are lower-cased at the first search, after the move: a category's name still finds
  // its dishes.
  EXPECT_EQ(moved.shown(QStringLiteral("MAINS"), "All"), (std::vector<std::size_t>{0}));
  // Burger alone has a known category, so the answer depends on the dishes given and not on the
  // categories.
  EXPECT_FALSE(DishSearchIndex({kDishes[0]}, kCategories).anyUncategorized());
}

TEST(DishLayout, ThresholdsAreInclusive) {
  // Each pair takes the threshold and one less: 860 gives a table and 859 does not.
  EXPECT_TRUE(dishListAsTable(860));
  EXPECT_FALSE(dishListAsTable(859));
  EXPECT_TRUE(dishTopBarInOneRow(620));
  EXPECT_FALSE(dishTopBarInOneRow(619));
}

TEST(MenuActions, OwnerGetsRestoreWithCopiesAndDeleteWithDishes) {
  EXPECT_EQ(menuActionsOffered(true, true, true), (MenuActionsOffered{true, true, true}));
  EXPECT_EQ(menuActionsOffered(true, false, false), (MenuActionsOffered{true, false, false}));
  // Copies and dishes are both there, yet someone who isn't the owner gets just the first action,
  // which all three calls offer.
  EXPECT_EQ(menuActionsOffered(false, true, true), (MenuActionsOffered{true, false, false}));
}

std::vector<std::string> idsOf(const std::vector<MenuCategoryModel>& categories) {
  std::vector<std::string> ids;
  for (const MenuCategoryModel& category : categories) ids.push_back(category.id);
  return ids;
}

TEST(CategoryOrder, PendingOrderFirstThenTheRestSkippingUnknownIds) {
  const std::vector<MenuCategoryModel> list{menuCategory("a", "A"), menuCategory("b", "B"), menuCategory("c", "C")};
  EXPECT_EQ(idsOf(shownCategoryOrder(list, std::nullopt)), (std::vector<std::string>{"a", "b", "c"}));
  // "gone" is skipped and "b", which the pending order doesn't name, follows at the end. A
  // category added meanwhile is therefore still shown.
  EXPECT_EQ(idsOf(shownCategoryOrder(list, std::vector<std::string>{"c", "gone", "a"})),
            (std::vector<std::string>{"c", "a", "b"}));
}

// The target is a position in the list without the dragged row. For 0 to 2, taking out "a" leaves
// b, c, d, and putting it back at 2 gives b, c, a, d.
TEST(CategoryOrder, DropMovesTheDraggedRowToItsPlaceAmongTheOthers) {
  const std::vector<std::string> ids{"a", "b", "c", "d"};
  EXPECT_EQ(droppedOrder(ids, 0, 2), (std::vector<std::string>{"b", "c", "a", "d"}));
  EXPECT_EQ(droppedOrder(ids, 3, 0), (std::vector<std::string>{"d", "a", "b", "c"}));
  EXPECT_EQ(droppedOrder(ids, 1, 3), (std::vector<std::string>{"a", "c", "d", "b"}));
  // Dropping a row on its own place gives no order, as do a negative row and a target equal to the
  // length, so there is nothing to store.
  EXPECT_EQ(droppedOrder(ids, 2, 2), std::nullopt);
  EXPECT_EQ(droppedOrder(ids, -1, 0), std::nullopt);
  EXPECT_EQ(droppedOrder(ids, 0, 4), std::nullopt);
}

TEST(CategoryOrder, HandlesOnlyForEditorsWithTwoOrMoreWhileNotBusy) {
  EXPECT_TRUE(categoryReorderAllowed(true, false, 2));
  EXPECT_FALSE(categoryReorderAllowed(true, false, 1));
  EXPECT_FALSE(categoryReorderAllowed(false, false, 5));
  // Five categories and an editor would allow it; being busy alone forbids it.
  EXPECT_FALSE(categoryReorderAllowed(true, true, 5));
}

TEST(CategorySelection, DefaultsAndDetails) {
  // With nothing selected the first category wins even though there are uncategorized dishes. They
  // are chosen only when there is no category, and without either the selection stays empty.
  EXPECT_EQ(defaultCategorySelection(std::nullopt, kCategories, true), "c-main");
  EXPECT_EQ(defaultCategorySelection(std::nullopt, {}, true), kUncategorizedMarker);
  EXPECT_EQ(defaultCategorySelection(std::nullopt, {}, false), std::nullopt);
  EXPECT_EQ(defaultCategorySelection(std::string("c-drink"), kCategories, false), "c-drink");
  EXPECT_EQ(kUncategorizedMarker.size(), 14u);

  // The marker is never looked up among the categories: whether uncategorized dishes exist decides
  // between their list and the message that there are none.
  EXPECT_EQ(categoryDetailFor(kUncategorizedMarker, kCategories, true), CategoryDetail::uncategorized);
  EXPECT_EQ(categoryDetailFor(kUncategorizedMarker, kCategories, false), CategoryDetail::noUncategorized);
  EXPECT_EQ(categoryDetailFor(std::string("c-main"), kCategories, false), CategoryDetail::category);
  EXPECT_EQ(categoryDetailFor(std::nullopt, {}, false), CategoryDetail::noCategories);
  // An id that is selected but not in the list means a deleted category, which is told apart from
  // having no selection at all.
  EXPECT_EQ(categoryDetailFor(std::string("gone"), kCategories, false), CategoryDetail::deletedElsewhere);
}

TEST(ChoiceUse, CategoriesThenDishesAskingItOutsideThem) {
  const std::vector<MenuCategoryModel> categories{menuCategory("a", "Mains", {"size"}),
                                                  menuCategory("b", "Drinks", {"size"}), menuCategory("c", "Sides")};
  const std::vector<MenuItemModel> dishes{menuDish("1", "Fries", "c", 3, {"size"}),
                                          menuDish("2", "Steak", "a", 20, {"size"}),  // covered by Mains
                                          menuDish("3", "Tea", "b")};
  // Fries counts because Sides doesn't ask for the size. Steak is already covered by Mains, and
  // Tea has no choice of its own, which leaves 1.
  EXPECT_EQ(choiceUseOf("size", dishes, categories), (ChoiceUse{{"Mains", "Drinks"}, 1}));
  EXPECT_EQ(choiceUseOf("other", dishes, categories), (ChoiceUse{{}, 0}));
}

TEST(ChoiceDishGroups, ByCategoryThenUncategorizedAndOnlyThoseWithAMatch) {
  // A blank search keeps every dish: Burger under Mains, Cola and Lemonade under Drinks, and
  // Mystery in a last group whose category is null.
  const auto groups = choiceDishGroups(kDishes, kCategories, "  ");
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].category->id, "c-main");
  EXPECT_EQ(groups[1].dishes.size(), 2u);
  EXPECT_EQ(groups[2].category, nullptr);
  const auto colas = choiceDishGroups(kDishes, kCategories, "COLA");
  // Mains and the uncategorized group have no match and are left out, not returned empty.
  ASSERT_EQ(colas.size(), 1u);
  EXPECT_EQ(colas[0].dishes[0]->id, "d2");
  EXPECT_TRUE(choiceDishGroups(kDishes, kCategories, "nothing like it").empty());
}

}  // namespace
}  // namespace quorvel
