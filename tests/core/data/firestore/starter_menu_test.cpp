/*
 * Checks the built-in categories and choices as stored field maps, so a changed key, value kind or
 * order shows up here. Categories must carry their own id and their index as position; choices are
 * checked for unique ids and for how many answers are preselected.
 */
#include "core/data/firestore/starter_menu.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvel {
namespace {

TEST(StarterMenu, CategoriesAreStoredInOrderWithoutChoices) {
  const auto categories = starterCategories();
  ASSERT_EQ(categories.size(), 6u);
  EXPECT_EQ(categories[0].id, kMainCategoryId);
  for (std::size_t i = 0; i < categories.size(); ++i) {
    const auto& data = categories[i].data;
    EXPECT_EQ(data.at("id").asText(), categories[i].id);
    EXPECT_EQ(data.at("position"), cloud::Value(std::int64_t(i)));
    EXPECT_TRUE(data.at("color").isInteger());
    EXPECT_TRUE(data.at("choiceIds").asArray().empty());
  }
  EXPECT_EQ(categories[5].data.at("color").asInteger(), 0xFF7B6DDB);
}

TEST(StarterMenu, PresetChoicesKeepOneDefaultOnlyWhereOneIsPicked) {
  const auto choices = presetChoices();
  ASSERT_EQ(choices.size(), 6u);
  std::set<std::string> ids;
  for (const auto& choice : choices) {
    ids.insert(choice.id);
    const auto& data = choice.data;
    EXPECT_FALSE(data.contains("upTo")) << choice.id;
    int defaults = 0;
    std::set<std::string> answerIds;
    for (const auto& answer : data.at("answers").asArray()) {
      const auto& a = answer.asMap();
      EXPECT_TRUE(a.at("priceDelta").isReal());
      // The bool adds 0 or 1, so this counts the default answers.
      defaults += a.at("isDefault").asBool();
      // insert gives false for a repeated id; the set is new for each choice, so two choices may
      // share an answer id.
      EXPECT_TRUE(answerIds.insert(a.at("id").asText()).second) << choice.id;
    }
    // Picking "one" allows no default or one, another kind of pick allows none.
    EXPECT_LE(defaults, data.at("pick").asText() == "one" ? 1 : 0) << choice.id;
  }
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_TRUE(choices[2].data.at("mustAsk").asBool());
  EXPECT_EQ(choices[2].data.at("answers").asArray()[2].asMap().at("priceDelta").asReal(), 4.0);
}

}  // namespace
}  // namespace quorvel
