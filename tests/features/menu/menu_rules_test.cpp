/*
 * Checks the menu's rules by plain calls: name keys, cleaning, the texts for what is wrong, the
 * limits, and which choices and prices a dish ends up with. A rule is met in two forms: one
 * returns an optional text, which the tables here fold to "" with value_or when there is no
 * problem, and one throws, often with the cleaned name put in front, which thrownText turns back
 * into text. Small builders fill in the models, so a case spells out just what it varies. The
 * tests share no state and can run in any order.
 */
#include "core/errors/exceptions.h"
#include "features/menu/models/choice_words.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu/models/menu_rules.h"
#include "menu_test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using menu_testing::thrownText;

// Price 0 and no default are the plain case; the tables set them only where a rule or a key looks
// at them.
ChoiceAnswer answer(std::string id, std::string name, double price = 0, bool isDefault = false) {
  return ChoiceAnswer{std::move(id), std::move(name), price, isDefault};
}

// The id "ch" differs from the ids of the stored choices in these tests, so a case clashes by name
// unless it passes the stored id itself. Choices start out optional; the summary test switches
// mustAsk on by hand.
MenuChoice choice(std::string name, ChoicePick pick, std::vector<ChoiceAnswer> answers,
                  std::optional<std::int64_t> upTo = std::nullopt, std::string id = "ch") {
  return MenuChoice{std::move(id), std::move(name), pick, upTo, false, std::move(answers)};
}

TEST(MenuNameKeys, TrimLowerAndOneSpace) {
  // Tabs and runs of spaces count alike: the ends are dropped and each inner run becomes one
  // space.
  EXPECT_EQ(menuNameKey(" Spicy\tTUNA  Roll "), "spicy tuna roll");
  EXPECT_EQ(menuNameKey("   "), "");
  // The till's one white-space class: no-break, wide and next-line spaces count; UTF-16 lower case.
  EXPECT_EQ(menuNameKey("\u00A0Fish\u3000and\u0085Chips\uFEFF"), "fish and chips");
  EXPECT_EQ(menuNameKey("ÉCLAIR"), "éclair");
  // A dish without a name has no key, even when its category has one. The other way round, a blank
  // category keeps its separator, so "::soup" can't be mistaken for a soup under a named category.
  EXPECT_EQ(menuDishKeyOf("Mains", "  "), "");
  EXPECT_EQ(menuDishKeyOf("", "Soup"), "::soup");
  EXPECT_EQ(menuDishKeyOf(" Mains ", "Fish  and Chips"), "mains::fish and chips");
  const MenuChoice spice = choice("Spice  Level", ChoicePick::one, {answer("m", "Mild", 0, true), answer("h", "Hot", 0.5)});
  // The parts are name key, pick, upTo, a flag and the answers. With no upTo, nothing stands
  // between its separators, hence the four colons. An answer gives name key, price in millionths
  // and default flag, so 0.5 becomes 500000; answer ids "m" and "h" are left out, so equal content
  // gives equal keys.
  EXPECT_EQ(menuChoiceKey(spice), "spice level::one::::false::mild:0:true|hot:500000:false");
  EXPECT_EQ(menuChoiceKey(choice(" ", ChoicePick::one, {})), "");
  EXPECT_EQ(menuChoiceKey(choice("Size", ChoicePick::upTo, {}, 3)), "size::upTo::3::false::");
  // 1e10 in millionths would be 1e16; the key throws rather than return a text for such a price.
  EXPECT_THROW(menuChoiceKey(choice("Size", ChoicePick::one, {answer("a", "A", 1e10)})), ArgumentError);
}

TEST(MenuChoiceRules, CleaningKeepsOneDefaultOnlyOnJustOne) {
  // Four answers go in: one has a blank name, two are marked default, and the upTo of 4 has no
  // meaning on a "one" choice.
  const auto one = cleanChoice(choice(" Sauce ", ChoicePick::one,
                                      {answer("1", "A"), answer("2", "B", 0, true), answer("3", "  "),
                                       answer("4", "D", 0, true)},
                                      4));
  EXPECT_EQ(one.name, "Sauce");
  ASSERT_EQ(one.answers.size(), 3u);
  // The blank third answer is gone, so index 2 is now "D". The first default, "B", keeps its mark
  // and the later one loses it.
  EXPECT_TRUE(one.answers[1].isDefault);
  EXPECT_FALSE(one.answers[2].isDefault);
  EXPECT_EQ(one.upTo, std::nullopt);
  // With any number of picks there is no default to fall back on, so the mark is cleared even
  // though it is the only one.
  const auto any = cleanChoice(choice("Extras", ChoicePick::any, {answer("1", " Cheese ", 1, true)}));
  EXPECT_FALSE(any.answers[0].isDefault);
  EXPECT_EQ(any.answers[0].name, "Cheese");
  EXPECT_EQ(cleanChoice(choice("Up", ChoicePick::upTo, {}, 3)).upTo, 3);
}

TEST(MenuChoiceRules, ProblemsInOrder) {
  // The stored "Sauce" has the id "other". A case with that name and another id is a duplicate,
  // while the case that passes "other" is the same choice being edited.
  const std::vector<MenuChoice> others{choice("Sauce", ChoicePick::one, {answer("a", "A")}, std::nullopt, "other")};
  struct Case {
    MenuChoice choice;
    const char* problem;  // "" for none
  };
  // These choices reach choiceProblem uncleaned, so two defaults are a problem here though
  // requireChoice would tidy them first. An answer of blanks counts as no answer, answers are
  // compared by name key ("Big" and " big"), and lengths pass at 120 and fail at 121.
  const Case cases[] = {
      {choice("", ChoicePick::one, {}), "Enter what the waiter should ask."},
      {choice("Size", ChoicePick::one, {answer("a", " ")}), "Add at least one answer."},
      {choice("Size", ChoicePick::upTo, {answer("a", "A")}), "Choose how many."},
      {choice("Size", ChoicePick::upTo, {answer("a", "A")}, 1), "\"Up to\" must be 2 or more."},
      {choice("Size", ChoicePick::upTo, {answer("a", "A")}, 2), ""},
      {choice(" sauce ", ChoicePick::one, {answer("a", "A")}), "A choice with this name already exists."},
      {choice("Sauce", ChoicePick::one, {answer("a", "A")}, std::nullopt, "other"), ""},
      {choice("Size", ChoicePick::one, {answer("a", "Big"), answer("b", " big")}),
       "This answer is already in the choice."},
      {choice("Size", ChoicePick::any, {answer("a", "A", 0, true)}), "Only a \"Just one\" choice has a default."},
      {choice("Size", ChoicePick::one, {answer("a", "A", 0, true), answer("b", "B", 0, true)}),
       "Only a \"Just one\" choice has a default."},
      {choice("Size", ChoicePick::one, {answer("a", "A", 0, true)}), ""},
      {choice(std::string(121, 'q'), ChoicePick::one, {answer("a", "A")}),
       "What the waiter asks can be at most 120 characters."},
      {choice("Size", ChoicePick::one, {answer("a", std::string(121, 'b'))}), "An answer can be at most 120 characters."},
      {choice(std::string(120, 'q'), ChoicePick::one, {answer("a", std::string(120, 'b'))}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(choiceProblem(c.choice, others).value_or(""), c.problem) << c.choice.name;
}

TEST(MenuChoiceRules, NameKeysOfABatchPassOverTheChoiceItself) {
  // "a" and "b" both have the key "sauce", and "c" stands alone. Checking a batch against its own
  // keys works only if each choice leaves itself out but still sees others with the same key.
  const std::vector<MenuChoice> batch{choice("Sauce", ChoicePick::one, {answer("x", "X")}, std::nullopt, "a"),
                                      choice(" SAUCE", ChoicePick::one, {answer("x", "X")}, std::nullopt, "b"),
                                      choice("Size", ChoicePick::one, {answer("x", "X")}, std::nullopt, "c")};
  const ChoiceNameKeys keys(batch);
  const std::string taken = "A choice with this name already exists.";
  EXPECT_EQ(duplicateChoiceName(keys, "a", "Sauce").value_or(""), taken);  // "b" has the same key
  EXPECT_EQ(duplicateChoiceName(keys, "c", " size ").value_or(""), "");    // only itself
  EXPECT_EQ(duplicateChoiceName(keys, "new", "size\t").value_or(""), taken);
  EXPECT_EQ(duplicateChoiceName(keys, "new", "  ").value_or(""), "");  // a blank key matches nothing
  // The prefix is the cleaned name: the leading space is gone, the capitals stay.
  EXPECT_EQ(thrownText([&] { requireChoice(batch[1], keys); }), "SAUCE: " + taken);
  EXPECT_NO_THROW(requireChoice(batch[2], keys));
}

TEST(MenuChoiceRules, RequireNamesTheChoice) {
  // Without a name there is nothing to put in front, so the text stands bare; the next case has a
  // name and gets "Sauce: ".
  EXPECT_EQ(thrownText([] { requireChoice(choice("", ChoicePick::one, {}), {}); }),
            "Enter what the waiter should ask.");
  EXPECT_EQ(thrownText([] { requireChoice(choice(" Sauce ", ChoicePick::one, {answer("a", "  ")}), {}); }),
            "Sauce: Add at least one answer.");
  EXPECT_THROW(requireChoice(choice("X", ChoicePick::upTo, {answer("a", "A")}), {}), FriendlyMessageException);
  // Cleaned first: two defaults on a "one" choice pass.
  EXPECT_NO_THROW(requireChoice(
      choice("X", ChoicePick::one, {answer("a", "A", 0, true), answer("b", "B", 0, true)}), {}));
}

// The two zeros are the colour and the position, which the category rules tested here don't look
// at.
MenuCategoryModel category(std::string name, std::vector<std::string> choiceIds = {}, std::string id = "c") {
  return MenuCategoryModel{std::move(id), std::move(name), 0, 0, std::move(choiceIds)};
}

TEST(MenuCategoryRules, NamesAndLimits) {
  // Cleaning a category name also sets its capitals: each word starts with one and the rest goes
  // to lower case, so "FISH" becomes "Fish". The third case shows the same for a letter outside
  // ASCII.
  EXPECT_EQ(cleanCategoryName(" grilled   FISH "), "Grilled Fish");
  EXPECT_EQ(cleanCategoryName(" \t "), "");
  EXPECT_EQ(cleanCategoryName("élan vital"), "Élan Vital");

  std::vector<std::string> fifty, fiftyOne, repeated;
  for (int i = 0; i < 51; ++i) fiftyOne.push_back("ch" + std::to_string(i));
  // Leaves off the last id, so fifty holds ch0 to ch49, exactly the limit.
  fifty.assign(fiftyOne.begin(), fiftyOne.end() - 1);
  repeated = fifty;
  // Now 51 entries but 50 different ids. The expected text is the one about the repeat, not the
  // one about the limit.
  repeated.push_back("ch0");
  const std::vector<MenuCategoryModel> others{category("Drinks", {}, "d")};
  struct Case {
    MenuCategoryModel category;
    const char* problem;
  };
  // Length is taken after trimming, which is why 120 letters with three spaces behind them pass.
  // "Drinks" with the id "d" is the stored category itself and so no duplicate.
  const Case cases[] = {
      {category("  "), "Enter a category name."},
      {category(std::string(120, 'a') + "   "), ""},
      {category(std::string(121, 'a')), "A category name can be at most 120 characters."},
      {category(" drinks "), "That category name already exists."},
      {category("Drinks", {}, "d"), ""},
      {category("Mains", fifty), ""},
      {category("Mains", fiftyOne), "A category can ask at most 50 choices."},
      {category("Mains", repeated), "A choice is on the category twice."},
  };
  // The index goes into the failure text because three of the cases share the name "Mains".
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(categoryProblem(cases[i].category, others).value_or(""), cases[i].problem) << i;
  }
  // Length counts UTF-16 code units: 60 emoji are 120 units, 61 are 122.
  std::string emoji;
  // This emoji is 4 bytes in UTF-8 but 2 units in UTF-16, so a count of bytes would reach 240 here
  // and refuse a name that fits.
  for (int i = 0; i < 60; ++i) emoji += "\U0001F41F";
  EXPECT_EQ(categoryProblem(category(emoji), {}), std::nullopt);
  EXPECT_EQ(categoryProblem(category(emoji + "\U0001F41F"), {}).value_or(""),
            "A category name can be at most 120 characters.");

  // A blank name finds no category. The optional third argument is an id to pass over, which lets
  // a category look for others with its name without finding itself.
  EXPECT_EQ(categoryNamed(others, "   "), std::nullopt);
  EXPECT_EQ(categoryNamed(others, "DRINKS")->id, "d");
  EXPECT_EQ(categoryNamed(others, "DRINKS", "d"), std::nullopt);
  EXPECT_EQ(thrownText([&] { requireCategory(category("Drinks"), others); }), "That category name already exists.");
  EXPECT_EQ(categoryExistsMessage("Mains"), "Category \"Mains\" already exists.");
  EXPECT_EQ(categoryUnreadableMessage("c9"), "A category could not be read (c9). Fix or delete it, then try again.");
  EXPECT_EQ(thrownText([] { requireCategoryId(" "); }), "Choose a category.");
}

TEST(MenuDishRules, NamesHaveALengthLimit) {
  EXPECT_EQ(dishNameProblem("  "), "Enter an item name.");
  // The spaces around the name don't count: 122 characters go in and 120 are measured.
  EXPECT_EQ(dishNameProblem(" " + std::string(120, 'a') + " "), std::nullopt);
  EXPECT_EQ(dishNameProblem(std::string(10000, 'a')), "An item name can be at most 120 characters.");
  // Counted as an edit field counts: 60 emoji are 120 units, 61 are 122.
  std::string pizzas;
  for (int i = 0; i < 61; ++i) pizzas += "\xF0\x9F\x8D\x95";
  EXPECT_EQ(dishNameProblem(pizzas), "An item name can be at most 120 characters.");
}

TEST(MenuDishRules, CategoryAndChoiceLimits) {
  // The category id is a single space, which counts as no category. The name is padded so that the
  // message shows the cleaned "Soup".
  MenuItemModel dish{"d", " Soup ", " ", 4, true, "", {}, {}};
  EXPECT_EQ(thrownText([&] { requireDishCategory(dish); }), "Soup: Choose a category.");
  dish.name = "";
  EXPECT_EQ(thrownText([&] { requireDishCategory(dish); }), "Choose a category.");
  std::vector<std::string> ids;
  for (int i = 0; i < 50; ++i) ids.push_back(std::to_string(i));
  EXPECT_NO_THROW(requireDishChoiceIds("Soup", ids));
  ids.push_back("50");
  EXPECT_EQ(thrownText([&] { requireDishChoiceIds(" Soup ", ids); }), "Soup: a dish can ask at most 50 choices.");
  // The list is now both too long, with 51 different ids, and has "0" twice. The repeat is
  // reported, so that check comes before the limit.
  ids.push_back("0");
  EXPECT_EQ(thrownText([&] { requireDishChoiceIds("Soup", ids); }), "Soup: a choice is on the dish twice.");
}

TEST(MenuDishChoices, EffectiveChoicesAndPrices) {
  const MenuItemModel dish{"d", "Soup", "c", 4, true, "", {"b", "c"}, {}};
  const MenuCategoryModel asks{"c", "Mains", 0, 0, {"a", "b"}};
  // The category's choices come first, then the dish's own that aren't there yet: a, b and then c,
  // with b asked once.
  EXPECT_EQ(dishChoiceIds(dish, &asks), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(dishChoiceIds(dish, nullptr), (std::vector<std::string>{"b", "c"}));

  const ChoicePrices own{{"c1", {{"x", 1}}}, {"c2", {{"y", 2}}}};
  // Only "c1" is still asked, so the prices of "c2" go. The answers known for "c1" are just "z",
  // so the price of "x" goes too, and a choice left without prices is dropped whole.
  EXPECT_TRUE(prunedChoicePrices(own, {"c1"}, [](const std::string&) {
                return std::optional<std::set<std::string>>({"z"});
              }).empty());
  // No set means the answers aren't known, and the prices of "c1" are kept. An empty set means it
  // is known that there are none, so the price under "c2" is dropped.
  EXPECT_EQ(prunedChoicePrices(own, {"c1", "c2"}, [](const std::string& id) {
              return id == "c1" ? std::optional<std::set<std::string>>() : std::optional<std::set<std::string>>(std::set<std::string>{});
            }),
            (ChoicePrices{{"c1", {{"x", 1}}}}));

  const std::vector<ChoiceAnswer> from{answer("L", "Large"), answer("S", "Small")};
  const std::vector<ChoiceAnswer> to{answer("l", "large"), answer("m", "Medium")};
  // Prices move from "old" to "new" by answer name: "Large" matches "large", so the 2 goes from L
  // to l. "Small" has no match and its price is lost. The 0.5 already under "new" and the prices
  // of "other" stay.
  const ChoicePrices sized{{"old", {{"L", 2}, {"S", 1}}}, {"other", {{"q", 3}}}, {"new", {{"m", 0.5}}}};
  EXPECT_EQ(relinkedChoicePrices(sized, "old", from, "new", to),
            (ChoicePrices{{"other", {{"q", 3}}}, {"new", {{"m", 0.5}, {"l", 2}}}}));
  // An answer list unknown: ids move unchanged.
  EXPECT_EQ(relinkedChoicePrices(sized, "old", std::nullopt, "fresh", to),
            (ChoicePrices{{"other", {{"q", 3}}}, {"new", {{"m", 0.5}}}, {"fresh", {{"L", 2}, {"S", 1}}}}));
  // Nothing changes when the old choice has no prices, or when the old and the new choice are the
  // same one.
  EXPECT_EQ(relinkedChoicePrices(sized, "none", from, "new", to), sized);
  EXPECT_EQ(relinkedChoicePrices(sized, "old", from, "old", to), sized);

  // A dish's own price of 1 wins over the answer's 9; an answer the dish doesn't price keeps its
  // 9.
  EXPECT_EQ(answerPrice(own, "c1", answer("x", "X", 9)), 1.0);
  EXPECT_EQ(answerPrice(own, "c1", answer("w", "W", 9)), 9.0);
  EXPECT_EQ(maxPicks(choice("A", ChoicePick::one, {answer("a", "A"), answer("b", "B")})), 1);
  EXPECT_EQ(maxPicks(choice("A", ChoicePick::any, {answer("a", "A"), answer("b", "B")})), 2);
  // For "up to", the number is taken as it stands, even with no answers in the list.
  EXPECT_EQ(maxPicks(choice("A", ChoicePick::upTo, {}, 3)), 3);

  const std::map<std::string, MenuChoice> byId{{"a", choice("A", ChoicePick::one, {}, std::nullopt, "a")}};
  // An id without a choice isn't dropped silently: it comes back under missing, apart from those
  // found.
  const auto resolved = resolveDishChoices({"gone", "a"}, byId);
  ASSERT_EQ(resolved.found.size(), 1u);
  EXPECT_EQ(resolved.found[0].id, "a");
  EXPECT_EQ(resolved.missing, (std::vector<std::string>{"gone"}));
}

TEST(MenuChoiceWords, SummariesAndDeleteQuestion) {
  MenuChoice upTo = choice("Sides", ChoicePick::upTo, {answer("1", "a"), answer("2", "b"), answer("3", "c"),
                                                       answer("4", "d"), answer("5", "e")}, 3);
  EXPECT_EQ(choiceSummary(upTo), "Up to 3 · Optional · 5 answers");
  upTo.mustAsk = true;
  upTo.pick = ChoicePick::one;
  // Cut to one answer, so that the summary has to use the singular.
  upTo.answers.edit().resize(1);
  EXPECT_EQ(choiceSummary(upTo), "Just one · Must ask · 1 answer");
  upTo.pick = ChoicePick::any;
  EXPECT_EQ(choicePickWords(upTo), "Any number");
  EXPECT_EQ(viaCategoryLabel("Mains"), "via Mains");
  EXPECT_EQ(bothWaysLabel("Mains"), "via Mains · also on this dish");

  // Ten dishes are two more than the message lists: it names eight and sums up the rest as "and 2
  // more".
  const std::vector<std::string> dishes{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
  EXPECT_EQ(choiceDeleteMessage("Sauce", {"Mains"}, dishes),
            "Sauce is used on 10 dishes: A, B, C, D, E, F, G, H and 2 more, and on the category Mains. Deleting it "
            "removes it from all of them. This can't be undone.");
  EXPECT_EQ(choiceDeleteMessage("Sauce", {}, {}), "Sauce is not used on any dish. This can't be undone.");
  EXPECT_EQ(choiceDeleteMessage("Sauce", {"Mains", "Sides"}, {}),
            "Sauce is on the categories Mains, Sides. Deleting it removes it from all of them. This can't be undone.");
  EXPECT_EQ(choiceDeleteMessage("Sauce", {}, {"Soup"}),
            "Sauce is used on 1 dish: Soup. Deleting it removes it from all of them. This can't be undone.");
}

}  // namespace
}  // namespace quorvel
