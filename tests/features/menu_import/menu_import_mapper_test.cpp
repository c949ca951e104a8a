/*
 * Checks how a draft turns into menu categories, choices and dishes. Names are cleaned first, then
 * categories are made so that dishes can point at their ids, and the shared choices come ahead of
 * each dish's own in one list. Ids are built from a single time value and a position, which is why
 * mapDraftAt takes the time as an argument and the tests can spell out whole ids; mapDraft takes
 * it from the current clock. Excluded entries are left out, except a category that an included
 * dish still names.
 */
#include "features/menu_import/services/menu_import_mapper.h"

#include "core/platform/clock.h"
#include "features/menu/models/category_order.h"
#include "features/menu_import/models/menu_import_draft.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Microseconds since the epoch, fixed so that the expected ids are known.
constexpr std::int64_t kT = 1'700'000'000'123'456;

MenuImportItemDraft dish(std::string name, std::string category = "", bool included = true) {
  MenuImportItemDraft item;
  item.name = std::move(name);
  item.category = std::move(category);
  item.basePrice = 5;
  item.included = included;
  return item;
}

MenuImportChoiceDraft choice(std::string name, bool included = true) {
  MenuImportChoiceDraft draft;
  draft.name = std::move(name);
  // One answer name needs cleaning and one price change is negative; the cleaned name and the
  // unchanged -0.25 are both checked after mapping.
  draft.answers = {{"  Large   cup ", 0.5, true}, {"Small", -0.25, false}};
  draft.included = included;
  return draft;
}

std::vector<std::string> namesOf(const auto& list) {
  std::vector<std::string> names;
  for (const auto& entry : list) names.push_back(entry.name);
  return names;
}

TEST(MenuImportMapperNames, SerialPrefixesAndCleaning) {
  // The cases fit one rule: digits or a single letter, perhaps after '#', then directly a mark
  // such as '.', ')', ']' or '-', then a blank and a name. "1.5 Beer" and "3-Course Menu" have no
  // blank after the mark, and "#3 - Tea" has one before it, so they stay whole. Only one prefix
  // goes, so "1. 2. Fish" keeps "2. Fish".
  const struct {
    const char* given;
    const char* expected;
  } cases[] = {
      {"1. Burger", "Burger"},
      {"12) Soup", "Soup"},
      {"#4] Tea", "Tea"},
      {"A. Starters", "Starters"},
      {"b- Wine", "Wine"},
      {"  7.\u00a0 Chips ", "Chips"},
      {"1.5 Beer", "1.5 Beer"},
      {"3-Course Menu", "3-Course Menu"},
      {"#3 - Tea", "#3 - Tea"},
      {"Mr. Bean", "Mr. Bean"},
      {"1. 2. Fish", "2. Fish"},
      {"#. Fish", "#. Fish"},
      {"\u0661. Fish", "\u0661. Fish"},  // only ASCII digits count
      {"1.", "1."},
      {"", ""},
  };
  // Cleaning comes first, so leading blanks can't hide a prefix.
  for (const auto& c : cases)
    EXPECT_EQ(MenuImportMapper::stripSerialPrefix(MenuImportMapper::cleanName(c.given)), c.expected) << c.given;
  // Tabs, line breaks and the wide Unicode space count as blanks too; each run becomes one space
  // and the ends are trimmed.
  EXPECT_EQ(MenuImportMapper::cleanName(" \tFish \u2003 and\n\nChips  "), "Fish and Chips");
}

TEST(MenuImportMapper, MapsWhatIsIncludedWithIdsFromOneClockValue) {
  MenuImportDraft draft;
  // In order: a name to clean, the same name in another case, an excluded one that a dish names, a
  // blank one, and an excluded one that no dish names.
  draft.categories = {{"  Hot   Drinks ", true}, {"hot drinks", true}, {"Sides", false}, {"   ", true}, {"Cold", false}};
  draft.choices = {choice("Milk"), choice("Sugar"), choice("Gone", false), choice(" Syrup  flavour ")};
  MenuImportItemDraft first = dish("1. Burger", "Mains");
  first.basePrice = -2.5;
  first.description = "  juicy  ";
  first.isAvailable = false;
  MenuImportItemDraft fourth = dish("Latte", "Hot drinks");
  fourth.choices = {choice("Size", false), choice("Shots"), choice("Cup")};
  draft.items = {first, dish("Burger", "", false), dish("burger", "Sides"), dish("2. Burger", "  "), fourth};
  draft.items[2].basePrice = 0;

  const MenuImportMappedData mapped = MenuImportMapper::mapDraftAt(draft, kT);
  const std::string t = std::to_string(kT);

  // Categories: included drafts first (first spelling, cleaned), then those dishes name.
  EXPECT_EQ(namesOf(mapped.categories), (std::vector<std::string>{"Hot Drinks", "Mains", "Sides"}));
  // No category draft is called Mains; a dish brings it in, and its number is its place among the
  // categories made.
  EXPECT_EQ(mapped.categories[1].id, "import_category_" + t + "_1");
  for (std::size_t k = 0; k < mapped.categories.size(); ++k) {
    EXPECT_EQ(mapped.categories[k].position, std::int64_t(k));
    EXPECT_EQ(mapped.categories[k].color, kCategoryPalette[k]);
    EXPECT_TRUE(mapped.categories[k].choiceIds.empty());
  }

  // Shared choices keep their draft positions; then each dish's own.
  ASSERT_EQ(mapped.choices.size(), 5u);
  EXPECT_EQ(mapped.choices[0].id, "import_choice_" + t + "_0");
  // The third choice made is numbered 3, not 2, because the excluded draft at position 2 leaves a
  // gap.
  EXPECT_EQ(mapped.choices[2].id, "import_choice_" + t + "_3");
  EXPECT_EQ(mapped.choices[2].name, "Syrup flavour");
  EXPECT_EQ(mapped.choices[0].answers[0].name, "Large cup");
  EXPECT_EQ(mapped.choices[0].answers[1].priceDelta, -0.25);
  EXPECT_TRUE(mapped.choices[0].answers[0].isDefault);
  // Shared and dish-owned choices sit in one list, and this set is what tells them apart.
  EXPECT_EQ(mapped.sharedChoiceIds,
            (std::set<std::string>{"import_choice_" + t + "_0", "import_choice_" + t + "_1", "import_choice_" + t + "_3"}));
  // Latte is fifth in the draft but numbered 3, as excluded dishes aren't counted. Its choice is
  // numbered 1, as the excluded "Size" before it is counted.
  EXPECT_EQ(mapped.choices[3].id, "import_item_" + t + "_3_choice_1");
  EXPECT_EQ(mapped.choices[3].answers[0].id, "import_item_" + t + "_3_choice_1_answer_0");
  EXPECT_EQ(mapped.choices[4].id, "import_item_" + t + "_3_choice_2");

  // Dishes: the excluded Burger takes no position and no count.
  ASSERT_EQ(mapped.items.size(), 4u);
  // Names are compared without case once prefixes are gone, so "1. Burger", "burger" and "2.
  // Burger" are one name. The first keeps it and the later ones get their running number.
  EXPECT_EQ(namesOf(mapped.items),
            (std::vector<std::string>{"Burger", "burger (duplicate 2)", "Burger (duplicate 3)", "Latte"}));
  EXPECT_EQ(mapped.items[0].id, "import_item_" + t + "_0");
  EXPECT_EQ(mapped.items[3].id, "import_item_" + t + "_3");
  EXPECT_EQ(mapped.items[0].categoryId, mapped.categories[1].id);
  EXPECT_EQ(mapped.items[1].categoryId, mapped.categories[2].id) << "an excluded category a dish names is made";
  EXPECT_EQ(mapped.items[2].categoryId, "") << "a blank category gives none";
  // "Hot drinks" finds "Hot Drinks", since categories are matched without case.
  EXPECT_EQ(mapped.items[3].categoryId, mapped.categories[0].id);
  // The draft price of -2.5 is raised to 0.
  EXPECT_EQ(mapped.items[0].basePrice, 0);
  EXPECT_EQ(mapped.items[1].basePrice, 0);
  EXPECT_EQ(mapped.items[3].basePrice, 5);
  EXPECT_FALSE(mapped.items[0].isAvailable);
  EXPECT_EQ(mapped.items[0].description, "juicy");
  EXPECT_EQ(mapped.items[3].choiceIds.vector(),
            (std::vector<std::string>{"import_item_" + t + "_3_choice_1", "import_item_" + t + "_3_choice_2"}));
  EXPECT_TRUE(mapped.items[3].choicePrices.empty());
}

TEST(MenuImportMapper, PaletteWrapsAndNothingIncludedGivesNothing) {
  MenuImportDraft many;
  for (int i = 0; i < 21; ++i) many.categories.push_back({"Section " + std::to_string(i), true});
  const auto mapped = MenuImportMapper::mapDraftAt(many, kT);
  ASSERT_EQ(mapped.categories.size(), 21u);
  EXPECT_EQ(mapped.categories[20].color, 0xFFE76F51u);
  // The position goes on counting where the colour comes round again.
  EXPECT_EQ(mapped.categories[20].position, 20);

  MenuImportDraft none;
  none.categories = {{"Mains", false}};
  none.choices = {choice("Milk", false)};
  // This dish names Mains, yet no category is made, because only included dishes bring one in.
  none.items = {dish("Burger", "Mains", false)};
  const auto empty = MenuImportMapper::mapDraftAt(none, kT);
  EXPECT_TRUE(empty.categories.empty());
  EXPECT_TRUE(empty.choices.empty());
  EXPECT_TRUE(empty.sharedChoiceIds.empty());
  EXPECT_TRUE(empty.items.empty());
}

TEST(MenuImportMapper, ReadsTheClockOnce) {
  VirtualClock clock(Instant::fromMicrosSinceEpoch(kT));
  // The current clock is a pointer to this local, so it is taken back before the test returns.
  Clock::setCurrent(&clock);
  MenuImportDraft draft;
  draft.items = {dish("Tea", "Drinks")};
  const auto mapped = kMenuImportMapper.mapDraft(draft);
  Clock::setCurrent(nullptr);
  EXPECT_EQ(mapped.items[0].id, "import_item_" + std::to_string(kT) + "_0");
  EXPECT_EQ(mapped.categories[0].id, "import_category_" + std::to_string(kT) + "_0");
}

}  // namespace
}  // namespace quorvel
