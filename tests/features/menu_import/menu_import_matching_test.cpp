/*
 * Checks how a draft is compared with the menu already held. Categories already there leave the
 * draft, matching choices and dishes are unticked with a warning, and dishes whose price differs
 * give price changes to offer. Both comparisons find a dish by its name together with its
 * category's name, ignoring case and extra blanks, so the category list is needed to turn ids into
 * names. The last test stands apart and covers the message that sums up an import.
 */
#include "features/menu_import/services/menu_import_matching.h"

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu_import/models/menu_import_result.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

MenuCategoryModel category(std::string id, std::string name) {
  MenuCategoryModel made;
  made.id = std::move(id);
  made.name = std::move(name);
  return made;
}

MenuItemModel dishOnMenu(std::string id, std::string name, std::string categoryId, double price) {
  MenuItemModel made;
  made.id = std::move(id);
  made.name = std::move(name);
  made.categoryId = std::move(categoryId);
  made.basePrice = price;
  return made;
}

MenuImportItemDraft draftDish(std::string name, std::string category, double price) {
  MenuImportItemDraft made;
  made.name = std::move(name);
  made.category = std::move(category);
  made.basePrice = price;
  // A warning is there from the start, so a test can tell whether marking adds to the list or
  // replaces it.
  made.warnings = {"Price unclear"};
  return made;
}

MenuImportChoiceDraft milk() {
  MenuImportChoiceDraft made;
  made.name = "Milk";
  made.answers = {{"Oat", 0.3, false}, {"Whole", 0, true}};
  return made;
}

struct Menu {
  std::vector<MenuCategoryModel> categories{category("c1", "Main   Courses"), category("c2", "Drinks")};
  // Bread's category id is in no category above. It then counts as a dish without a category and
  // matches a draft dish whose category is blank.
  std::vector<MenuItemModel> dishes{dishOnMenu("d1", "Fish Pie", "c1", 12.5), dishOnMenu("d2", "Cola", "c2", 2),
                                    dishOnMenu("d3", "Bread", "gone", 3)};
  // Built from the same draft the tests use, so an untouched milk() matches it in every answer.
  std::vector<MenuChoice> choices{milk().toChoice("ch1")};
};

TEST(MarkImportDuplicates, MarksWhatTheMenuHolds) {
  const Menu menu;
  MenuImportDraft draft;
  draft.warnings = {"Page 2 was blurry"};
  draft.categories = {{" main courses ", true}, {"Desserts", true}, {"DRINKS", false}};
  MenuImportChoiceDraft otherMilk = milk();
  // One answer at 0.4 instead of 0.3 is enough to make this a different choice, though the name is
  // the same.
  otherMilk.answers[0].priceDelta = 0.4;
  MenuImportChoiceDraft sameMilk = milk();
  sameMilk.name = "  MILK ";
  draft.choices = {sameMilk, otherMilk};
  // In turn: a match despite case and blanks, the same name under another category, a match with
  // the dish whose category is missing, a blank name that matches nothing, and a plain match.
  draft.items = {draftDish(" fish  PIE ", "MAIN courses", 13), draftDish("Fish Pie", "Desserts", 12.5),
                 draftDish("Bread", "", 3), draftDish("  ", "", 1), draftDish("Cola", "Drinks", 2)};

  const MenuImportDraft marked = markImportDuplicates(draft, menu.dishes, menu.choices, menu.categories);
  EXPECT_EQ(marked.warnings, draft.warnings);
  // A known category is dropped outright, even the excluded "DRINKS", whereas known choices and
  // dishes keep their places in the lists. That is why indexes into marked.items still fit
  // draft.items.
  ASSERT_EQ(marked.categories.size(), 1u);
  EXPECT_EQ(marked.categories[0].name, "Desserts");

  EXPECT_FALSE(marked.choices[0].included);
  EXPECT_EQ(marked.choices[0].warnings, (std::vector<std::string>{"Already in your choices"}));
  EXPECT_EQ(marked.choices[1], otherMilk) << "another answer price is another choice";

  const struct {
    std::size_t at;
    bool duplicate;
  } dishes[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}};
  for (const auto& d : dishes) {
    const MenuImportItemDraft& item = marked.items[d.at];
    EXPECT_EQ(item.included, !d.duplicate) << d.at;
    if (d.duplicate) {
      EXPECT_EQ(item.warnings, (std::vector<std::string>{"Price unclear", "Already in your menu"})) << d.at;
      // The price that was read stays, 13 and not the menu's 12.5.
      EXPECT_EQ(item.basePrice, draft.items[d.at].basePrice) << d.at;
    } else {
      EXPECT_EQ(item, draft.items[d.at]) << d.at;
    }
  }
}

TEST(MenuImportPriceChanges, OneChangeForEachDishWhosePenceDiffer) {
  Menu menu;
  menu.dishes.push_back(dishOnMenu("d4", "Fish pie", "c1", 11));  // the later of a shared key wins
  // FISH pie meets d4 and 13.004 rounds to 13 against 11, a change. The second Fish Pie has the
  // same key and adds no other. Cola's 2.004 rounds to the 2.00 it already costs, Bread goes from
  // 3 to 3.5, and Cake isn't on the menu.
  std::vector<MenuImportItemDraft> items{draftDish("FISH pie", " main  courses", 13.004),
                                         draftDish("Fish Pie", "Main Courses", 14),
                                         draftDish("Cola", "Drinks", 2.004),
                                         draftDish("Bread", "", 3.5),
                                         draftDish("Cake", "Drinks", 4)};
  // An excluded dish still yields its price change. It has to, since markImportDuplicates unticks
  // just the dishes the menu already holds.
  items[0].included = false;

  const auto changes = menuImportPriceChanges(items, menu.dishes, menu.categories);
  ASSERT_EQ(changes.size(), 2u);
  // Names come from the menu in the menu's spelling, not from the draft.
  EXPECT_EQ(changes[0], (MenuImportPriceChange{"d4", "Fish pie", "Main   Courses", 11, 13}));
  EXPECT_EQ(changes[1], (MenuImportPriceChange{"d3", "Bread", "", 3, 3.5})) << "a missing category has no name";

  std::vector<MenuImportItemDraft> unread{draftDish("Cola", "Drinks", 0)};
  const auto toZero = menuImportPriceChanges(unread, menu.dishes, menu.categories);
  ASSERT_EQ(toZero.size(), 1u);
  EXPECT_EQ(toZero[0].newPrice, 0) << "offered, but the review won't let it be ticked";
}

TEST(MenuImportResult, Messages) {
  // Counts not named are zero and drop out of the sentence. Kinds are joined by commas with "and"
  // before the last, and prices get a sentence of their own.
  const struct {
    MenuImportResult result;
    const char* message;
  } cases[] = {
      {{.categories = 1, .choices = 2, .items = 3, .prices = 2},
       "Imported 3 menu items, 2 choices and 1 category. Updated 2 prices."},
      {{.prices = 1}, "Updated 1 price."},
      {{}, "Nothing new to import."},
      {{.items = 1}, "Imported 1 menu item."},
      {{.categories = 2, .choices = 1}, "Imported 1 choice and 2 categories."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.message(), c.message);
  // Price updates alone count as something written.
  EXPECT_FALSE(MenuImportResult{}.wroteAnything());
  EXPECT_TRUE(MenuImportResult{.prices = 1}.wroteAnything());
}

}  // namespace
}  // namespace quorvel
