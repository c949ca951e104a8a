// The Menu page's words: singular and plural, empty and listed names, and the discard question.
#include "features/menu/presentation/dish_editor_model.h"
#include "features/menu/presentation/menu_page_texts.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

// One row of the table. The wording call sits in a lambda, so the text is built while the test
// runs and not while the rows are being listed.
struct TextCase {
  // Becomes the end of the test's name, for which gtest accepts letters, digits and underscores
  // and wants no duplicates within the suite.
  const char* name;
  std::function<QString()> made;
  // Held as UTF-8 and turned into a QString for the comparison, because the Summary row contains a
  // middle dot, which is not ASCII.
  const char* expected;
};

class MenuPageTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(MenuPageTexts, ReadsAsTheTillWordsThem) { EXPECT_EQ(GetParam().made(), QString::fromUtf8(GetParam().expected)); }

// At namespace scope, so that lambdas without captures can use it. ListedThree checks the joined
// names alone and HintOnThree checks the same names inside a sentence.
const QStringList kThree{"Mains", "Drinks", "Sides"};

// Zero is worded differently by different calls: a dish count says "0 dishes", while the asked
// choices say "no choices". Names are joined in two ways: choiceUsedWhere puts plain commas
// between categories and adds the dishes after a plus sign, while listedNames puts "and" before
// the last name. When dishes were both added and removed, the noun follows the first number alone,
// so 3 and 2 give "Added to 3 dishes, removed from 2."
INSTANTIATE_TEST_SUITE_P(
    Words, MenuPageTexts,
    ::testing::Values(
        TextCase{"NoDishes", [] { return dishCountText(0); }, "0 dishes"},
        TextCase{"OneDish", [] { return dishCountText(1); }, "1 dish"},
        TextCase{"TwoDishes", [] { return dishCountText(2); }, "2 dishes"},
        TextCase{"AsksNone", [] { return asksChoicesText(0); }, "asks no choices"},
        TextCase{"AsksOne", [] { return asksChoicesText(1); }, "asks 1 choice"},
        TextCase{"AsksThree", [] { return asksChoicesText(3); }, "asks 3 choices"},
        TextCase{"Summary", [] { return categorySummary(1, 0); }, "1 dish · asks no choices"},
        TextCase{"HintWithChoices", [] { return categoryChoicesHint("Pizza", true); },
                 "New Pizza dishes ask these automatically."},
        TextCase{"HintWithout", [] { return categoryChoicesHint("Pizza", false); },
                 "Add a choice to ask it of every dish in Pizza."},
        TextCase{"OwnPriceOne", [] { return ownPricesNote(1); }, "Own price on 1 answer"},
        TextCase{"OwnPricesTwo", [] { return ownPricesNote(2); }, "Own prices on 2 answers"},
        TextCase{"OneChoice", [] { return choiceCountText(1); }, "1 choice"},
        TextCase{"TwoChoices", [] { return choiceCountText(2); }, "2 choices"},
        TextCase{"UsedByCategoriesAndADish", [] { return choiceUsedWhere({"Mains", "Drinks"}, 1); },
                 "Mains, Drinks + 1 dish"},
        TextCase{"UsedByCategoriesOnly", [] { return choiceUsedWhere({"Mains"}, 0); }, "Mains"},
        TextCase{"UsedByDishesOnly", [] { return choiceUsedWhere({}, 2); }, "2 dishes"},
        TextCase{"NotUsed", [] { return choiceUsedWhere({}, 0); }, "Not used yet"},
        TextCase{"ListedNone", [] { return listedNames({}); }, ""},
        TextCase{"ListedOne", [] { return listedNames({"Mains"}); }, "Mains"},
        TextCase{"ListedTwo", [] { return listedNames({"Mains", "Drinks"}); }, "Mains and Drinks"},
        TextCase{"ListedThree", [] { return listedNames(kThree); }, "Mains, Drinks and Sides"},
        TextCase{"HintOnThree", [] { return choiceCategoriesHint(kThree); },
                 "New dishes in Mains, Drinks and Sides get it automatically."},
        TextCase{"HintOnOne", [] { return choiceCategoriesHint({"Mains"}); },
                 "New dishes in Mains get it automatically."},
        TextCase{"HintOnNone", [] { return choiceCategoriesHint({}); },
                 "Choose a category to put this choice on every dish in it."},
        TextCase{"SavedNothing", [] { return choiceUsageSavedMessage(0, 0); }, "No dishes changed."},
        TextCase{"SavedAddedOne", [] { return choiceUsageSavedMessage(1, 0); }, "Added to 1 dish."},
        TextCase{"SavedRemovedTwo", [] { return choiceUsageSavedMessage(0, 2); }, "Removed from 2 dishes."},
        TextCase{"SavedBoth", [] { return choiceUsageSavedMessage(3, 2); }, "Added to 3 dishes, removed from 2."},
        TextCase{"SavedOneEach", [] { return choiceUsageSavedMessage(1, 1); }, "Added to 1 dish, removed from 1."}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The dish name goes into the message inside double quotes, while the title stays the same for
// whatever is being edited. The icon is compared by its name, so renaming the icon fails here too.
TEST(DiscardChangesConfirm, NamesWhatIsLostAndConfirmsWithUndo) {
  const RiskQuestion question = discardChangesConfirm("Pizza");
  EXPECT_EQ(question.title, "Discard your changes?");
  EXPECT_EQ(question.message, "Your changes to \"Pizza\" are not saved. This can't be undone.");
  EXPECT_EQ(question.confirmLabel, "Discard Changes");
  EXPECT_EQ(question.icon, "undo");
}

}  // namespace
}  // namespace quorvel
