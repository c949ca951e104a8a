/*
 * Checks the step in which the owner looks over a draft before it is imported.
 * MenuImportReviewState groups dishes into rows, takes edits and ticks, checks what is missing
 * from the top down and hands back what was chosen. MenuImportReviewModel offers the same to the
 * screen as list models, and its finish() either asks for focus on the failing row or closes with
 * a result, once. Edits name a dish or choice by its index in the draft, while rows also count
 * headings and shared choices, so many checks set the two numberings side by side.
 */
#include "features/menu_import/presentation/menu_import_review.h"
#include "features/menu_import/presentation/menu_import_review_model.h"

#include "features/menu/models/imported_price.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

MenuImportItemDraft reviewDish(std::string name, std::string category, double price, bool included = true) {
  MenuImportItemDraft item;
  item.name = std::move(name);
  item.category = std::move(category);
  item.basePrice = price;
  item.included = included;
  return item;
}

// The second "mains" repeats the first, " Sides " is already on the menu as "SIDES", and "Old" is
// excluded, so the categories offered for picking have something to merge and something to leave
// out.
MenuImportReviewState stateOf(std::vector<MenuImportItemDraft> items, std::vector<MenuImportPriceChange> changes = {}) {
  MenuImportDraft draft;
  draft.categories = {{"Mains", true}, {"  mains ", true}, {" Sides ", true}, {"Old", false}};
  draft.items = std::move(items);
  draft.warnings = {"Page 2 was blurry"};
  return MenuImportReviewState(std::move(draft), {"Drinks", "SIDES"}, std::move(changes));
}

// Flattens the rows into text, a heading as '#', its label and its count. A dish row holds an
// index into items(), which stays the same however the rows are regrouped.
std::vector<std::string> rowLabels(const MenuImportReviewState& state) {
  std::vector<std::string> labels;
  for (const auto& row : state.rows())
    labels.push_back(row.heading ? "#" + row.label.toStdString() + " " + MenuImportReviewState::groupCountText(row.groupCount).toStdString()
                                 : state.items()[std::size_t(row.dish)].name);
  return labels;
}

TEST(MenuImportReview, PricesTypedInTheRequiredFieldAndTheInlineEditor) {
  // A price of 0 stands for one that wasn't read, so only Soup gets the required field.
  MenuImportReviewState state = stateOf({reviewDish("Soup", "Mains", 0), reviewDish("Pie", "Mains", 4)});
  ASSERT_TRUE(state.showsPriceField(0));
  EXPECT_FALSE(state.showsPriceField(1));
  EXPECT_EQ(state.priceError(0), "Price not read");

  // The rows run one after another on the same dish. Text that can't be used sets the price back
  // to 0 instead of keeping the last good one, as "letters" does after 5.00. A comma works as the
  // decimal point, and 4.999 is rounded to whole pence.
  const struct {
    const char* typed;
    double price;
    const char* error;
  } required[] = {
      {"4.999", 5.00, ""}, {"letters", 0, "Price not read"}, {"2,5", 2.5, ""}, {"-1", 0, "Price not read"},
      // beyond what money holds: not read, nothing throws, and the field says the limit
      {"1e300", 0, "Enter a price of at most 9,000,000,000."},
      {"99999999999", 0, "Enter a price of at most 9,000,000,000."},
      {"", 0, "Price not read"},
  };
  for (const auto& c : required) {
    state.setUnreadPrice(0, c.typed);
    EXPECT_EQ(state.items()[0].basePrice, c.price) << c.typed;
    EXPECT_EQ(state.priceError(0), QString::fromUtf8(c.error)) << c.typed;
    EXPECT_TRUE(state.showsPriceField(0)) << "the field stays once shown";
    // The field keeps the text as typed, even when no price could be made of it.
    EXPECT_EQ(state.unreadPriceText(0), c.typed);
  }

  // Here text that can't be used leaves the price alone, unlike in the required field: "-3" keeps
  // 7.5 and "abc" keeps 8.25. A pound sign and outer blanks are ignored, and "0" is taken as a
  // real price.
  const struct {
    const char* typed;
    double price;
  } inline_[] = {
      {"7,50", 7.5}, {"-3", 7.5}, {" £8.25 ", 8.25}, {"abc", 8.25}, {"1.2.3", 8.25}, {"99999999999", 8.25}, {"0", 0},
  };
  for (const auto& c : inline_) {
    state.editItemPrice(1, c.typed);
    EXPECT_EQ(state.items()[1].basePrice, c.price) << c.typed;
  }
  EXPECT_FALSE(state.showsPriceField(1)) << "a price edited down to 0 is left to the catalogue's check";
}

TEST(MenuImportReview, NamesCategoriesAndGroups) {
  MenuImportReviewState state = stateOf({reviewDish("Soup", "Mains", 3), reviewDish("Chips", " ", 2),
                                         reviewDish("Cola", "", 1, false), reviewDish("Pie", "mains", 4)});
  // Groups follow the order in which their first dish appears. Headings go by the exact text, so
  // "Mains" and "mains" are two groups, while a blank and an empty category share one. Excluded
  // dishes are listed and counted too.
  EXPECT_EQ(rowLabels(state), (std::vector<std::string>{"#Mains 1 item", "Soup", "#Uncategorized 2 items", "Chips",
                                                         "Cola", "#mains 1 item", "Pie"}));
  // A blank name is refused and the old one stays. Otherwise only the ends are trimmed, so the
  // double space inside "Fish  Pie" is kept.
  state.renameItem(0, "   ");
  state.renameItem(3, "  Fish  Pie ");
  EXPECT_EQ(state.items()[0].name, "Soup");
  EXPECT_EQ(state.items()[3].name, "Fish  Pie");

  // The menu's own categories come first in their own spelling, then the included draft ones that
  // aren't there yet. "Sides" folds into "SIDES", the second "mains" into "Mains", and "Old" is
  // left out.
  EXPECT_EQ(state.categoryChoices(), (std::vector<std::string>{"Drinks", "SIDES", "Mains"}));
  EXPECT_TRUE(state.showsCategoryField(1));
  EXPECT_FALSE(state.showsCategoryField(2)) << "an excluded dish needs no category";
  EXPECT_TRUE(state.pickCategory(1, "Mains"));
  EXPECT_FALSE(state.showsCategoryField(1));
  // Picking a category moves the dish at once: Chips now stands after Soup, and both counts
  // follow.
  EXPECT_EQ(rowLabels(state), (std::vector<std::string>{"#Mains 2 items", "Soup", "Chips", "#Uncategorized 1 item",
                                                         "Cola", "#mains 1 item", "Fish  Pie"}));
}

// Dishes whose price the reading doubted lead the list whatever their category, and stay there
// while the owner edits them; the check before import still goes row by row from the top.
TEST(MenuImportReview, DoubtedPricesComeFirst) {
  auto doubted = [](std::string name, std::string category, double price) {
    auto item = reviewDish(std::move(name), std::move(category), price);
    // The price warning is second on purpose: it counts wherever it is in the list, and the other
    // warning doesn't interfere.
    item.warnings = {"Already in your menu", kCheckThisPrice};
    return item;
  };
  MenuImportReviewState state = stateOf({reviewDish("Soup", "Mains", 3), doubted("Fish and Chips Orange Juice", "Mains", 3.2),
                                         reviewDish("Cake", "", 0), doubted("Cola", "", 16)});
  EXPECT_EQ(rowLabels(state),
            (std::vector<std::string>{"#Check these prices 2 items", "Fish and Chips Orange Juice", "Cola", "#Mains 1 item",
                                      "Soup", "#Uncategorized 1 item", "Cake"}));
  // The flag is set on the group's heading and on its dishes alike; row 3 is the Mains heading and
  // lacks it.
  EXPECT_TRUE(state.rows()[0].checkFirst && state.rows()[1].checkFirst && !state.rows()[3].checkFirst);
  EXPECT_TRUE(state.priceDoubted(3));
  EXPECT_FALSE(state.priceDoubted(0));
  // Dishes in the leading group have no category heading above them, so this line says where each
  // belongs.
  EXPECT_EQ(state.categoryLine(1), "Category: Mains");
  EXPECT_EQ(state.categoryLine(3), "Category: Uncategorized");

  state.editItemPrice(1, "16.00");
  EXPECT_TRUE(state.pickCategory(3, "Drinks"));
  EXPECT_EQ(rowLabels(state)[0], "#Check these prices 2 items") << "a looked-at price stays where the owner found it";
  // Cola is higher up and would have failed for want of a category, but Drinks was picked for it
  // above. The first gap left is Cake's price.
  const auto failure = state.check();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(state.items()[std::size_t(failure->dish)].name, "Cake");

  // With one dish and no choices, row 0 is the group's heading and row 1 is Cola. Roles are looked
  // up by name, the way QML reaches them.
  MenuImportReviewModel model({{}, {}, {doubted("Cola", "Drinks", 16)}, {}}, {}, {});
  auto* rows = qobject_cast<QAbstractItemModel*>(model.rows());
  const QHash<int, QByteArray> roles = rows->roleNames();
  const auto role = [&](const QByteArray& name) { return roles.key(name); };
  EXPECT_TRUE(rows->data(rows->index(0, 0), role("checkPrice")).toBool());
  EXPECT_EQ(rows->data(rows->index(1, 0), role("group")).toString(), "Category: Drinks");
  EXPECT_EQ(rows->data(rows->index(1, 0), role("warnings")).toStringList(),
            (QStringList{"Already in your menu", "Check this price"}));
}

TEST(MenuImportReview, CountsChecksAndWhatItClosesWith) {
  MenuImportReviewState state = stateOf(
      {reviewDish("Soup", "Mains", 3), reviewDish("Tea", "Drinks", 0, false), reviewDish("Cake", "", 2)},
      {{"d1", "Cola", "Drinks", 2, 2.5}, {"d2", "Water", "", 1, 0}});
  EXPECT_EQ(state.summaryItemsText(), "2 items");
  EXPECT_EQ(state.summaryCategoriesText(), "4 categories");
  EXPECT_EQ(state.selectedText(), "2 items selected");
  state.setItemIncluded(2, false);
  EXPECT_EQ(state.summaryItemsText(), "1 items");
  EXPECT_EQ(state.selectedText(), "1 item selected");

  // An unread new price can't be ticked.
  state.togglePriceChange(1);
  // Water's new price is 0, so the toggle is ignored instead of being stored and dropped later.
  EXPECT_FALSE(state.priceChangeAccepted(1));
  EXPECT_FALSE(state.priceChangeCanBeTicked(1));
  state.togglePriceChange(0);
  EXPECT_TRUE(state.priceChangeAccepted(0));

  // A dish first shown excluded asks for a price only if it is unread when first included.
  EXPECT_FALSE(state.showsPriceField(1));
  state.setItemIncluded(1, true);
  // Tea has no price and gets the field now that it is included; Cake comes back with its price of
  // 2 and doesn't.
  EXPECT_TRUE(state.showsPriceField(1));
  state.setItemIncluded(2, true);
  EXPECT_FALSE(state.showsPriceField(2));

  // The check walks every dish in row order: Drinks' Tea has no price, Cake no category.
  ASSERT_TRUE(state.check());
  // A failure holds the row, the dish's index and the field. The rows are Mains, Soup, Drinks,
  // Tea, Uncategorized, Cake, so Tea is dish 1 in row 3, and once it has a price Cake is next,
  // dish 2 in row 5.
  EXPECT_EQ(*state.check(), (MenuImportReviewFailure{3, 1, MenuImportReviewField::price}));
  state.setUnreadPrice(1, "1.5");
  EXPECT_EQ(*state.check(), (MenuImportReviewFailure{5, 2, MenuImportReviewField::category}));
  state.pickCategory(2, "Drinks");
  EXPECT_FALSE(state.check());

  const MenuImportReview review = state.review();
  // The draft handed back keeps the order it came in, not the order of the rows, with the edits in
  // place.
  EXPECT_EQ(review.draft.items[1].basePrice, 1.5);
  EXPECT_EQ(review.draft.items[2].category, "Drinks");
  EXPECT_EQ(review.draft.warnings, (std::vector<std::string>{"Page 2 was blurry"}));
  // Only accepted changes are handed back.
  ASSERT_EQ(review.priceChanges.size(), 1u);
  EXPECT_EQ(review.priceChanges[0].id, "d1");
}

TEST(MenuImportReview, ImportNeedsSomethingChosen) {
  // Entries are switched off kind by kind until nothing is left to import; one accepted price
  // change is then enough by itself.
  MenuImportDraft draft;
  draft.categories = {{"Mains", true}};
  draft.choices.resize(1);
  draft.items = {reviewDish("Soup", "Mains", 3)};
  MenuImportReviewState state(draft, {}, {{"d1", "Cola", "", 2, 2.5}});
  EXPECT_TRUE(state.canImport());
  state.setItemIncluded(0, false);
  state.toggleChoice(0);
  EXPECT_TRUE(state.canImport()) << "a category still counts";
  state.toggleCategory(0);
  EXPECT_FALSE(state.canImport());
  state.togglePriceChange(0);
  EXPECT_TRUE(state.canImport());
  EXPECT_FALSE(state.check()) << "nothing included needs nothing";
}

// The screen's model: a failed check asks for focus on the failing row; a passing one closes with
// the review, once.
TEST(MenuImportReviewModel, FinishesOnlyWithEveryRequiredFieldFilled) {
  // All 400 dishes share one category and there are no shared choices, so the list is one heading
  // and then the dishes: dish 399 is in row 400.
  MenuImportDraft draft;
  for (int i = 0; i < 400; ++i) draft.items.push_back(reviewDish("Dish " + std::to_string(i), "Mains", 3));
  draft.items[399].basePrice = 0;  // far below the first screen
  MenuImportReviewModel model(draft, {}, {});
  QSignalSpy focus(&model, &MenuImportReviewModel::focusRequested);
  EXPECT_FALSE(model.finish());
  EXPECT_EQ(focus.count(), 1);
  EXPECT_EQ(model.focusRow(), 400);
  EXPECT_EQ(model.focusField(), "price");
  // The result stays empty until a check passes.
  EXPECT_FALSE(model.result());
  // The edit takes the dish's index, 399, while the model index below takes its row, 400.
  model.setUnreadPrice(399, "2.50");
  auto* rows = qobject_cast<QAbstractItemModel*>(model.rows());
  EXPECT_EQ(rows->data(rows->index(400, 0), MenuImportReviewRows::PriceErrorRole).toString(), "");
  EXPECT_TRUE(model.finish());
  EXPECT_TRUE(model.finishing());
  // After the passing finish() the model no longer offers the import, and a repeated call leaves
  // the result as it was.
  EXPECT_FALSE(model.canImport());
  EXPECT_FALSE(model.finish()) << "a second press does nothing";
  ASSERT_TRUE(model.result());
  EXPECT_EQ(model.result()->draft.items[399].basePrice, 2.5);
}

// The shared choices are the list's first rows: a row's role reads the right choice or dish, a
// toggled choice redraws its own row, and the focus request names the failing dish's list row.
TEST(MenuImportReviewModel, SharedChoicesComeFirstInTheList) {
  MenuImportDraft draft;
  for (const char* name : {"Size", "Milk"}) {
    MenuImportChoiceDraft choice;
    choice.name = name;
    choice.answers = {{"Small", 0, true}, {"Large", 0.5, false}};
    draft.choices.push_back(choice);
  }
  draft.items = {reviewDish("Soup", "Mains", 3), reviewDish("Pie", "Mains", 0)};
  MenuImportReviewModel model(draft, {}, {});
  auto* rows = qobject_cast<QAbstractItemModel*>(model.rows());
  ASSERT_EQ(rows->rowCount(), 2 + 3) << "two choices, the Mains heading, two dishes";
  // Reads one role of one row through the plain item-model interface, as a view would.
  const auto read = [&](int row, int role) { return rows->data(rows->index(row, 0), role); };
  // A choice of -1 marks a row that isn't a choice. Choice and dish numbers each start at 0, so
  // the row alone doesn't say which entry it shows.
  const struct {
    int row;
    int choice;
    bool heading;
    const char* part;
    QString text;  // the choice's name, the heading's label or the dish's name
  } expected[] = {
      {0, 0, false, "Choices", "Size"},     {1, 1, false, "Choices", "Milk"},
      {2, -1, true, "Menu Items", "Mains"}, {3, -1, false, "Menu Items", "Soup"},
      {4, -1, false, "Menu Items", "Pie"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.row);
    EXPECT_EQ(read(e.row, MenuImportReviewRows::ChoiceRole).toInt(), e.choice);
    EXPECT_EQ(read(e.row, MenuImportReviewRows::HeadingRole).toBool(), e.heading);
    EXPECT_EQ(read(e.row, MenuImportReviewRows::PartRole).toString(), e.part);
    // Where the text is found depends on the kind of row: in the choice's detail map, in the
    // heading's label or in the dish's name.
    const QString text = e.choice >= 0 ? read(e.row, MenuImportReviewRows::ChoiceDetailRole).toMap().value("name").toString()
                         : e.heading   ? read(e.row, MenuImportReviewRows::LabelRole).toString()
                                       : read(e.row, MenuImportReviewRows::NameRole).toString();
    EXPECT_EQ(text, e.text);
  }
  EXPECT_FALSE(read(5, MenuImportReviewRows::HeadingRole).isValid()) << "past the end";

  // The first argument of dataChanged is the top left index, from which the tests read the changed
  // row.
  QSignalSpy redrawn(rows, &QAbstractItemModel::dataChanged);
  model.toggleChoice(1);
  ASSERT_EQ(redrawn.count(), 1);
  EXPECT_EQ(redrawn.at(0).at(0).value<QModelIndex>().row(), 1);
  EXPECT_FALSE(read(1, MenuImportReviewRows::ChoiceDetailRole).toMap().value("included").toBool());
  // Pie is dish 1, and its row is 2 choices + 1 heading + 1 dish before it = 4. Choice 1, toggled
  // above, was row 1.
  model.setUnreadPrice(1, "2");
  ASSERT_EQ(redrawn.count(), 2);
  EXPECT_EQ(redrawn.at(1).at(0).value<QModelIndex>().row(), 4) << "Pie's row, after the choices";

  // Emptying the field makes the price unread again, so the check fails at Pie.
  model.setUnreadPrice(1, "");
  EXPECT_FALSE(model.finish());
  EXPECT_EQ(model.focusRow(), 4);
  // The row asked for leads back to dish 1, so the number counts the choice rows as the list does.
  EXPECT_EQ(read(model.focusRow(), MenuImportReviewRows::DishRole).toInt(), 1);
}

// The header's price changes and category chips are lists updated in place: a tick or a toggled
// chip changes that line's roles alone, so the other lines keep their delegates.
TEST(MenuImportReviewModel, HeaderListsChangeTheToggledLineOnly) {
  MenuImportDraft draft;
  draft.categories = {{"Mains", true}, {"Sides", true}};
  draft.items = {reviewDish("Soup", "Mains", 3)};
  // Water has a blank category name and an unread new price, the opposite of Cola in both.
  MenuImportReviewModel model(draft, {}, {{"d1", "Cola", "Drinks", 2, 2.5}, {"d2", "Water", " ", 1, 0}});
  RowList<MenuImportPriceChangeLine>& changes = *model.priceChanges();
  RowList<MenuImportCategoryChip>& chips = *model.categoryChips();
  ASSERT_EQ(changes.rows().size(), 2u);
  const MenuImportPriceChangeLine& cola = changes.rows()[0];
  EXPECT_EQ(cola.name, "Cola");
  EXPECT_EQ(cola.categoryName, "Drinks");
  EXPECT_EQ(cola.oldPrice, 2);
  EXPECT_EQ(cola.newPrice, 2.5);
  EXPECT_TRUE(cola.newPriceRead && cola.canTick && !cola.accepted);
  // The text is for a price that has no number to show; a price that was read leaves it empty.
  EXPECT_TRUE(cola.newPriceText.isEmpty());
  const MenuImportPriceChangeLine& water = changes.rows()[1];
  EXPECT_TRUE(water.categoryName.isEmpty()) << "a blank category name shows nothing";
  EXPECT_FALSE(water.newPriceRead || water.canTick);
  EXPECT_EQ(water.newPriceText, "Price not read");
  ASSERT_EQ(chips.rows().size(), 2u);
  EXPECT_EQ(chips.rows()[1].name, "Sides");

  // Finds a role's number from its name, so the test needs no enum for these lists.
  const auto roleOf = [](const QAbstractItemModel& list, const QByteArray& name) { return list.roleNames().key(name); };
  QSignalSpy changeRedrawn(&changes, &QAbstractItemModel::dataChanged);
  QSignalSpy changesReset(&changes, &QAbstractItemModel::modelReset);
  model.togglePriceChange(0);
  model.togglePriceChange(1);  // an unread price can't be ticked: nothing changes
  // One signal for two toggles: the refused one must not announce a change either.
  ASSERT_EQ(changeRedrawn.count(), 1);
  EXPECT_EQ(changeRedrawn.at(0).at(0).value<QModelIndex>().row(), 0);
  // The third argument lists the changed roles. It is compared exactly because an empty list would
  // mean that any role may have changed, and every binding of the line would be read again.
  EXPECT_EQ(changeRedrawn.at(0).at(2).value<QList<int>>(), QList<int>{roleOf(changes, "accepted")});
  EXPECT_TRUE(changes.data(changes.index(0), roleOf(changes, "accepted")).toBool());

  QSignalSpy chipRedrawn(&chips, &QAbstractItemModel::dataChanged);
  model.toggleCategory(1);
  ASSERT_EQ(chipRedrawn.count(), 1);
  EXPECT_EQ(chipRedrawn.at(0).at(0).value<QModelIndex>().row(), 1);
  EXPECT_FALSE(chips.data(chips.index(1), roleOf(chips, "included")).toBool());
  // The chip that wasn't toggled keeps its tick.
  EXPECT_TRUE(chips.rows()[0].included);
  // A reset would leave the right values too, but the view would then rebuild all its delegates.
  EXPECT_EQ(changesReset.count(), 0);
}

}  // namespace
}  // namespace quorvel
