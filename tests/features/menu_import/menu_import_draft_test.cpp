/*
 * Checks how the loosely typed maps of an imported menu become draft objects, and what can be done
 * with those afterwards. MenuImportDraft::fromMap passes the maps in its lists to the readers for
 * categories, items and choices, and a missing or mistyped value falls back to a default instead
 * of raising an error. The keys presetGroups and optionGroups both lead to choices, one for the
 * whole menu and one inside a dish. The editing tests then cover copyWith, which returns a changed
 * copy, and toChoice, which turns a choice draft into a MenuChoice.
 */
#include "core/data/firestore/value.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu_import/models/menu_import_draft.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueArray;
using cloud::ValueMap;

// Four lists of the wrong type give the same draft as no lists at all, so a caller cannot tell the
// two apart from the result.
TEST(MenuImportDraftReading, AnEmptyOrMistypedDraftReadsAsEmpty) {
  for (const ValueMap& map : {ValueMap{},
                              ValueMap{{"categories", "Starters"}, {"items", 3}, {"presetGroups", nullptr}, {"warnings", true}}}) {
    EXPECT_EQ(MenuImportDraft::fromMap(map), MenuImportDraft{});
  }
}

// Of the four categories only the plain text "Mains" is dropped, because it is no map. The map
// with the number 4 as its name and the empty map both stay with a blank name, which leaves three.
// Warnings follow another rule: none is dropped, and whatever is not text is written out, so 12
// becomes "12" and null becomes "null".
TEST(MenuImportDraftReading, ListsKeepOrderSkipOnlyNonMapsAndKeepBlankNames) {
  const auto draft = MenuImportDraft::fromMap({
      {"categories", ValueArray{ValueMap{{"name", "  Starters "}}, "Mains", ValueMap{{"name", 4}}, ValueMap{}}},
      {"items", ValueArray{7, ValueMap{{"name", " Soup "}}, ValueMap{}}},
      {"presetGroups", ValueArray{ValueMap{{"name", "Sauce"}}, "x"}},
      {"warnings", ValueArray{"Only the first price was read.", 12, 1.5, true, nullptr}},
  });
  // ASSERT and not EXPECT, because the lines below index into the list and would read past its end
  // if it were shorter.
  ASSERT_EQ(draft.categories.size(), 3u);
  EXPECT_EQ(draft.categories[0], (MenuImportCategoryDraft{.name = "Starters", .included = true}));
  EXPECT_EQ(draft.categories[1].name, "");
  EXPECT_EQ(draft.categories[2].name, "");
  ASSERT_EQ(draft.items.size(), 2u);
  EXPECT_EQ(draft.items[0].name, "Soup");
  EXPECT_EQ(draft.items[1].name, "");
  ASSERT_EQ(draft.choices.size(), 1u);
  EXPECT_EQ(draft.choices[0].name, "Sauce");
  EXPECT_EQ(draft.warnings, (std::vector<std::string>{"Only the first price was read.", "12", "1.5", "true", "null"}));
}

TEST(MenuImportDraftReading, ItemMembers) {
  const auto item = MenuImportItemDraft::fromMap({
      {"name", "Fish Pie"},
      {"category", " Mains\t"},
      {"basePrice", 12},
      {"description", " With peas "},
      {"isAvailable", false},
      {"optionGroups", ValueArray{ValueMap{{"name", "Size"}}, "no"}},
      {"warnings", ValueArray{"Check this dish: the page was hard to read here."}},
  });
  EXPECT_EQ(item.name, "Fish Pie");
  EXPECT_EQ(item.category, "Mains");
  EXPECT_EQ(item.basePrice, 12.0);
  EXPECT_EQ(item.description, "With peas");
  // The map says nothing about this flag, which starts as true. It is separate from isAvailable,
  // which the same map sets to false.
  EXPECT_TRUE(item.included);
  EXPECT_FALSE(item.isAvailable);
  ASSERT_EQ(item.choices.size(), 1u);
  EXPECT_EQ(item.choices[0].name, "Size");
  EXPECT_EQ(item.warnings, (std::vector<std::string>{"Check this dish: the page was hard to read here."}));
}

// Numbers up to 9e9 are kept, that limit included, and negative ones too. Anything beyond the
// range becomes 0 and is not cut down to the limit: 9,000,000,001 gives 0. Text is not parsed, so
// "12.50" gives 0 as well.
TEST(MenuImportDraftReading, PricesOnlyFromNumbersInsideTheMoneyRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    Value given;
    double price;
  } cases[] = {
      {Value(12), 12.0},       {Value(12.5), 12.5},     {Value("12.50"), 0},  {Value(nullptr), 0},
      {Value(-3.5), -3.5},     {Value(9e9), 9e9},       {Value(9.1e9), 0},    {Value(-1e300), 0},
      {Value(inf), 0},         {Value(std::int64_t(9'000'000'001)), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.describe());
    EXPECT_EQ(MenuImportItemDraft::fromMap({{"basePrice", c.given}}).basePrice, c.price);
    // The same value is also put through an answer's priceDelta, since both prices must follow one
    // rule.
    const auto choice = MenuImportChoiceDraft::fromMap(
        {{"options", ValueArray{ValueMap{{"name", "Large"}, {"priceDelta", c.given}}}}});
    ASSERT_EQ(choice.answers.size(), 1u);
    EXPECT_EQ(choice.answers[0].priceDelta, c.price);
  }
}

// The text "false" is no bool, so it counts as missing and the dish stays available.
TEST(MenuImportDraftReading, AvailabilityOnlyFromABool) {
  EXPECT_TRUE(MenuImportItemDraft::fromMap({{"isAvailable", "false"}}).isAvailable);
  EXPECT_TRUE(MenuImportItemDraft::fromMap({}).isAvailable);
  EXPECT_FALSE(MenuImportItemDraft::fromMap({{"isAvailable", false}}).isAvailable);
}

// Builds answers that have a name and nothing else, which is all the table below needs.
ValueArray answersNamed(std::initializer_list<const char*> names) {
  ValueArray out;
  for (const char* name : names) out.push_back(ValueMap{{"name", name}});
  return out;
}

// A choice allows one answer unless its type is exactly "multiChoice" and its maximum is above 1.
// Then a maximum below the number of named answers gives upTo, and one that reaches it gives any:
// 3 of 5 is upTo 3, 3 of 3 is any. Fractions are cut, so 2.9 becomes 2. Blank answers do not
// count, so a maximum of 2 covers "A", " " and "B". mustAsk needs required as a real bool together
// with a minimum.
TEST(MenuImportDraftReading, ChoiceKindFromTypeRequiredAndSelections) {
  // Far outside the range of a 64-bit integer, where a plain conversion from double is undefined
  // in C++. The reader has to limit it first: 1e30 acts as a very high maximum and -1e30 as a very
  // low one.
  const double huge = 1e30;
  const struct {
    const char* name;
    ValueMap map;
    ChoicePick pick;
    // Set only when pick is upTo. With one and any it stays empty, even if the map gave a maximum.
    std::optional<std::int64_t> upTo;
    bool mustAsk;
  } cases[] = {
      {"no type", {{"options", answersNamed({"A", "B", "C"})}}, ChoicePick::one, {}, false},
      {"multi without max is one", {{"type", "multiChoice"}, {"options", answersNamed({"A", "B", "C"})}}, ChoicePick::one, {}, false},
      {"multi max 1", {{"type", "multiChoice"}, {"maxSelections", 1}, {"options", answersNamed({"A", "B"})}}, ChoicePick::one, {}, false},
      {"multi 3 of 5", {{"type", "multiChoice"}, {"maxSelections", 3}, {"options", answersNamed({"A", "B", "C", "D", "E"})}}, ChoicePick::upTo, 3, false},
      {"multi 3 of 3", {{"type", "multiChoice"}, {"maxSelections", 3}, {"options", answersNamed({"A", "B", "C"})}}, ChoicePick::any, {}, false},
      {"multi real max truncated", {{"type", "multiChoice"}, {"maxSelections", 2.9}, {"options", answersNamed({"A", "B", "C"})}}, ChoicePick::upTo, 2, false},
      {"multi huge max saturates", {{"type", "multiChoice"}, {"maxSelections", huge}, {"options", answersNamed({"A", "B"})}}, ChoicePick::any, {}, false},
      {"multi hugely negative max", {{"type", "multiChoice"}, {"maxSelections", -huge}, {"options", answersNamed({"A", "B"})}}, ChoicePick::one, {}, false},
      {"multi counts named answers only", {{"type", "multiChoice"}, {"maxSelections", 2}, {"options", answersNamed({"A", " ", "B"})}}, ChoicePick::any, {}, false},
      {"other type", {{"type", "MultiChoice"}, {"maxSelections", 3}, {"options", answersNamed({"A", "B", "C", "D"})}}, ChoicePick::one, {}, false},
      {"required without min", {{"required", true}}, ChoicePick::one, {}, false},
      {"required with min", {{"required", true}, {"minSelections", 1}}, ChoicePick::one, {}, true},
      {"required with huge min", {{"required", true}, {"minSelections", huge}}, ChoicePick::one, {}, true},
      {"min without required", {{"minSelections", 1}}, ChoicePick::one, {}, false},
      {"required as text", {{"required", "true"}, {"minSelections", 1}}, ChoicePick::one, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto choice = MenuImportChoiceDraft::fromMap(c.map);
    EXPECT_EQ(choice.pick, c.pick);
    EXPECT_EQ(choice.upTo, c.upTo);
    EXPECT_EQ(choice.mustAsk, c.mustAsk);
    // Holds for all rows: a freshly read choice is included and has no warnings, however odd its
    // map was.
    EXPECT_TRUE(choice.included);
    EXPECT_TRUE(choice.warnings.empty());
  }
}

// Unlike categories and dishes, an answer without a usable name is left out, and so is the plain
// text "Small".
TEST(MenuImportDraftReading, AnswersAreNamedTrimmedAndCleaned) {
  const auto single = MenuImportChoiceDraft::fromMap({
      {"name", " Size "},
      {"options", ValueArray{"Small", ValueMap{{"name", "  Large "}, {"priceDelta", 1}, {"isDefault", true}},
                             ValueMap{{"name", "Huge"}, {"priceDelta", "2"}, {"isDefault", true}},
                             ValueMap{{"name", 5}, {"isDefault", true}}}},
  });
  EXPECT_EQ(single.name, "Size");
  // Both answers were marked as default, but a choice of one can start with only one, so the first
  // keeps the mark and Huge loses it. The text price "2" becomes 0.
  EXPECT_EQ(single.answers, (std::vector<MenuImportAnswerDraft>{{"Large", 1.0, true}, {"Huge", 0, false}}));

  const auto multi = MenuImportChoiceDraft::fromMap({
      {"type", "multiChoice"},
      {"maxSelections", 5},
      {"options", ValueArray{ValueMap{{"name", "Cheese"}, {"isDefault", true}}, ValueMap{{"name", "Ham"}, {"isDefault", true}}}},
  });
  // With several answers allowed no default is kept, not even the first.
  EXPECT_EQ(multi.answers, (std::vector<MenuImportAnswerDraft>{{"Cheese", 0, false}, {"Ham", 0, false}}));
}

TEST(MenuImportDraftEditing, CopiesKeepWhatIsNotGiven) {
  const auto item = MenuImportItemDraft::fromMap({{"name", "Soup"}, {"category", "Starters"}, {"basePrice", 4.5},
                                                 {"description", "Hot"}, {"isAvailable", false},
                                                 {"optionGroups", ValueArray{ValueMap{{"name", "Bread"}}}}});
  // Only the price and the flag are given. The unavailable state set above must survive, so a
  // field left out has to mean "keep" and not "reset to its default".
  const auto changed = item.copyWith({.basePrice = 5.0, .included = false});
  EXPECT_EQ(changed.name, "Soup");
  EXPECT_EQ(changed.category, "Starters");
  EXPECT_EQ(changed.basePrice, 5.0);
  EXPECT_FALSE(changed.included);
  EXPECT_EQ(changed.description, "Hot");
  EXPECT_FALSE(changed.isAvailable);
  EXPECT_EQ(changed.choices, item.choices);
  // A copy with nothing given equals the original.
  EXPECT_EQ(item.copyWith({}), item);

  const auto choice = MenuImportChoiceDraft::fromMap({{"name", "Bread"}, {"required", true}, {"minSelections", 1}});
  // The draft was read as one that must be asked, and the new name and warnings leave that as it
  // was.
  const auto renamed = choice.copyWith({.name = "Toast", .warnings = std::vector<std::string>{"w"}});
  EXPECT_EQ(renamed.name, "Toast");
  EXPECT_TRUE(renamed.mustAsk);
  EXPECT_EQ(renamed.warnings, std::vector<std::string>{"w"});

  EXPECT_FALSE((MenuImportCategoryDraft{.name = "Mains"}.copyWith(false).included));
}

// Three named answers and a maximum of 2 give upTo 2, which is carried over into the MenuChoice
// together with mustAsk.
TEST(MenuImportDraftEditing, ToChoiceNumbersAnswerIdsByPosition) {
  const auto draft = MenuImportChoiceDraft::fromMap({
      {"name", "Size"},
      {"type", "multiChoice"},
      {"maxSelections", 2},
      {"required", true},
      {"minSelections", 1},
      {"options", ValueArray{ValueMap{{"name", "S"}}, ValueMap{{"name", "M"}, {"priceDelta", 1}},
                             ValueMap{{"name", "L"}, {"priceDelta", -0.5}}}},
  });
  const MenuChoice choice = draft.toChoice("c1");
  EXPECT_EQ(choice.id, "c1");
  EXPECT_EQ(choice.name, "Size");
  EXPECT_EQ(choice.pick, ChoicePick::upTo);
  EXPECT_EQ(choice.upTo, 2);
  EXPECT_TRUE(choice.mustAsk);
  ASSERT_EQ(choice.answers.size(), 3u);
  // The id joins the choice's id and the answer's position counted from 0, so the third answer is
  // c1_answer_2. Reordering the answers before the conversion would therefore give them other ids.
  EXPECT_EQ(choice.answers[2], (ChoiceAnswer{.id = "c1_answer_2", .name = "L", .priceDelta = -0.5, .isDefault = false}));
  EXPECT_EQ(choice.answers[0].id, "c1_answer_0");
}

}  // namespace
}  // namespace quorvel
