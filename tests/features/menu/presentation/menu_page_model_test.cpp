// The Menu page's view models over fed menu lists: the Dishes tab's chips, filter, rows and
// actions for each kind of member, the Categories and Choices tabs' selection, order and
// unsaved-change registration.
#include "menu_page_fixture.h"

#include "features/menu/presentation/menu_category_rules.h"
#include "support/list_edits.h"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// Each test opens the page, feeds menu lists through the fixture and reads back what the tab
// models show, comparing it with literal values. A feed replaces the lists it names and leaves the
// others: feedCategories() keeps the dishes of the last feed, which is how a change made elsewhere
// is played. Selections and searches live in the tab models and carry over from one feed to the
// next, so the steps inside a test depend on their order.
class MenuPageModel : public MenuPageFixture {};

// Reads one value through the list model by row and role, so the tests check what a view would be
// given and not the model's inner state.
QVariant roleOf(MenuDishesTabModel& tab, int row, MenuDishRows::Role role) {
  return tab.rows()->data(tab.rows()->index(row), role);
}

TEST_F(MenuPageModel, DishesFollowTheChipAndAReturningCategoryIsSelectedAgain) {
  open();
  feed({menuDish("d1", "Burger", "c-main"), menuDish("d2", "Cola", "c-drink"), menuDish("d3", "Tea", "c-drink")},
       {menuCategory("c-main", "Mains"), menuCategory("c-drink", "Drinks")});
  // The asterisk marks the selected chip; before any selection that is All.
  EXPECT_EQ(chipKeys(), (std::vector<std::string>{"All*", "c-main", "c-drink"}));
  dishes().selectChip("c-drink");
  EXPECT_EQ(shownDishIds(), (std::vector<std::string>{"d2", "d3"}));

  // Deleted on another tablet: All shows, its dishes are uncategorized, and the key is kept.
  feedCategories({menuCategory("c-main", "Mains")});
  EXPECT_EQ(chipKeys(), (std::vector<std::string>{"All*", "c-main", "Uncategorized"}));
  EXPECT_EQ(shownDishIds(), (std::vector<std::string>{"d1", "d2", "d3"}));
  // Row 1 is d2, whose categoryId is still "c-drink". The label comes from looking that id up in
  // the fed categories, so an id with no match reads as Uncategorized.
  EXPECT_EQ(roleOf(dishes(), 1, MenuDishRows::CategoryRole).toString(), "Uncategorized");

  feedCategories({menuCategory("c-main", "Mains"), menuCategory("c-drink", "Drinks")});
  // No selectChip() call comes before this: the kept key alone selects the chip again. The
  // Uncategorized chip goes, since d2 and d3 have their category back.
  EXPECT_EQ(chipKeys(), (std::vector<std::string>{"All", "c-main", "c-drink*"}));
  EXPECT_EQ(shownDishIds(), (std::vector<std::string>{"d2", "d3"}));

  // Switching tabs keeps the search and the chip.
  dishes().setSearch("tea");
  page_->setCurrentTab(2);
  page_->setCurrentTab(0);
  EXPECT_EQ(dishes().search(), "tea");
  EXPECT_EQ(shownDishIds(), (std::vector<std::string>{"d3"}));
}

TEST_F(MenuPageModel, RowsCountEffectiveChoicesAndShowStatus) {
  open();
  auto hidden = menuDish("d2", "Soup", "c", 4, {"own"});
  hidden.isAvailable = false;
  // Two from the category and one own that repeats one of them: 2; one own only: 1.
  feed({menuDish("d1", "Pizza", "c", 9, {"size"}), hidden}, {menuCategory("c", "Mains", {"size", "crust"})});
  EXPECT_EQ(roleOf(dishes(), 0, MenuDishRows::ChoicesRole).toString(), "2 choices");
  EXPECT_EQ(roleOf(dishes(), 0, MenuDishRows::StatusRole).toString(), "Active");
  // Soup counts "size" and "crust" from its category plus its own "own". A hidden dish keeps its
  // row and its count; just its status differs.
  EXPECT_EQ(roleOf(dishes(), 1, MenuDishRows::ChoicesRole).toString(), "3 choices");
  EXPECT_EQ(roleOf(dishes(), 1, MenuDishRows::StatusRole).toString(), "Hidden");
  feed({menuDish("d3", "Tea", "c", 2, {"milk"})}, {menuCategory("c", "Drinks")});
  // The new feed replaced both lists, so row 0 is now Tea. Its category has no choices any more,
  // which leaves "milk" and the singular wording.
  EXPECT_EQ(roleOf(dishes(), 0, MenuDishRows::ChoicesRole).toString(), "1 choice");
  feed({menuDish("d4", "Water", "c", 1)}, {menuCategory("c", "Drinks")});
  // A dish with no choices gives an empty text, not "0 choices".
  EXPECT_EQ(roleOf(dishes(), 0, MenuDishRows::ChoicesRole).toString(), "");
}

// Keeps the order of the entries, so comparing the result checks the order of the menu as well as
// its content.
std::vector<QString> actionValues(MenuDishesTabModel& tab) {
  std::vector<QString> values;
  for (const MenuActionEntry& entry : tab.menuActions()) values.push_back(entry.value);
  return values;
}

TEST_F(MenuPageModel, MenuActionsForTheOwnerAndOthers) {
  open({.owner = true, .editable = true});
  feed({}, {menuCategory("c", "Mains")}, {menuChoice("x", "Size")});
  // No dishes: no Delete Menu even with categories and choices; no copies: no Restore.
  EXPECT_EQ(actionValues(dishes()), (std::vector<QString>{"import"}));
  EXPECT_TRUE(dishes().empty());
  EXPECT_TRUE(dishes().editable());
  // The copies arrive before the dish, and both conditions are then met at once: one copy brings
  // "restore" and one dish brings "delete".
  giveCopies({MenuCopySummary{"copy-1", Instant::fromMicrosSinceEpoch(1), 3}});
  feedDishes({menuDish("d1", "Burger", "c")});
  EXPECT_EQ(actionValues(dishes()), (std::vector<QString>{"import", "restore", "delete"}));
  // A search that finds nothing empties the list even though the menu has dishes.
  dishes().setSearch("zzz");
  EXPECT_TRUE(dishes().empty());
  // The actions depend on the whole menu, not on the filtered rows: "delete" stays while the
  // search hides d1.
  EXPECT_EQ(actionValues(dishes()), (std::vector<QString>{"import", "restore", "delete"}));
}

TEST_F(MenuPageModel, OtherEditorsOnlyImportAndViewersEditNothing) {
  open({.owner = false, .editable = true});
  feed({menuDish("d1", "Burger", "c")}, {menuCategory("c", "Mains")});
  giveCopies({MenuCopySummary{"copy-1", Instant::fromMicrosSinceEpoch(1), 3}});
  // The same dish and copy give an owner all three actions, so here the owner flag alone takes
  // away "restore" and "delete".
  EXPECT_EQ(actionValues(dishes()), (std::vector<QString>{"import"}));
  // The page goes before the container, because its models are given the container as a plain
  // pointer and must not outlive it. The next open() then starts with a different viewer.
  page_.reset();
  container_.reset();
  open({.owner = false, .editable = false});
  feed({menuDish("d1", "Burger", "c")}, {menuCategory("c", "Mains")});
  EXPECT_FALSE(dishes().editable());
  EXPECT_FALSE(categories().editable());
  EXPECT_FALSE(categories().reorderAllowed());
}

TEST_F(MenuPageModel, AFailedListShowsTheFailureInEveryTabAndRetryListensAgain) {
  open();
  // Only the dish list fails, yet all three tabs report it, since each one needs the dishes as
  // well as its own list.
  failDishes();
  EXPECT_EQ(dishes().menuFact()->state(), AsyncFact::Failed);
  EXPECT_EQ(categories().listsFact()->state(), AsyncFact::Failed);
  EXPECT_EQ(choices().listsFact()->state(), AsyncFact::Failed);
  // Counted after the failure, so the listens made while opening are not taken for the retry's.
  const std::size_t listens = repo_->items.made.size();
  dishes().retry();
  settle();
  EXPECT_GT(repo_->items.made.size(), listens);
}

TEST_F(MenuPageModel, CategoriesSelectTheFirstOrUncategorizedAndSayWhenOneIsGone) {
  open();
  feed({}, {});
  EXPECT_EQ(categories().detail(), MenuCategoriesTabModel::EmptyDetail);
  EXPECT_EQ(categories().emptyMessage(), "No categories yet. Tap New Category to add the first one.");
  // There is still no category, but d1 names one that doesn't exist, so the uncategorized entry
  // becomes the default selection.
  feedDishes({menuDish("d1", "Lost", "gone")});
  EXPECT_EQ(categories().detail(), MenuCategoriesTabModel::UncategorizedDetail);
  EXPECT_TRUE(categories().uncategorizedSelected());
  EXPECT_EQ(categories().uncategorizedSubtitle(), "1 dish");

  feed({menuDish("d1", "Burger", "a")}, {menuCategory("a", "Mains"), menuCategory("b", "Drinks")});
  // A selection once made is kept: d1 now has a category and two categories are there, but the
  // uncategorized entry stays selected and has nothing left to show.
  EXPECT_EQ(categories().selectedId(), QString::fromStdString(kUncategorizedMarker));
  EXPECT_EQ(categories().emptyMessage(), "No uncategorized dishes.");
  categories().select("b");
  feedCategories({menuCategory("a", "Mains")});
  // The selection does not jump to "a" when "b" disappears. The detail says what happened, while
  // the list beside it still shows Mains with its count.
  EXPECT_EQ(categories().detail(), MenuCategoriesTabModel::EmptyDetail);
  EXPECT_EQ(categories().emptyMessage(), "This category was deleted on another tablet. Choose another.");
  EXPECT_EQ(categories().rows().front().subtitle, "1 dish");
}

// A menu change repaints only the lines it touches: the open category's dishes and the list's
// counts keep their rows, so a line being tapped or scrolled to stays where it is.
TEST_F(MenuPageModel, CategoryListsFollowAChangedDishInPlace) {
  open();
  auto burger = menuDish("d1", "Burger", "a", 9);
  auto chips = menuDish("d2", "Chips", "a", 3);
  auto pie = menuDish("d3", "Pie", "a", 7);
  feed({burger, chips, pie}, {menuCategory("a", "Mains"), menuCategory("b", "Drinks")});
  ASSERT_EQ(categories().selectedId(), "a");
  ASSERT_EQ(categories().categoryDishes().size(), 3u);
  // Both recorders are attached after the first feed, so they hold just the edits that later
  // changes cause.
  ListEdits dishLines(categories().categoryDishModel());
  ListEdits categoryRows(categories().rowModel());

  chips.basePrice = 3.5;
  feedDishes({burger, chips, pie});
  EXPECT_EQ(dishLines.changedRows(), (std::set<int>{1}));
  EXPECT_FALSE(dishLines.reshaped());
  EXPECT_EQ(categories().categoryDishes()[1].price, 3.5);
  // A price is no part of a category's row: Mains still counts three dishes, so its row is left
  // alone.
  EXPECT_TRUE(categoryRows.changedRows().empty());
  EXPECT_FALSE(categoryRows.reshaped());

  // Moved to Drinks: its line leaves the open category, and both counts change in their rows.
  dishLines.clear();
  pie.categoryId = "b";
  feedDishes({burger, chips, pie});
  EXPECT_TRUE(dishLines.reshaped());
  // The line leaves without the whole list being shown afresh, so the lines of Burger and Chips
  // stay as they are.
  EXPECT_FALSE(dishLines.shownAfresh());
  EXPECT_TRUE(dishLines.changedRows().empty());
  EXPECT_EQ(categories().categoryDishes().size(), 2u);
  // Mains goes from three dishes to two and Drinks from none to one, so both rows change in place.
  EXPECT_EQ(categoryRows.changedRows(), (std::set<int>{0, 1}));
  EXPECT_FALSE(categoryRows.reshaped());
  EXPECT_EQ(categories().rows()[1].subtitle, "1 dish");

  // A staged colour repaints the selected row and the two swatches whose ring moves.
  categoryRows.clear();
  ListEdits swatches(categories().swatchModel());
  categories().pickColour(0xFF457B9D);
  EXPECT_EQ(categoryRows.changedRows(), (std::set<int>{0}));
  EXPECT_EQ(swatches.changedRows(), (std::set<int>{0, 3}));
  EXPECT_FALSE(swatches.reshaped());
}

// Ticking a dish without a category changes that line alone.
TEST_F(MenuPageModel, AnUncategorizedTickChangesItsLineAlone) {
  open();
  feed({menuDish("d1", "Lost", "gone"), menuDish("d2", "Stray", "gone")}, {menuCategory("a", "Mains")});
  // With a category present the default selection is that category, so the uncategorized entry has
  // to be selected by hand.
  categories().selectUncategorized();
  settle();
  ASSERT_EQ(categories().detail(), MenuCategoriesTabModel::UncategorizedDetail);
  ListEdits lines(categories().uncategorizedDishModel());
  categories().toggleDishToMove("d2");
  EXPECT_EQ(lines.changedRows(), (std::set<int>{1}));
  EXPECT_FALSE(lines.reshaped());
  EXPECT_TRUE(categories().uncategorizedDishList()[1].ticked);
  EXPECT_FALSE(categories().uncategorizedDishList()[0].ticked);
}

TEST_F(MenuPageModel, AFailedReorderShowsTheStoredOrderAndASavedOneIsSent) {
  open();
  feed({}, {menuCategory("a", "A"), menuCategory("b", "B"), menuCategory("c", "C")});
  ASSERT_TRUE(categories().reorderAllowed());
  // While this holds an exception the repository's writes fail with it; null lets them through
  // again.
  repo_->failWrites = std::make_exception_ptr(std::runtime_error("unavailable"));
  categories().drop(0, 2);
  settle();
  std::vector<std::string> shown;
  for (const auto& category : categories().shownCategories()) shown.push_back(category.id);
  EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c"}));
  // With no pending order left, the shown order falls back to the fed list. Otherwise the drop
  // would still show as b, c, a.
  EXPECT_FALSE(categories().pendingOrder());

  repo_->failWrites = nullptr;
  // This drop starts from the stored a, b, c and moves "c" to the front. Had the failed order b,
  // c, a stayed, the same drop would send a, b, c.
  categories().drop(2, 0);
  settle();
  // One entry for two drops: the failed write is not recorded.
  ASSERT_EQ(repo_->orders.size(), 1u);
  EXPECT_EQ(repo_->orders[0], (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(MenuPageModel, ChoicesListWhereEachIsUsedAndSelectTheFirst) {
  open();
  feed({menuDish("d1", "Fries", "c", 3, {"size"})},
       {menuCategory("a", "Mains", {"size"}), menuCategory("b", "Drinks", {"size"}), menuCategory("c", "Sides")},
       {menuChoice("size", "Size"), menuChoice("milk", "Milk")});
  ASSERT_EQ(choices().rows().size(), 2u);
  // Categories come by name in list order. Fries adds "+ 1 dish" because it asks for the size
  // itself while its category, Sides, does not.
  EXPECT_EQ(choices().rows()[0].subtitle, "Mains, Drinks + 1 dish");
  EXPECT_EQ(choices().rows()[1].subtitle, "Not used yet");
  EXPECT_EQ(choices().selectedId(), "size");
  choices().setSearch("fr");
  choices().select("milk");
  // Selecting another choice clears the search typed for the one before.
  EXPECT_EQ(choices().search(), "");
  feed({}, {}, {menuChoice("size", "Size")});
  // "milk" is selected and now gone. "size" is not selected in its place, so there is nothing to
  // show but the message.
  EXPECT_FALSE(choices().shown());
  EXPECT_EQ(choices().emptyMessage(), "This choice was deleted on another tablet. Choose another.");
}

TEST_F(MenuPageModel, EachTabRegistersItsCheckAndAnOldPageLeavesANewOnesAlone) {
  open();
  auto registry = container_->read(unsavedDraftsProvider);
  EXPECT_FALSE(anyUnsaved());
  // A newer page registers over the old one; the old page's end must not remove it.
  auto newer = std::make_unique<MenuManagementModel>();
  newer->useContainer(container_.get());
  settle();
  bool newerDirty = true;
  // The check is registered with the newer tab as its owner, and it answers from a local flag, so
  // a true result can come only from this registration.
  registry->registerDraft(UnsavedDraft::menuChoice, DraftCheck{newer->choices(), [&] { return newerDirty; }});
  page_.reset();
  // The old page's end removes a check only if it is the owner. If it cleared the kind as a whole,
  // this would be false.
  EXPECT_TRUE(registry->any({UnsavedDraft::menuChoice}));
  newer.reset();
  // The flag is still true, so false here means that the check itself was removed.
  EXPECT_FALSE(registry->any({UnsavedDraft::menuCategory, UnsavedDraft::menuChoice}));
}

}  // namespace
}  // namespace quorvel::testing
