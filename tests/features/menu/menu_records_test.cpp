/*
 * Checks how dishes, categories and choices are read from stored maps and written back, and the
 * helpers that order, place and colour them. Three JSON texts serve as good records; cases parse
 * them whole or with one key changed, then compare the written text, the field read or the message
 * thrown. Further cases cover equality and hashes, lists shared between copies, ids made under a
 * virtual clock, and a name order that has to agree with QString's.
 */
#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "features/menu/models/category_order.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_ids.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu/models/utf16_order.h"
#include "menu_test_support.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {
namespace {

using menu_testing::jsonText;
using menu_testing::mapOf;
using menu_testing::thrownText;

// a2 is stored as the whole number 2, which reads as a price and is written back as 2.0. This text
// therefore does not come back unchanged, while the category and choice texts below do.
const char* kDish =
    R"({"id":"d1","name":"Fish and Chips","categoryId":"c1","basePrice":12.0,"isAvailable":true,)"
    R"("description":"Fresh","choiceIds":["x","y"],"choicePrices":{"x":{"a1":1.5,"a2":2}}})";
// The colour lies above 2147483647, so it fits in 32 bits only when unsigned.
const char* kCategory = R"({"id":"c1","name":"Mains","color":4293283665,"position":2,"choiceIds":["x"]})";
const char* kChoice =
    R"({"id":"x","name":"Sauce","pick":"upTo","upTo":2,"mustAsk":true,)"
    R"("answers":[{"id":"a1","name":"Ketchup","priceDelta":0.5,"isDefault":false}]})";

// The stored map with one key set to a JSON value (or removed when `json` is empty).
cloud::ValueMap withField(const char* stored, const std::string& key, const std::string& json) {
  cloud::ValueMap map = mapOf(stored);
  // The value is parsed inside a one-key wrapper map and then lifted out, so a value of any JSON
  // type can be given as text: 3 becomes {"v":3}, from which the number is taken.
  if (json.empty())
    map.erase(key);
  else
    map.set(key, mapOf("{\"v\":" + json + "}").at("v"));
  return map;
}

TEST(MenuRecords, StoredTextKeepsKeyOrderAndRealsApart) {
  const MenuItemModel dish = MenuItemModel::fromMap(mapOf(kDish));
  // Comparing text instead of fields makes the order of the keys and the .0 of a whole real part
  // of the check.
  EXPECT_EQ(jsonText(dish.toMap()),
            R"({"id":"d1","name":"Fish and Chips","categoryId":"c1","basePrice":12.0,"isAvailable":true,)"
            R"("description":"Fresh","choiceIds":["x","y"],"choicePrices":{"x":{"a1":1.5,"a2":2.0}}})");
  EXPECT_EQ(jsonText(MenuCategoryModel::fromMap(mapOf(kCategory)).toMap()), kCategory);
  EXPECT_EQ(jsonText(MenuChoice::fromMap(mapOf(kChoice)).toMap()),
            R"({"id":"x","name":"Sauce","pick":"upTo","upTo":2,"mustAsk":true,)"
            R"("answers":[{"id":"a1","name":"Ketchup","priceDelta":0.5,"isDefault":false}]})");
  // "upTo" is written only on an upTo choice.
  MenuChoice one = MenuChoice::fromMap(mapOf(kChoice));
  // The limit of 2 stays in the record when the pick changes, and writing leaves it out. Written
  // along, it would make the stored choice unreadable, because a limit on another pick is refused.
  one.pick = ChoicePick::one;
  EXPECT_FALSE(one.toMap().contains("upTo"));
  // Empty own prices of a choice are left out; {} stays {}.
  EXPECT_EQ(jsonText(choicePricesToMap(ChoicePrices{{"c1", {}}, {"c2", {{"a", 1.0}}}})), R"({"c2":{"a":1.0}})");
  // The key is written even when the map is empty, because a dish without choicePrices is refused
  // on reading.
  EXPECT_EQ(jsonText(MenuItemModel::fromMap(withField(kDish, "choicePrices", "{}")).toMap()),
            R"({"id":"d1","name":"Fish and Chips","categoryId":"c1","basePrice":12.0,"isAvailable":true,)"
            R"("description":"Fresh","choiceIds":["x","y"],"choicePrices":{}})");
}

TEST(MenuRecords, ReadsStoredNumbersAndIgnoresOtherKeys) {
  // A missing description reads as empty text, whereas one of the wrong type is refused in the
  // table below.
  const auto noDescription = MenuItemModel::fromMap(withField(kDish, "description", ""));
  EXPECT_EQ(noDescription.description, "");
  const auto category = MenuCategoryModel::fromMap(withField(kCategory, "color", "16711680.0"));
  EXPECT_EQ(category.color, 16711680u);
  // The fraction is cut off, not rounded: 2.9 gives 2 where rounding would give 3.
  EXPECT_EQ(MenuCategoryModel::fromMap(withField(kCategory, "position", "2.9")).position, 2);
  EXPECT_EQ(MenuChoice::fromMap(withField(kChoice, "upTo", "3.0")).upTo, 3);
  EXPECT_EQ(MenuItemModel::fromMap(withField(kDish, "basePrice", "7")).basePrice, 7.0);
  // Other keys (the guard stamps among them) are ignored; texts are kept untrimmed.
  auto stamped = withField(kCategory, "filedAt", "1");
  stamped.set("name", " Mains ");
  EXPECT_EQ(MenuCategoryModel::fromMap(stamped).name, " Mains ");
}

// One bad record: the good text named by record with a single key replaced or removed, and the
// exact message its parser must throw.
struct Refusal {
  const char* record;
  const char* key;
  const char* json;  // "" removes the key
  const char* message;
};

class MenuRecordRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(MenuRecordRefusals, NamesTheFirstFieldThatDoesNotRead) {
  const Refusal& c = GetParam();
  const std::string record = c.record;
  // A misspelt record name would pick the choice text here but match none of the branches below,
  // so nothing would be parsed.
  const char* stored = record == "dish" ? kDish : record == "category" ? kCategory : kChoice;
  const cloud::ValueMap map = withField(stored, c.key, c.json);
  const std::string thrown = thrownText([&] {
    if (record == "dish") MenuItemModel::fromMap(map);
    if (record == "category") MenuCategoryModel::fromMap(map);
    if (record == "choice") MenuChoice::fromMap(map);
  });
  EXPECT_EQ(thrown, c.message);
  // Parsed a second time to pin the type of the exception, which the message alone does not show.
  EXPECT_THROW(
      {
        if (record == "dish") MenuItemModel::fromMap(map);
        if (record == "category") MenuCategoryModel::fromMap(map);
        if (record == "choice") MenuChoice::fromMap(map);
      },
      MissingFieldException);
}

// A field that is absent, blank, of the wrong type or out of range is called missing; a list or
// map of the right kind with a bad entry is called unreadable. So choicePrices given as [] is
// missing, but {"x":1} is unreadable. Inside an answer that is a map, the message names the
// answer's own field. The colour 4294967296 is one past the largest unsigned 32-bit value.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuRecordRefusals,
    ::testing::Values(
        Refusal{"dish", "choiceIds", "", "missing required field \"choiceIds\""},
        Refusal{"dish", "name", "\"  \"", "missing required field \"name\""},
        Refusal{"dish", "categoryId", "3", "missing required field \"categoryId\""},
        Refusal{"dish", "basePrice", "\"12\"", "missing required field \"basePrice\""},
        Refusal{"dish", "isAvailable", "1", "missing required field \"isAvailable\""},
        Refusal{"dish", "description", "5", "missing required field \"description\""},
        Refusal{"dish", "choiceIds", "[\"x\",\"\"]", "unreadable field \"choiceIds\": not a choice id"},
        Refusal{"dish", "choiceIds", "[\"x\",4]", "unreadable field \"choiceIds\": not a choice id"},
        Refusal{"dish", "choicePrices", "", "missing required field \"choicePrices\""},
        Refusal{"dish", "choicePrices", "[]", "missing required field \"choicePrices\""},
        Refusal{"dish", "choicePrices", "{\"x\":1}", "unreadable field \"choicePrices\": not a map of prices"},
        Refusal{"dish", "choicePrices", "{\"x\":{\"a\":\"1\"}}", "unreadable field \"choicePrices\": not a price"},
        Refusal{"category", "choiceIds", "\"x\"", "missing required field \"choiceIds\""},
        Refusal{"category", "id", "", "missing required field \"id\""},
        Refusal{"category", "color", "\"red\"", "missing required field \"color\""},
        Refusal{"category", "color", "-1", "missing required field \"color\""},
        Refusal{"category", "color", "4294967296", "missing required field \"color\""},
        Refusal{"category", "position", "1e300", "missing required field \"position\""},
        Refusal{"category", "choiceIds", "[null]", "unreadable field \"choiceIds\": not a choice id"},
        Refusal{"choice", "pick", "\"One\"", "missing required field \"pick\""},
        Refusal{"choice", "answers", "{}", "missing required field \"answers\""},
        Refusal{"choice", "upTo", "", "missing required field \"upTo\""},
        Refusal{"choice", "mustAsk", "null", "missing required field \"mustAsk\""},
        Refusal{"choice", "answers", "[3]", "unreadable field \"answers\": an answer is not a map"},
        Refusal{"choice", "answers", "[{\"id\":\"a\",\"name\":\" \",\"priceDelta\":0,\"isDefault\":false}]",
                "missing required field \"name\""},
        Refusal{"choice", "answers", "[{\"id\":\"a\",\"name\":\"A\",\"priceDelta\":0,\"isDefault\":0}]",
                "missing required field \"isDefault\""}));

TEST(MenuRecords, ALimitOnAnotherPickIsRefusedEvenWhenNull) {
  cloud::ValueMap one = mapOf(kChoice);
  one.set("pick", "one");
  // The key is present with a null value, and its presence is enough for the refusal. Treating
  // null as absent would let this record through.
  one.set("upTo", nullptr);
  EXPECT_EQ(thrownText([&] { MenuChoice::fromMap(one); }), "unreadable field \"upTo\": set on a \"one\" choice");
  one.set("pick", "any");
  EXPECT_EQ(thrownText([&] { MenuChoice::fromMap(one); }), "unreadable field \"upTo\": set on a \"any\" choice");
}

TEST(MenuRecords, NumbersThatAreNotFiniteDoNotRead) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto dish = mapOf(kDish);
  // JSON text has no way to write infinity or NaN, so these values are set on the map directly.
  dish.set("basePrice", inf);
  EXPECT_EQ(thrownText([&] { MenuItemModel::fromMap(dish); }), "missing required field \"basePrice\"");
  dish = mapOf(kDish);
  dish.set("choicePrices", cloud::ValueMap{{"x", cloud::ValueMap{{"a", nan}}}});
  EXPECT_EQ(thrownText([&] { MenuItemModel::fromMap(dish); }), "unreadable field \"choicePrices\": not a price");
  auto category = mapOf(kCategory);
  // NaN compares false with any number, so a check that asked only whether the colour is below
  // zero or above the maximum would let it pass.
  category.set("color", nan);
  EXPECT_EQ(thrownText([&] { MenuCategoryModel::fromMap(category); }), "missing required field \"color\"");
  auto choice = mapOf(kChoice);
  choice.set("answers", cloud::ValueArray{cloud::ValueMap{{"id", "a"}, {"name", "A"}, {"priceDelta", -inf},
                                                          {"isDefault", false}}});
  EXPECT_EQ(thrownText([&] { MenuChoice::fromMap(choice); }), "missing required field \"priceDelta\"");
}

TEST(MenuRecords, EqualityAndHashes) {
  const MenuItemModel dish = MenuItemModel::fromMap(mapOf(kDish));
  // Own prices in another order: equal, same hash.
  MenuItemModel reordered = dish.withChoicePrices(ChoicePrices{{"x", {{"a2", 2.0}, {"a1", 1.5}}}});
  EXPECT_EQ(reordered, dish);
  // Equal records must hash alike, or a hashed container could miss one that it holds. The hash
  // therefore cannot depend on the order of the prices.
  EXPECT_EQ(std::hash<MenuItemModel>{}(reordered), std::hash<MenuItemModel>{}(dish));
  // An empty inner map counts as nothing.
  EXPECT_TRUE(sameChoicePrices(ChoicePrices{{"c1", {}}}, ChoicePrices{}));
  // The empty z entry does not count, in step with writing, which leaves it out. Otherwise a
  // record would differ from its own stored copy.
  EXPECT_EQ(dish.withChoicePrices(ChoicePrices{{"x", {{"a1", 1.5}, {"a2", 2.0}}}, {"z", {}}}), dish);
  // Choices in another order: different.
  EXPECT_NE(dish.withChoiceIds({"y", "x"}), dish);
  EXPECT_NE(dish.withChoicePrices(ChoicePrices{{"x", {{"a1", 1.5}}}}), dish);
  EXPECT_NE(dish.withChoicePrices(ChoicePrices{{"x", {{"a1", 1.5}, {"a2", 2.5}}}}), dish);
  MenuItemModel priced = dish;
  priced.basePrice = 12;  // a whole number equals the real
  EXPECT_EQ(priced, dish);

  const MenuCategoryModel category = MenuCategoryModel::fromMap(mapOf(kCategory));
  // Setting a field to the value it already has gives an equal record with an equal hash.
  EXPECT_EQ(category.withName("Mains"), category);
  EXPECT_EQ(std::hash<MenuCategoryModel>{}(category.withName("Mains")), std::hash<MenuCategoryModel>{}(category));
  EXPECT_NE(category.withColor(1), category);
  const MenuChoice choice = MenuChoice::fromMap(mapOf(kChoice));
  EXPECT_EQ(choice.withUpTo(2), choice);
  EXPECT_NE(choice.withUpTo(std::nullopt), choice);
  EXPECT_NE(choice.withAnswers({choice.answers[0].withIsDefault(true)}), choice);
  EXPECT_EQ(std::hash<MenuChoice>{}(choice.withName("Sauce")), std::hash<MenuChoice>{}(choice));
}

// prefix + digits.
bool stampedWith(const std::string& id, const std::string& prefix) {
  // The size check is needed because all_of is true for an empty range, so a bare prefix without
  // digits would otherwise pass.
  if (id.rfind(prefix, 0) != 0 || id.size() == prefix.size()) return false;
  return std::all_of(id.begin() + prefix.size(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Copies share their lists; a change through one copy must never reach another.
TEST(MenuRecords, CopiesShareListsButChangesStayApart) {
  const MenuItemModel original = MenuItemModel::fromMap(mapOf(kDish));
  MenuItemModel copy = original;
  EXPECT_TRUE(copy.choiceIds.sharesWith(original.choiceIds));
  // From here the copy is changed by appending, overwriting, adding and erasing. The original must
  // still hold x and y, with a1 at 1.5.
  copy.choiceIds.push_back("z");
  copy.choicePrices.set("x", AnswerPrices{{"a1", 9.0}});
  copy.choicePrices.set("z", AnswerPrices{{"b", 1.0}});
  copy.choicePrices.erase("x");
  EXPECT_EQ(original.choiceIds, (std::vector<std::string>{"x", "y"}));
  // find gives a pointer, so a null has to stop the test before the next line follows it.
  ASSERT_NE(original.choicePrices.find("x"), nullptr);
  EXPECT_EQ(*original.choicePrices.find("x")->find("a1"), 1.5);
  EXPECT_FALSE(original.choicePrices.contains("z"));
  // The comparison with a fresh parse also covers the fields not checked one by one above.
  EXPECT_EQ(jsonText(original.toMap()), jsonText(MenuItemModel::fromMap(mapOf(kDish)).toMap()));
  EXPECT_NE(copy, original);

  // Lists built apart but alike are equal; an emptied list equals one never filled.
  MenuChoice choice = MenuChoice::fromMap(mapOf(kChoice));
  const MenuChoice again = MenuChoice::fromMap(mapOf(kChoice));
  // Two parses build two separate lists, so the equality below has to come from their contents and
  // not from a shared block.
  EXPECT_FALSE(choice.answers.sharesWith(again.answers));
  EXPECT_EQ(choice, again);
  choice.answers.clear();
  EXPECT_EQ(choice.answers, SharedList<ChoiceAnswer>{});
  EXPECT_TRUE(again.answers.size() == 1 && choice.answers.empty());
}

// Own prices of a choice are held inline up to a few answers and on the heap past them; either
// way they keep their order, copy apart and read back as written.
TEST(MenuRecords, OwnPricesOfManyAnswersKeepOrderAndCopyApart) {
  for (const int count : {1, 4, 5, 9}) {
    SCOPED_TRACE(count);
    std::string json = R"({"id":"d1","name":"Soup","categoryId":"c1","basePrice":4.5,"isAvailable":true,)"
                       R"("description":"","choiceIds":["x"],"choicePrices":{"x":{)";
    // Counts down, so the stored order is the reverse of the order by name and a container that
    // sorted its keys would be caught. For 4 the entries are a4 at 4.5, a3 at 3.5, a2 at 2.5 and
    // a1 at 1.5.
    for (int a = count; a > 0; --a)
      json += std::string(a == count ? "" : ",") + "\"a" + std::to_string(a) + "\":" + std::to_string(a) + ".5";
    json += "}}}";
    const MenuItemModel dish = MenuItemModel::fromMap(mapOf(json));
    EXPECT_EQ(jsonText(dish.toMap()), jsonText(mapOf(json)));
    ASSERT_NE(dish.choicePrices.find("x"), nullptr);
    AnswerPrices answers = *dish.choicePrices.find("x");
    const AnswerPrices kept = answers;
    answers.set("a1", 0.25);
    answers.set("new", 7.0);
    answers.erase("a2");
    // Setting a1 replaces a price, new adds one and erasing a2 takes one away, so the size ends
    // where it began. With a single answer there is no a2 to erase, and the size ends at 2.
    const std::size_t left = std::size_t(count) + (count == 1 ? 1 : 0);
    EXPECT_EQ(answers.size(), left);
    EXPECT_FALSE(answers.contains("a2"));
    EXPECT_EQ(*answers.find("a1"), 0.25);
    EXPECT_EQ(*kept.find("a1"), 1.5);
    EXPECT_EQ(kept.size(), std::size_t(count));
    EXPECT_EQ(kept.begin()->first, "a" + std::to_string(count));
    AnswerPrices moved = std::move(answers);
    EXPECT_EQ(moved.size(), left);
    EXPECT_EQ(*moved.find("new"), 7.0);
    // Assigning over a filled object must replace its entries, new among them, and not add to
    // them.
    moved = kept;
    EXPECT_EQ(moved, kept);
  }
}

TEST(MenuRecords, NewIdsCarryTheClockAndACounter) {
  ScopedVirtualClock clock;
  // The stamp read here must match the one inside the ids made below, which works because the
  // virtual clock moves only when it is advanced.
  const std::string stamp = std::to_string(Clock::current().now().microsSinceEpoch());
  const std::string first = newCategoryId();
  const std::string second = newCategoryId();
  EXPECT_TRUE(stampedWith(first, "category_" + stamp + "_")) << first;
  // Both ids carry the same stamp, so the number after it has to keep them apart.
  EXPECT_NE(first, second);
  const ChoiceAnswer answer = newChoiceAnswer();
  EXPECT_TRUE(stampedWith(answer.id, "answer_" + stamp + "_")) << answer.id;
  EXPECT_EQ(answer.name, "");
  EXPECT_EQ(answer.priceDelta, 0.0);
  EXPECT_FALSE(answer.isDefault);
  EXPECT_NE(newAnswerId(), newAnswerId());
}

MenuCategoryModel categoryAt(std::string name, std::int64_t position, std::uint32_t color = 0) {
  // Parts in braces are evaluated from left to right, so the id is built from name before name is
  // moved away. As arguments in parentheses their order would not be fixed.
  return MenuCategoryModel{"id_" + name, std::move(name), color, position, {}};
}

TEST(MenuRecords, OwnerOrderPositionAndColour) {
  // Position decides first and the name second: A and z share position 1, and b follows at 2.
  const auto ordered = inOwnerOrder({categoryAt("b", 2), categoryAt("z", 1), categoryAt("A", 1)});
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0].name, "A");
  EXPECT_EQ(ordered[1].name, "z");
  EXPECT_EQ(ordered[2].name, "b");

  EXPECT_EQ(nextCategoryPosition({}), 0);
  // The next position is one past the highest, not the number of categories: 3 and 1 give 4, where
  // counting would give 2. An empty menu starts at 0.
  EXPECT_EQ(nextCategoryPosition({categoryAt("a", 3), categoryAt("b", 1)}), 4);

  EXPECT_EQ(nextCategoryColour({}), 0xFFE76F51u);
  EXPECT_EQ(nextCategoryColour({categoryAt("a", 0, 0xFFE76F51)}), 0xFF2A9D8Fu);
  std::vector<MenuCategoryModel> all;
  // i runs to 22, so palette places 0 to 2 are used twice and 3 to 19 once. A colour must still be
  // offered although each of those twenty is taken.
  for (int i = 0; i < 23; ++i) all.push_back(categoryAt("c" + std::to_string(i), i, kCategoryPalette[i % 20]));
  EXPECT_EQ(nextCategoryColour(all), 0xFF457B9Du);
}

TEST(MenuRecords, NamesOrderAsUtf16CodeUnits) {
  // Beyond U+FFFF sorts before U+E000..U+FFFF in UTF-16, after it in UTF-8 bytes.
  const std::string names[] = {"", "A", "AB", "B", "a", "Zucchini", "apple", "\u00C9clair", "\uFF21",
                               "\U0001F41F", "x\U0001F41F", "x\uFF21", "\uD7FF", "\uE000", "Ab", "A\u00A0",
                               // Long shared beginnings, differing before, at and past eight and
                               // sixteen bytes, and one a prefix of another.
                               "Dish number 1", "Dish number 10", "Dish number 9", "Dish numbe", "Dish number \uFF21",
                               "Dish number \U0001F41F", "Dish num", "Dish nuM", "Dish numbers and more: A",
                               "Dish numbers and more: a", "Dish numbers and more: \u00C9",
                               // Around the sixteen bytes a sort key holds inline, and a NUL within.
                               "Dish number 1234", "Dish number 12345", "Dish number 123\u00C9",
                               "Dish number 123\U0001F41F", std::string("A\0", 2), std::string("A\0B", 3)};
  // Every name is compared with every other in both directions and with itself, where less-than
  // must be false.
  for (const auto& a : names)
    for (const auto& b : names) {
      // QString compares UTF-16 code units, which makes it the yardstick for both the direct
      // comparison and the sort keys.
      const bool expected = QString::fromStdString(a) < QString::fromStdString(b);
      EXPECT_EQ(lessByUtf16(a, b), expected) << a << " / " << b;
      EXPECT_EQ(Utf16SortKey(a) < Utf16SortKey(b), expected) << a << " / " << b << " as sort keys";
    }
  // U+1F41F is the pair D83D DC1F in UTF-16, and D83D is below FF21. In UTF-8 its first byte F0 is
  // above the EF of the other, so comparing bytes would give the opposite answer.
  EXPECT_TRUE(lessByUtf16("\U0001F41F", "\uFF21"));
}

}  // namespace
}  // namespace quorvel
