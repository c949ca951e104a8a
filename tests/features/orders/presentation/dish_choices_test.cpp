/*
 * Checks how a dish's choices turn from menu data and tapped answers into picks, prices, problem
 * texts and the rows a dialog shows. The first tests call plain functions with tables of small
 * cases; the seeding test instead passes one picks map through several calls, so the order of its
 * steps matters. The view test combines maps that may still be loading or have failed with the
 * state of the connection. The last test drives one card through successive setters, so its later
 * expectations build on the state that earlier blocks left.
 */
#include "core/sales_domain/order_item_model.h"
#include "features/menu/models/dish_choice_picks.h"
#include "features/menu/presentation/choice_card_model.h"
#include "features/orders/presentation/dish_choices_model.h"
#include "ordering_test_support.h"
#include "support/list_edits.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvel {
namespace {

using testing::answerOf;
using testing::choiceOf;
using testing::menuCategory;
using testing::menuDish;

// A set sorts its ids and drops repeats, so the order in which a test writes them means nothing:
// ids({"c", "b"}) equals ids({"b", "c"}).
std::set<std::string> ids(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

TEST(DishChoicesTest, DefaultAnswersOnlyForPickOne) {
  const std::vector<MenuChoice> choices{
      choiceOf("size", ChoicePick::one, false, {answerOf("s", "Small"), answerOf("m", "Medium", 0, true)}),
      choiceOf("sauce", ChoicePick::one, false, {answerOf("a", "A", 0, true), answerOf("b", "B", 0, true)}),
      choiceOf("extras", ChoicePick::any, false, {answerOf("x", "X", 0, true)}),
      choiceOf("toppings", ChoicePick::upTo, false, {answerOf("t", "T", 0, true)}, 2),
  };
  const ChoicePicksMap defaults = defaultAnswers(choices);
  // Both sauce defaults survive here although the choice takes one answer; narrowing them to the
  // first is left to seedAndNormalisePicks. The other two choices still get a key with an empty
  // set, even though x and t are marked as defaults.
  EXPECT_EQ(defaults, (ChoicePicksMap{{"size", ids({"m"})}, {"sauce", ids({"a", "b"})}, {"extras", {}}, {"toppings", {}}}));
}

TEST(DishChoicesTest, ChoicePicksKeepAnswerOrderLimitAndProblem) {
  const std::vector<ChoiceAnswer> three{answerOf("a", "A"), answerOf("b", "B"), answerOf("c", "C")};
  // `picked` is a set and so carries no tap order, while `picks` is a vector, so comparing it also
  // checks the order of the result.
  struct Case {
    const char* name;
    MenuChoice choice;
    std::set<std::string> picked;
    std::vector<std::string> picks;
    std::optional<QString> problem;
  };
  // The order comes from the choice's own answer list: c, a, b under a limit of 2 gives a and b,
  // and c is the one cut. Unknown ids are dropped before the must-ask check, which is why picking
  // just "gone" still reports that at least 1 is needed.
  const std::vector<Case> cases{
      {"pick-one keeps its first answer in answer order", choiceOf("c1", ChoicePick::one, false, three), ids({"c", "b"}),
       {"b"}, std::nullopt},
      {"unknown ids drop out", choiceOf("c1", ChoicePick::any, false, three), ids({"zz", "c"}), {"c"}, std::nullopt},
      {"any keeps all, in answer order", choiceOf("c1", ChoicePick::any, false, three), ids({"c", "a", "b"}),
       {"a", "b", "c"}, std::nullopt},
      {"up to 2 cuts the rest", choiceOf("c1", ChoicePick::upTo, false, three, 2), ids({"c", "a", "b"}), {"a", "b"},
       std::nullopt},
      {"must-ask pick-one unanswered", choiceOf("c1", ChoicePick::one, true, three), {}, {}, QString("Choose 1.")},
      {"must-ask any unanswered", choiceOf("c1", ChoicePick::any, true, three), ids({"gone"}), {},
       QString("Choose at least 1.")},
      {"must-ask up-to unanswered", choiceOf("c1", ChoicePick::upTo, true, three, 2), {}, {},
       QString("Choose at least 1.")},
      {"optional unanswered is fine", choiceOf("c1", ChoicePick::one, false, three), {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The cases share the same expectation lines, so the trace is what tells which case failed.
    SCOPED_TRACE(c.name);
    const ChoicePicks result = choicePicks(c.choice, c.picked);
    EXPECT_EQ(result.picks, c.picks);
    EXPECT_EQ(result.problem, c.problem);
  }
}

TEST(DishChoicesTest, PickedAnswersInChoiceThenAnswerOrderAtTheDishsPrices) {
  const std::vector<MenuChoice> choices{
      choiceOf("size", ChoicePick::one, false, {answerOf("s", "Small", -1), answerOf("l", "Large", 1.5)}),
      choiceOf("extras", ChoicePick::any, false, {answerOf("x", "Cheese", 0.5), answerOf("y", "Bacon", 1)}),
  };
  ChoicePrices own;
  // This dish prices Large alone, so it costs 2.25 instead of the menu's 1.5, while Cheese and
  // Bacon keep their menu prices of 0.5 and 1.
  own.set("size", AnswerPrices{{"l", 2.25}});
  // Tapped in another order: bacon, then cheese, then the size.
  const ChoicePicksMap picks{{"extras", ids({"y", "x"})}, {"size", ids({"l"})}, {"other", ids({"q"})}};
  const std::vector<SelectedOptionModel> options = pickedAnswers(choices, picks, own);
  // Three options come from four picked ids, because "other" matches no choice and adds nothing.
  // It is an ASSERT since the next lines index up to 2, which must not run on a shorter vector.
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0], (SelectedOptionModel{"size", "size name", "l", "Large", 2.25}));
  EXPECT_EQ(options[1], (SelectedOptionModel{"extras", "extras name", "x", "Cheese", 0.5}));
  EXPECT_EQ(options[2], (SelectedOptionModel{"extras", "extras name", "y", "Bacon", 1}));
  EXPECT_TRUE(pickedAnswers(choices, {}, own).empty());
}

TEST(DishChoicesTest, NoAnswerRowAndHints) {
  struct Case {
    const char* name;
    MenuChoice choice;
    bool noneRow;
    QString hint;
  };
  // The extra row needs three things at once: the choice is pick-one, it is optional, and none of
  // its answers is already called none. "  nONe " counts as such an answer once spaces and case
  // are ignored, so the dialog won't show two rows of that meaning.
  const std::vector<Case> cases{
      {"optional pick-one", choiceOf("c", ChoicePick::one, false, {answerOf("a", "Ketchup")}), true,
       "Choose 1 (optional)"},
      {"must-ask pick-one", choiceOf("c", ChoicePick::one, true, {answerOf("a", "Ketchup")}), false, "Choose 1"},
      {"own answer called none, any case and spacing", choiceOf("c", ChoicePick::one, false, {answerOf("a", "  nONe ")}),
       false, "Choose 1 (optional)"},
      {"any", choiceOf("c", ChoicePick::any, false, {answerOf("a", "A")}), false, "Choose any (optional)"},
      {"up to 3, must ask", choiceOf("c", ChoicePick::upTo, true, {answerOf("a", "A")}, 3), false, "Choose up to 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(showsNoAnswerRow(c.choice), c.noneRow);
    EXPECT_EQ(choiceHint(c.choice), c.hint);
  }
}

TEST(DishChoicesTest, SeedingNeverPutsBackAClearedDefaultAndSeedsLateChoices) {
  const MenuChoice size =
      choiceOf("size", ChoicePick::one, false, {answerOf("s", "Small", 0, true), answerOf("l", "Large", 0, true)});
  const MenuChoice sauce = choiceOf("sauce", ChoicePick::one, false, {answerOf("k", "Ketchup", 0, true)});
  ChoicePicksMap picks;
  // The map has no key for size yet, so this call takes the choice's defaults and cuts them to
  // what a pick-one choice allows.
  seedAndNormalisePicks(picks, {size});
  EXPECT_EQ(picks.at("size"), ids({"s"}));  // of two defaults the first wins
  picks["size"] = {};                       // "None" tapped
  // Size now has a key with an empty set, and that is what sets a cleared choice apart from one
  // never seeded. Erasing the key instead would bring the default back. Sauce has no key, so it
  // does get its default.
  seedAndNormalisePicks(picks, {size, sauce});
  EXPECT_EQ(picks.at("size"), std::set<std::string>{});
  EXPECT_EQ(picks.at("sauce"), ids({"k"}));  // arrived later, seeded once
  // An answer that left the menu drops out.
  picks["sauce"] = ids({"gone"});
  // Dropping the stale id leaves an empty set under the same key, so Ketchup is not seeded a
  // second time although it is still the default.
  seedAndNormalisePicks(picks, {size, sauce});
  EXPECT_EQ(picks.at("sauce"), std::set<std::string>{});
}

TEST(DishChoicesTest, TogglingRespectsTheUpToLimit) {
  const MenuChoice upTo = choiceOf(
      "t", ChoicePick::upTo, false,
      {answerOf("a", "A"), answerOf("b", "B"), answerOf("c", "C"), answerOf("d", "D")}, 3);
  // At the limit of 3 a further tick is refused and the picks come back unchanged; no earlier pick
  // is pushed out to make room.
  EXPECT_EQ(toggledPicks(upTo, ids({"a", "b", "c"}), "d", true), ids({"a", "b", "c"}));
  EXPECT_EQ(toggledPicks(upTo, ids({"a", "b"}), "d", true), ids({"a", "b", "d"}));
  // Unticking must work at the limit too, or a full choice could not be changed.
  EXPECT_EQ(toggledPicks(upTo, ids({"a", "b", "c"}), "b", false), ids({"a", "c"}));
  const MenuChoice one = choiceOf("o", ChoicePick::one, false, {answerOf("a", "A"), answerOf("b", "B")});
  // A pick-one choice swaps its answer instead of adding to it, and the empty id below is the
  // "None" row, which clears it.
  EXPECT_EQ(toggledPicks(one, ids({"a"}), "b", true), ids({"b"}));
  EXPECT_EQ(toggledPicks(one, ids({"a"}), "", true), std::set<std::string>{});
}

TEST(DishChoicesTest, UnitPriceNeverBelowZero) {
  const std::vector<SelectedOptionModel> cheaper{{"g", "G", "a", "A", -2}, {"g", "G", "b", "B", -4}};
  // 5 - 2 - 4 would be -1, so the price stops at 0; with the first option alone it is 5 - 2 = 3.
  EXPECT_DOUBLE_EQ(OrderItemModel::unitPriceFor(cheaper, 5), 0);
  EXPECT_DOUBLE_EQ(OrderItemModel::unitPriceFor({cheaper[0]}, 5), 3);
}

// ---- What the dialog shows as its maps load ----

using ChoicesById = AsyncValue<std::map<std::string, MenuChoice>>;
using CategoriesById = AsyncValue<std::map<std::string, MenuCategoryModel>>;
using Connection = AsyncValue<ConnectionStatus>;

TEST(DishChoicesViewTest, LoadingFailuresAndMissingChoices) {
  const MenuChoice size = choiceOf("size", ChoicePick::one, true, {answerOf("s", "Small")});
  const MenuChoice sauce = choiceOf("sauce", ChoicePick::one, false, {answerOf("k", "Ketchup")});
  const MenuItemModel dish = menuDish("d1", "Burger", "mains", 9, {"sauce", "gone1", "size"});
  // The category asks for the size too; a choice on both is asked once, at the category's place.
  const MenuCategoryModel mains = menuCategory("mains", "Mains", 0xFF112233, 0, {"size"});
  // The dish also lists "gone1", which this map lacks; that is the 1 choice counted as missing in
  // the cases that have choices loaded.
  const auto known = ChoicesById::data({{"size", size}, {"sauce", sauce}});
  const auto failed = ChoicesById::error(std::make_exception_ptr(std::runtime_error("no")));
  const auto online = Connection::data(ConnectionStatus::online);
  const auto offline = Connection::data(ConnectionStatus::offline);
  const auto categories = CategoriesById::data({{"mains", mains}});

  // `given` is the category handed in by the caller, used when the category map has failed;
  // `asked` holds the ids in the order the dialog asks them.
  struct Case {
    const char* name;
    ChoicesById choices;
    CategoriesById categories;
    std::optional<MenuCategoryModel> given;
    Connection connection;
    bool loading;
    QString choicesError;
    QString categoryError;
    QString missingError;
    std::vector<std::string> asked;
  };
  // With the category known, its size comes first and the dish adds sauce, so the order is size,
  // sauce. An empty but loaded category map means the category no longer exists, so `given` is
  // ignored and the dish's own order of sauce, size shows. Choices still loading become an error
  // once the device is known to be offline, because waiting would not end by itself; an unknown
  // connection keeps the loading state.
  const std::vector<Case> cases{
      {"known", known, categories, std::nullopt, online, false, "", "", "Couldn't load 1 of this dish's choices.",
       {"size", "sauce"}},
      {"choices loading online", ChoicesById::loading(), categories, mains, online, true, "", "", "", {}},
      {"choices loading while the connection is unknown", ChoicesById::loading(), categories, mains,
       Connection::loading(), true, "", "", "", {}},
      {"choices loading offline count as not loading", ChoicesById::loading(), categories, mains, offline, false,
       "Couldn't load this dish's choices.", "", "", {}},
      {"choices failed", failed, categories, mains, online, false, "Couldn't load this dish's choices.", "", "", {}},
      {"categories failed: the category passed in", known,
       CategoriesById::error(std::make_exception_ptr(std::runtime_error("no"))), mains, online, false, "",
       "Couldn't load this dish's category. Some of its choices may be missing.",
       "Couldn't load 1 of this dish's choices.", {"size", "sauce"}},
      {"the live category map wins over the one passed in", known, CategoriesById::data({}), mains, online, false, "",
       "", "Couldn't load 1 of this dish's choices.", {"sauce", "size"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DishChoicesView view = dishChoicesView(dish, c.given, c.choices, c.categories, c.connection);
    EXPECT_EQ(view.loading, c.loading);
    EXPECT_EQ(view.choicesError, c.choicesError);
    EXPECT_EQ(view.categoryError, c.categoryError);
    EXPECT_EQ(view.missingError, c.missingError);
    std::vector<std::string> asked;
    for (const MenuChoice& choice : view.known) asked.push_back(choice.id);
    EXPECT_EQ(asked, c.asked);
  }
  // Neither id is in the map, so the text must count 2; the category id is empty.
  const MenuItemModel twoGone = menuDish("d2", "Soup", "", 4, {"x", "y"});
  EXPECT_EQ(dishChoicesView(twoGone, std::nullopt, known, categories, online).missingError,
            "Couldn't load 2 of this dish's choices.");
}

// ---- The card ----

TEST(ChoiceCardModelTest, RowsOfOneAndOfSeveral) {
  ChoiceCardModel card;
  ChoicePrices own;
  own.set("size", AnswerPrices{{"s", 0.004}});
  card.setChoice(QVariant::fromValue(
      choiceOf("size", ChoicePick::one, false, {answerOf("s", "Small", 1), answerOf("l", "Large", 1.5)})));
  // The prices arrive after the choice, so they must reach rows the card could already have built.
  card.setOwnPrices(QVariant::fromValue(own));
  using Row = ChoiceAnswerRow;
  // "None" shows as picked while nothing is; an answer's price below half a penny on this dish
  // is not shown.
  EXPECT_EQ(card.rows()->rows(), (std::vector<Row>{{"", "None", 0, false, true},
                                                   {"s", "Small", 0.004, false, false},
                                                   {"l", "Large", 1.5, true, false}}));
  // The "None" row has an empty answer id, so its key uses a fixed word instead.
  EXPECT_EQ(card.rows()->data(card.rows()->index(0), card.rows()->roleNames().key("key")), "choice-answer-none");
  // The new picks are returned to the caller, which hands them back through setPicked, as the test
  // does below.
  EXPECT_EQ(card.tapped("l", true), QStringList{"l"});
  EXPECT_EQ(card.tapped("", true), QStringList{});
  // Attached after the setup, so it records just the edits that the next pick causes.
  testing::ListEdits edits(card.rows());
  card.setPicked({"l"});
  EXPECT_FALSE(card.rows()->rows()[0].checked);
  EXPECT_TRUE(card.rows()->rows()[2].checked);
  // A pick repaints the rows it checks and unchecks, in place.
  EXPECT_FALSE(edits.reshaped());
  // Row 0 loses its mark and row 2 gains one; row 1, Small, was unchecked before and after, so it
  // must not be repainted.
  EXPECT_EQ(edits.changedRows(), (std::set<int>{0, 2}));

  // A must-ask pick-one choice: no "None" row, nothing picked, the problem.
  card.setPicked({});
  // The picks were cleared first, so that "l", which this new choice does not have, plays no part
  // in the problem text.
  card.setChoice(QVariant::fromValue(choiceOf("size", ChoicePick::one, true, {answerOf("s", "Small")})));
  ASSERT_EQ(card.rows()->rows().size(), 1u);
  EXPECT_FALSE(card.rows()->rows()[0].checked);
  EXPECT_EQ(card.problem(), "Choose 1.");
  EXPECT_TRUE(card.required());
  EXPECT_TRUE(card.radio());

  // Defaults of an any choice are not preselected: the card shows only what it is given.
  card.setChoice(QVariant::fromValue(choiceOf("x", ChoicePick::any, true, {answerOf("a", "A", 0, true)})));
  EXPECT_FALSE(card.rows()->rows()[0].checked);
  // The default on the answer does not satisfy the must-ask rule, because the card was given no
  // picks.
  EXPECT_EQ(card.problem(), "Choose at least 1.");
  EXPECT_FALSE(card.radio());
}

}  // namespace
}  // namespace quorvel
