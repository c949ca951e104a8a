// The Categories and Choices tabs' staged edits over fed menu lists: what counts as a change,
// what a later list settles, what blocks Save, and what a refused question or a failed save
// keeps. Without a window every question is refused, as a cancel would.
#include "menu_page_fixture.h"

#include "features/menu/presentation/menu_category_rules.h"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// Mains asks "size" and Drinks asks nothing, while "milk" is linked nowhere. The colours are
// spelled out because the tests compare staged ones with them.
class MenuCategoryDrafts : public MenuPageFixture {
 protected:
  void SetUp() override {
    MenuPageFixture::SetUp();
    open();
    feed({menuDish("d1", "Burger", "a"), menuDish("d2", "Cola", "b")},
         {menuCategory("a", "Mains", {"size"}, 0xFFE76F51), menuCategory("b", "Drinks", {}, 0xFF2A9D8F)},
         {menuChoice("size", "Size"), menuChoice("milk", "Milk")});
  }
  // Keeps the order of the chips, so the tests also check that a newly staged choice comes after
  // the stored ones.
  std::vector<std::string> chipIds() {
    std::vector<std::string> ids;
    for (const CategoryChoiceChip& chip : categories().choiceChips()) ids.push_back(chip.id.toStdString());
    return ids;
  }
};

// The typed name is cleaned before it is compared, so outer spaces and letter case do not count.
// The first category is already selected, though no test step has chosen it.
TEST_F(MenuCategoryDrafts, TheStoredNameOrItsCleanedTwinIsNoChange) {
  ASSERT_EQ(categories().selectedId(), "a");
  for (const char* typed : {"Mains", "  mains ", "MAINS"}) {
    categories().setName(typed);
    EXPECT_FALSE(categories().hasChanges()) << typed;
    EXPECT_FALSE(categories().canSave()) << typed;
  }
  categories().setName("Main Dishes");
  EXPECT_TRUE(categories().hasChanges());
  EXPECT_TRUE(categories().canSave());
  EXPECT_TRUE(anyUnsaved());
}

// The staged colour has to reach the details, the list row and the swatches together. Adding up
// the selected flags proves that one swatch is ringed, not the old and the new at once.
TEST_F(MenuCategoryDrafts, AStagedColourShowsAtOnceAndTheStoredOneDropsIt) {
  categories().pickColour(0xFF457B9D);
  EXPECT_TRUE(categories().hasChanges());
  EXPECT_EQ(categories().shownColour(), QColor::fromRgba(0xFF457B9D));
  EXPECT_EQ(categories().rows().front().colour, QColor::fromRgba(0xFF457B9D));
  int ringed = 0;
  for (const CategorySwatch& swatch : categories().swatches()) ringed += swatch.selected;
  EXPECT_EQ(ringed, 1);
  // This is the colour Mains was fed with, so picking it clears the staging instead of staging an
  // equal value.
  categories().pickColour(0xFFE76F51);
  EXPECT_FALSE(categories().hasChanges());
}

// Tries both directions: a new choice added and removed, then a stored one removed and added back.
// Each pair has to end with no staged change.
TEST_F(MenuCategoryDrafts, ChoicesStagedOnAndTakenOffCancelOut) {
  categories().addPickedChoices({"milk"});
  EXPECT_EQ(chipIds(), (std::vector<std::string>{"size", "milk"}));
  EXPECT_TRUE(categories().hasChanges());
  categories().takeOffChoice("milk");
  EXPECT_EQ(chipIds(), (std::vector<std::string>{"size"}));
  EXPECT_FALSE(categories().hasChanges());
  categories().takeOffChoice("size");
  EXPECT_TRUE(chipIds().empty());
  EXPECT_EQ(categories().choicesHint(), "Add a choice to ask it of every dish in Mains.");
  categories().addPickedChoices({"size"});
  EXPECT_EQ(chipIds(), (std::vector<std::string>{"size"}));
  EXPECT_FALSE(categories().hasChanges());
}

// The colour is staged first so that there is something to save; canSave can then be false only
// because of the name. "drinks" clashes with the other category's "Drinks" despite the letter
// case.
TEST_F(MenuCategoryDrafts, ATakenNameBlocksSaveEvenWithAColourChange) {
  categories().pickColour(0xFF457B9D);
  categories().setName("drinks");
  EXPECT_EQ(categories().nameTakenError(),
            "That category name already exists. To merge, delete this category and move its dishes there.");
  EXPECT_FALSE(categories().canSave());
  categories().setName("   ");
  EXPECT_EQ(categories().nameBlankError(), "Enter a category name.");
  EXPECT_FALSE(categories().canSave());
}

// Selecting another row with staged edits asks first. The question is refused here, so both the
// selection and the typed name stay.
TEST_F(MenuCategoryDrafts, ARefusedQuestionKeepsSelectionAndStagingAndAFailedSaveKeepsStaging) {
  categories().setName("Main Dishes");
  categories().select("b");
  EXPECT_EQ(categories().selectedId(), "a");
  EXPECT_EQ(categories().nameText(), "Main Dishes");
  // Selecting the selected row never asks.
  categories().select("a");
  EXPECT_EQ(categories().selectedId(), "a");

  // Makes the write throw, so nothing is recorded in categorySaves. The tab has to stop being busy
  // and keep the edits for another try.
  repo_->failWrites = std::make_exception_ptr(std::runtime_error("unavailable"));
  categories().save();
  settle();
  EXPECT_FALSE(categories().busy());
  EXPECT_TRUE(categories().hasChanges());
  EXPECT_EQ(categories().nameText(), "Main Dishes");
  EXPECT_TRUE(repo_->categorySaves.empty());
}

// Stages one change of each kind, so a single save has to carry the name, the colour, one choice
// to link and one to unlink.
TEST_F(MenuCategoryDrafts, SaveSendsTheStagedNameColourAndChoicesAndDropsThem) {
  categories().setName("  main   dishes ");
  categories().pickColour(0xFF457B9D);
  categories().addPickedChoices({"milk"});
  categories().takeOffChoice("size");
  categories().save();
  settle();
  ASSERT_EQ(repo_->categorySaves.size(), 1u);
  const RecordedCategorySave& sent = repo_->categorySaves[0];
  EXPECT_EQ(sent.id, "a");
  // The tab hands the text on as typed; the catalogue cleans it.
  EXPECT_EQ(sent.name, "Main Dishes");
  EXPECT_EQ(sent.color, 0xFF457B9Du);
  EXPECT_EQ(sent.link, (std::vector<std::string>{"milk"}));
  EXPECT_EQ(sent.unlink, (std::vector<std::string>{"size"}));
  EXPECT_FALSE(categories().hasChanges());
  // No new list has been fed, so with the draft dropped the field falls back to the name still in
  // the old one.
  EXPECT_EQ(categories().nameText(), "Mains");
}

TEST_F(MenuCategoryDrafts, AStoredChangeSettlesTheDraftAndADeletedCategoryDropsIt) {
  categories().pickColour(0xFF457B9D);
  categories().setName("Main Dishes");
  // Another device could have stored the same values: the list now equals both staged edits, so
  // they settle without a save.
  feedCategories({menuCategory("a", "Main Dishes", {"size"}, 0xFF457B9D), menuCategory("b", "Drinks")});
  EXPECT_FALSE(categories().hasChanges());
  categories().pickColour(0xFF2A9D8F);
  // Mains is missing from this list, so its freshly staged colour goes with it, and the page no
  // longer counts as unsaved.
  feedCategories({menuCategory("b", "Drinks")});
  EXPECT_FALSE(categories().hasChanges());
  EXPECT_EQ(categories().emptyMessage(), "This category was deleted on another tablet. Choose another.");
  EXPECT_FALSE(anyUnsaved());
}

TEST_F(MenuCategoryDrafts, UncategorizedDishesAreTickedAndTheTargetChosen) {
  // No category has the id "gone", so d3 and d4 count as uncategorized, while d1 stays in Mains.
  feedDishes({menuDish("d1", "Burger", "a"), menuDish("d3", "Lost", "gone"), menuDish("d4", "Gone too", "gone")});
  categories().selectUncategorized();
  ASSERT_EQ(categories().detail(), MenuCategoriesTabModel::UncategorizedDetail);
  EXPECT_EQ(categories().dishesToMoveError(), "Choose at least one dish.");
  EXPECT_EQ(categories().moveTargetError(), "Choose a category.");
  categories().toggleDishToMove("d3");
  categories().chooseMoveTarget("b");
  EXPECT_EQ(categories().dishesToMoveError(), "");
  // Mains is at index 0 and Drinks at 1.
  EXPECT_EQ(categories().moveTargetIndex(), 1);
  // A dish that found its category leaves the ticked ones; a deleted target is cleared.
  feed({menuDish("d1", "Burger", "a"), menuDish("d3", "Lost", "a"), menuDish("d4", "Gone too", "gone")},
       {menuCategory("a", "Mains")});
  EXPECT_TRUE(categories().dishesToMove().empty());
  EXPECT_EQ(categories().moveTargetId(), "");
}

// The four dishes cover the ways a dish can stand to "size": d1 has it through Mains and on its
// own, d2 through Mains alone, d3 not at all, and d4 belongs to a category that is not in the
// list.
class MenuChoiceDrafts : public MenuPageFixture {
 protected:
  void SetUp() override {
    MenuPageFixture::SetUp();
    open();
    auto pizza = menuDish("d1", "Pizza", "a", 9, {"size"});
    ChoicePrices prices;
    // "size-a" is the id menuChoice gives its single answer, so this price belongs to the answer
    // named Small.
    prices.set("size", AnswerPrices{{"size-a", 2.5}});
    pizza.choicePrices = prices;
    feed({pizza, menuDish("d2", "Pasta", "a"), menuDish("d3", "Cola", "b"), menuDish("d4", "Lost", "gone")},
         {menuCategory("a", "Mains", {"size"}), menuCategory("b", "Drinks"), menuCategory("c", "Sides")},
         {menuChoice("size", "Size")});
  }
  // A missing id records a failure and returns an empty line, so the test goes on and reports its
  // other checks as well.
  ChoiceDishLine lineOf(const char* id) {
    for (const ChoiceDishLine& line : choices().dishLines()) {
      if (line.id == QLatin1String(id)) return line;
    }
    ADD_FAILURE() << "no line for " << id;
    return {};
  }
};

// A dish covered by its category cannot be unticked by itself, so toggling d2 stages nothing. Once
// Mains is off, d2 loses its tick and d1 keeps it through its own link.
TEST_F(MenuChoiceDrafts, DishesViaACategoryAreLockedUntilItIsTakenOff) {
  EXPECT_EQ(lineOf("d1").via, "via Mains · also on this dish");
  EXPECT_EQ(lineOf("d2").via, "via Mains");
  EXPECT_TRUE(lineOf("d2").locked);
  EXPECT_TRUE(lineOf("d2").ticked);
  choices().toggleDish("d2");
  EXPECT_FALSE(choices().hasChanges());
  choices().toggleCategory("a");
  EXPECT_FALSE(lineOf("d2").locked);
  EXPECT_FALSE(lineOf("d2").ticked);
  EXPECT_TRUE(lineOf("d1").ticked);
  EXPECT_EQ(choices().categoriesHint(), "Choose a category to put this choice on every dish in it.");
  EXPECT_TRUE(anyUnsaved());
}

// Staging Drinks covers d3, which makes its own staged tick redundant, so the tick leaves the dish
// draft. The hint joins the stored Mains with the staged categories.
TEST_F(MenuChoiceDrafts, AStagedDishGoesOnceItsCategoryIsStagedOn) {
  choices().toggleDish("d3");
  EXPECT_TRUE(choices().dishDraft().has("d3"));
  choices().toggleCategory("b");
  EXPECT_FALSE(choices().dishDraft().has("d3"));
  EXPECT_EQ(choices().categoriesHint(), "New dishes in Mains and Drinks get it automatically.");
  choices().toggleCategory("c");
  EXPECT_EQ(choices().categoriesHint(), "New dishes in Mains, Drinks and Sides get it automatically.");
}

// Spaces alone do not filter. The four dishes fall into three groups, Mains, Drinks and
// Uncategorized; Sides has no dishes and forms none.
TEST_F(MenuChoiceDrafts, SearchGroupsAndItsEmptyNotes) {
  choices().setSearch("   ");
  EXPECT_EQ(choices().dishLines().size(), 4u);
  EXPECT_EQ(choices().dishGroupCount(), 3);
  choices().setSearch("lost");
  ASSERT_EQ(choices().dishLines().size(), 1u);
  EXPECT_EQ(choices().dishLines()[0].group, "Uncategorized");
  choices().setSearch("sushi");
  EXPECT_EQ(choices().dishesNote(), "No dishes match.");
}

// The sign goes before the currency symbol, so -0.5 reads "-£0.50". The first answer is the one
// menuChoice made, which has no price change and shows its name alone.
TEST_F(MenuChoiceDrafts, AnswerPillsShowAPriceChangeWithItsSignAndNoneForZero) {
  MenuChoice size = menuChoice("size", "Size");
  ChoiceAnswer large{"l", "Large", 1.5, false};
  ChoiceAnswer kids{"k", "Kids", -0.5, false};
  size.answers = SharedList<ChoiceAnswer>(std::vector<ChoiceAnswer>{*size.answers.begin(), large, kids});
  feed({}, {}, {size});
  QStringList texts;
  for (const ChoiceAnswerPill& pill : choices().answers()) texts.append(pill.text);
  EXPECT_EQ(texts, (QStringList{"Small", "Large +£1.50", "Kids -£0.50"}));
}

// The stored price is keyed by ids, and the text has to turn them into names: d1 and "size-a" at
// 2.5 become "Pizza (Small +£2.50)".
TEST_F(MenuChoiceDrafts, OwnPricesNameTheDishAndTheAnswersItStillHas) {
  EXPECT_TRUE(choices().showsOwnPrices());
  EXPECT_EQ(choices().ownPrices(), "Own prices on: Pizza (Small +£2.50)");
}

// Drinks goes on, Mains goes off and d4 goes on, so each lands in its own list. Pizza keeps its
// own link and is not sent, because only staged changes are.
TEST_F(MenuChoiceDrafts, SaveSendsEachDraftSplitByOnAndOff) {
  choices().toggleCategory("b");
  choices().toggleCategory("a");
  choices().toggleDish("d4");
  choices().save();
  settle();
  ASSERT_EQ(repo_->usages.size(), 1u);
  EXPECT_EQ(repo_->usages[0].categoriesOn, (std::vector<std::string>{"b"}));
  EXPECT_EQ(repo_->usages[0].categoriesOff, (std::vector<std::string>{"a"}));
  EXPECT_EQ(repo_->usages[0].dishesOn, (std::vector<std::string>{"d4"}));
  EXPECT_TRUE(repo_->usages[0].dishesOff.empty());
  EXPECT_FALSE(choices().hasChanges());
}

TEST_F(MenuChoiceDrafts, AFailedSaveKeepsTheDraftsAndARefusedSwitchKeepsTheSelection) {
  choices().toggleCategory("b");
  repo_->failWrites = std::make_exception_ptr(std::runtime_error("unavailable"));
  choices().save();
  settle();
  EXPECT_FALSE(choices().busy());
  EXPECT_TRUE(choices().hasChanges());
  // Mains and all the dishes are gone from this list, but Drinks is still there without the
  // choice, so its staged tick has not settled. "milk" is fed to give the refused switch a target.
  feed({}, {menuCategory("b", "Drinks")}, {menuChoice("size", "Size"), menuChoice("milk", "Milk")});
  EXPECT_TRUE(choices().hasChanges());
  choices().select("milk");
  EXPECT_EQ(choices().selectedId(), "size");
}

}  // namespace
}  // namespace quorvel::testing
