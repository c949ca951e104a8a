// The dish editor's model and flows: ids, the category and choice rows, own prices, the save
// with its problems in order, the choice picker, and what the editor says after it closes.
#include "features/menu/presentation/choice_editor_model.h"
#include "features/menu/presentation/choice_picker_model.h"
#include "features/menu/presentation/dish_editor_model.h"
#include "menu_editing_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace quorvel {
namespace {

using testing::answerOf;
using testing::categoryOf;
using testing::choiceOf;
using testing::dishOf;

// The three choices cover each way a dish can come to ask one: openMenu() puts spice on "starters"
// and sides on "mains", while bread belongs to no category, so only a dish itself can ask it.
// "Hot" costs 0.5 by default, the figure an own price is compared with.
const MenuChoice kSpiceDishEditor = choiceOf("spice", "Spice level", {answerOf("mild", "Mild"), answerOf("hot", "Hot", 0.5)});
const MenuChoice kSides = choiceOf("sides", "Sides", {answerOf("chips", "Chips", 1.25)}, ChoicePick::any);
const MenuChoice kBread = choiceOf("bread", "Bread", {answerOf("white", "White")});

// The model tests build the editor straight from the container, with no dialog round it. screen_
// is handed in where the model has to show a toast or open a prompt.
class DishEditorTest : public testing::MenuEditingTest {
 protected:
  // open() must come first, as it makes the repository whose streams feed() writes to.
  void openMenu() {
    open();
    feed({dishOf("d1", "Soup", "starters", 4.5, {"sides"})},
         {categoryOf("starters", "Starters", {"spice"}), categoryOf("mains", "Mains", {"sides"})},
         {kSpiceDishEditor, kSides, kBread});
  }
  // Without a dish the editor starts a new one. The model works on the fixture's container, so
  // open() has to have run, and the model must go before the container does; a local in the test
  // body does.
  std::unique_ptr<DishEditorModel> editor(std::optional<MenuItemModel> dish = std::nullopt) {
    return std::make_unique<DishEditorModel>(container_.get(), std::move(dish));
  }
  // The outcome of a save arrives through the event loop, so a check straight after save() would
  // look too early. The short wait between the two rounds gives later work time to be queued and
  // run.
  void saveWith(DishEditorModel& model) {
    model.save(screen_);
    settle();
    QTest::qWait(20);
    settle();
  }
  static const DishChoiceLine& row(const DishEditorModel& model, int index) {
    return model.choiceRows().at(std::size_t(index));
  }
};

// A new dish gets its id at the save, while an existing one is saved under the id it came with.
// The name loses the blanks round it: " Bread roll " is stored as "Bread roll".
TEST_F(DishEditorTest, ANewDishTakesPlainDigitsAndAnExistingOneKeepsItsId) {
  openMenu();
  auto made = editor();
  EXPECT_EQ(made->title(), QStringLiteral("Add Menu Item"));
  made->setName(QStringLiteral(" Bread roll "));
  made->setCategory(QStringLiteral("starters"));
  made->setPriceText(QStringLiteral("0"));  // a price of 0 is a price
  saveWith(*made);
  ASSERT_EQ(repository_->savedDishes.size(), 1u);
  const MenuItemModel saved = repository_->savedDishes.front();
  // The anchors make the whole id match, so an empty id or one with a single letter in it fails.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(QString::fromStdString(saved.id)).hasMatch()) << saved.id;
  EXPECT_EQ(saved.name, "Bread roll");
  EXPECT_DOUBLE_EQ(saved.basePrice, 0);

  auto existing = editor(dishOf("d1", "Soup", "starters", 4.5, {"sides"}));
  EXPECT_EQ(existing->priceText(), QStringLiteral("4.50"));
  // The repository appends each write, so this save of an unchanged dish is the second record and
  // back() reads it.
  saveWith(*existing);
  ASSERT_EQ(repository_->savedDishes.size(), 2u);
  EXPECT_EQ(repository_->savedDishes.back().id, "d1");
}

// The save names one problem at a time, the first in the order name, category, price, choices.
// With the name "Stew" and nothing else set, the missing category is named and the missing price
// is not yet mentioned.
TEST_F(DishEditorTest, SaveProblemsComeInOrder) {
  openMenu();
  auto model = editor();
  struct Step {
    std::function<void()> change;
    QString problem;
  };
  // Every change stays on the one model for the steps after it, so the order of the steps matters.
  // The 120 accented letters sit between two blanks: 122 characters typed, 120 after trimming and
  // 240 bytes in UTF-8. They pass, so the limit counts trimmed characters. "8,5" passes too, with
  // the comma as the decimal sign.
  const Step steps[] = {
      {[] {}, QStringLiteral("Enter an item name.")},
      // A pasted page of text would print in full on every ticket.
      {[&] { model->setName(QString(10000, QLatin1Char('x'))); },
       QStringLiteral("An item name can be at most 120 characters.")},
      {[&] { model->setName(QStringLiteral(" ") + QString(120, QChar(0x00E9)) + QStringLiteral(" ")); },
       QStringLiteral("Choose a category.")},
      {[&] { model->setName(QStringLiteral("Stew")); }, QStringLiteral("Choose a category.")},
      {[&] { model->setCategory(QStringLiteral("mains")); }, QStringLiteral("Enter a price of 0 or more.")},
      {[&] { model->setPriceText(QStringLiteral("-1")); }, QStringLiteral("Enter a price of 0 or more.")},
      {[&] { model->setPriceText(QStringLiteral("letters")); }, QStringLiteral("Enter a price of 0 or more.")},
      {[&] { model->setPriceText(QStringLiteral("99999999999")); }, QStringLiteral("Enter a price of at most 9,000,000,000.")},
      {[&] { model->setPriceText(QStringLiteral("8,5")); }, QString()},
      {[&] { model->addChoices({"gone"}); }, QStringLiteral("This choice no longer exists. Remove it from the dish.")},
  };
  for (const Step& step : steps) {
    step.change();
    // No problem is an empty optional; value_or() turns it into the empty text the table uses for
    // a step that may be saved.
    EXPECT_EQ(model->saveProblem().value_or(QString()), step.problem) << step.problem.toStdString();
    // The field shows the same words under itself.
    if (step.problem.startsWith(QStringLiteral("An item name")) || step.problem == QStringLiteral("Enter an item name.")) {
      EXPECT_EQ(model->nameError(), step.problem);
    }
    // The price field is compared only where the price is the first problem, since earlier steps
    // expect a message about another field.
    if (step.problem.startsWith(QStringLiteral("Enter a price"))) {
      EXPECT_EQ(model->priceError(), step.problem);
    }
  }
  // The last step left "gone" on the dish, so the save stops there: the problem becomes the toast
  // and no write reaches the repository.
  saveWith(*model);
  EXPECT_EQ(toastText(), QStringLiteral("This choice no longer exists. Remove it from the dish."));
  EXPECT_TRUE(repository_->savedDishes.empty());
}

// open() without feed() leaves the lists loading. The dish has a name, a category and a price, so
// the unknown list alone holds up the save.
TEST_F(DishEditorTest, TheCategoryListMustBeKnownToSave) {
  open();
  auto model = editor(dishOf("d1", "Soup", "starters"));
  EXPECT_EQ(model->categoryNote(), QStringLiteral("Still loading. Try again."));
  EXPECT_EQ(model->saveProblem(), QStringLiteral("Still loading. Try again."));
  // A failed list is told apart from a loading one. The note beside the field only says what
  // happened, while the save's problem adds "Try again."
  failCategories();
  EXPECT_EQ(model->categoryNote(), QStringLiteral("Couldn't load the categories."));
  EXPECT_EQ(model->saveProblem(), QStringLiteral("Couldn't load the categories. Try again."));
}

// The dish has two faults, a category that is not in the list and a choice that is not saved. The
// category is reported first, and the choice shows as the problem of its own row.
TEST_F(DishEditorTest, AGoneCategoryOrChoiceBlocksTheSave) {
  openMenu();
  auto model = editor(dishOf("d2", "Pie", "deleted", 6, {"bread", "gone"}));
  EXPECT_EQ(model->categoryIndex(), -1);
  EXPECT_EQ(model->categoryError(), QStringLiteral("Choose a category."));
  EXPECT_EQ(model->saveProblem(), QStringLiteral("Choose a category."));
  model->setCategory(QStringLiteral("mains"));
  // The index is the place in the fed list, starters 0 and mains 1; -1 above meant that the id was
  // not found.
  EXPECT_EQ(model->categoryIndex(), 1);
  // The category's row leads and the dish's own follow in their order: sides from mains, then
  // bread, then "gone" at index 2. A missing choice keeps its row so that staff can remove it.
  ASSERT_EQ(model->choiceRows().size(), 3u);
  EXPECT_EQ(row(*model, 2).title, QStringLiteral("Missing choice"));
  EXPECT_EQ(row(*model, 2).error,
            QStringLiteral("This choice no longer exists. Remove it from the dish."));
  EXPECT_FALSE(model->missingChoiceError().isEmpty());
  model->removeChoice("gone");
  EXPECT_TRUE(model->missingChoiceError().isEmpty());
  EXPECT_EQ(model->saveProblem(), std::nullopt);
}

// Starters and the dish both ask "spice", which gives one row, not two. It stands among the dish's
// own rows and its usage text names both sources.
TEST_F(DishEditorTest, CategoryAndOwnRowsCarryTheirLabels) {
  openMenu();
  auto model = editor(dishOf("d1", "Soup", "starters", 4.5, {"sides", "spice"}));
  ASSERT_EQ(model->choiceRows().size(), 2u);
  EXPECT_TRUE(row(*model, 0).own);
  EXPECT_EQ(row(*model, 0).usage, QString());
  EXPECT_EQ(row(*model, 1).usage, QStringLiteral("via Starters \u00B7 also on this dish"));
  // Removing takes the choice off the dish only. Starters still asks it, so it returns as a
  // category row and moves ahead of sides, from index 1 to index 0.
  model->removeChoice("spice");  // back to a row of the category
  ASSERT_EQ(model->choiceRows().size(), 2u);
  EXPECT_FALSE(row(*model, 0).own);
  EXPECT_EQ(model->categoryRowCount(), 1);
  EXPECT_EQ(row(*model, 0).usage, QStringLiteral("from Starters"));
  EXPECT_EQ(row(*model, 0).summary, QStringLiteral("Just one \u00B7 Optional \u00B7 2 answers"));

  // With no category and no own choices there is nothing to list, so the editor reports that it
  // has no choices.
  auto empty = editor();
  EXPECT_TRUE(empty->noChoices());
  EXPECT_EQ(fromCategoryLabel(QStringLiteral("Mains")), QStringLiteral("from Mains"));
  EXPECT_EQ(choiceCountText(1), QStringLiteral("1 choice"));
  EXPECT_EQ(choiceCountText(2), QStringLiteral("2 choices"));
}

// An own price is rounded to the penny and then compared with the answer's default, here 0.5.
// 0.504 becomes 0.50, equals the default and is dropped. 1.005 must become 1.01 although the
// nearest double lies just below it, so rounding the bare product with 100 (100.49999999999999)
// would give 1.00.
TEST(OwnPrice, APriceEqualToTheDefaultToThePennyIsNotKept) {
  ChoicePrices prices;
  prices.set("spice", AnswerPrices{{"mild", 0.75}});
  struct Case {
    const char* name;
    std::optional<double> price;
    bool kept;
    double stored;
  };
  const Case cases[] = {{"equal", 0.5, false, 0},         {"equal to the penny", 0.504, false, 0},
                        {"other", 2.5, true, 2.5},        {"rounded", 1.005, true, 1.01},
                        {"negative", -1, true, -1},       {"none", std::nullopt, false, 0}};
  for (const Case& c : cases) {
    // Each case starts from the same prices, which hold only "mild", and reads the result from the
    // returned value.
    const ChoicePrices next = withOwnPrice(prices, "spice", "hot", c.price, 0.5);
    // The entry for "spice" can be followed without a check because "mild" keeps it there in every
    // case; only the price of "hot" may be null.
    const double* stored = next.find("spice")->find("hot");
    EXPECT_EQ(stored != nullptr, c.kept) << c.name;
    if (stored) {
      EXPECT_DOUBLE_EQ(*stored, c.stored) << c.name;
    }
    EXPECT_NE(next.find("spice")->find("mild"), nullptr) << c.name;
  }
  // The last price of a choice gone: the choice's entry goes too.
  EXPECT_EQ(withOwnPrice(prices, "spice", "mild", std::nullopt, 0).find("spice"), nullptr);
}

// Row 0 is "spice", which comes from starters and is not on the dish itself, so this also shows
// that a dish can have own prices for a choice its category asks.
TEST_F(DishEditorTest, OwnPricesAreTypedInAPromptAndPrunedWhenTheCategoryChanges) {
  openMenu();
  auto model = editor(dishOf("d1", "Soup", "starters", 4.5, {"bread"}));
  struct Case {
    const char* typed;
    bool accepted;
    double price;
    const char* problem;
  };
  // "1e12" is read as a number and refused for its size, hence a different message from "letters".
  // An own price is a change to the dish's price, so -1 is accepted here although the dish's price
  // itself may not be negative.
  const Case cases[] = {{"letters", false, 0, "Enter a number, like 1.50 or -1.00."},
                        {"1e12", false, 0, "Enter a change between -9,000,000,000 and 9,000,000,000."},
                        {"2,5", true, 2.5, ""},
                        {"-1", true, -1, ""}};
  for (const Case& c : cases) {
    model->askOwnPrice(screen_, QStringLiteral("spice"), QStringLiteral("hot"));
    ASSERT_TRUE(showing(QStringLiteral("Own Price: Hot")));
    // A message left by the case before could otherwise pass for this one's.
    clearToast();
    type(QString::fromUtf8(c.typed));
    submit();
    if (!c.accepted) {
      EXPECT_EQ(toastText(), QString::fromUtf8(c.problem)) << c.typed;
      EXPECT_NE(dialog(), nullptr) << c.typed;
      // A refused entry keeps the prompt open. Finishing it with an empty value cancels it, so the
      // next case opens a new one.
      QMetaObject::invokeMethod(dialog(), "finish", Q_ARG(QVariant, QVariant()));
      ASSERT_TRUE(closed());
      continue;
    }
    ASSERT_TRUE(closed()) << c.typed;
    // The closed prompt still has to hand its value back to the model, which happens as the events
    // are run.
    settle();
    const AnswerPrices* prices = model->choicePrices().find("spice");
    ASSERT_NE(prices, nullptr) << c.typed;
    EXPECT_DOUBLE_EQ(*prices->find("hot"), c.price) << c.typed;
  }
  EXPECT_TRUE(row(*model, 0).answers.at(1).hasOwn);
  // Only the old category asked "spice": its prices go at the save.
  model->setCategory(QStringLiteral("mains"));
  // The model still holds the prices after the switch; dishToSave() leaves them out of the dish it
  // builds. Neither mains, which asks sides, nor the dish, which asks bread, needs "spice" any
  // more.
  EXPECT_NE(model->choicePrices().find("spice"), nullptr);
  EXPECT_EQ(model->dishToSave("d1").choicePrices.find("spice"), nullptr);
}

TEST_F(DishEditorTest, AddingChoicesLeavesOutWhatTheDishAndCategoryAskAndTakesANewChoiceAtOnce) {
  openMenu();
  auto model = editor(dishOf("d1", "Soup", "starters", 4.5, {"sides"}));
  // Spice comes with starters and sides is on the dish, which leaves bread as the only row to
  // offer.
  model->addChoice(screen_);
  ASSERT_TRUE(showing(QStringLiteral("Add a Choice")));
  auto* picker = qobject_cast<ChoicePickerModel*>(dialog()->property("model").value<QObject*>());
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->rows().size(), 1u);
  EXPECT_EQ(picker->rows().front().id, QStringLiteral("bread"));
  submit();  // nothing picked: the form refuses
  EXPECT_EQ(picker->pickedError(), QStringLiteral("Choose at least one choice."));
  EXPECT_NE(dialog(), nullptr);
  // A tick changes its own row in place, which the dialog's check mark reads.
  EXPECT_FALSE(picker->rows().front().picked);
  // The spy counts the change signals of the rows: one tick must give exactly one.
  QSignalSpy rowChanges(picker->rowModel(), &QAbstractItemModel::dataChanged);
  picker->setTicked(QStringLiteral("bread"), true);
  EXPECT_TRUE(picker->rows().front().picked);
  EXPECT_EQ(rowChanges.size(), 1);
  submit();
  ASSERT_TRUE(closed());
  settle();
  // A picked choice joins behind those already there, so the dish's order is kept.
  EXPECT_EQ(model->choiceIds(), (std::vector<std::string>{"sides", "bread"}));

  // Every saved choice is on the dish or its category: the empty text; a new one joins at once.
  model->addChoice(screen_);
  ASSERT_TRUE(showing(QStringLiteral("Add a Choice")));
  picker = qobject_cast<ChoicePickerModel*>(dialog()->property("model").value<QObject*>());
  EXPECT_TRUE(picker->rows().empty());
  EXPECT_EQ(picker->emptyText(), QStringLiteral("No other saved choices. Make a new one."));
  // The new choice's dialog opens from within the picker's, and dialog() then finds the new one,
  // which is why the title is checked before its model is read.
  picker->newChoice(dialog()->property("contentItem").value<QQuickItem*>());
  ASSERT_TRUE(showing(QStringLiteral("New Choice")));
  auto* choiceEditor = qobject_cast<ChoiceEditorModel*>(dialog()->property("model").value<QObject*>());
  ASSERT_NE(choiceEditor, nullptr);
  choiceEditor->setName(QStringLiteral("Dip"));
  choiceEditor->setAnswerName(choiceEditor->answerIds().front(), QStringLiteral("Mayo"));
  // The id is read while the dialog is open; the editor pointer is not used once it has closed.
  const std::string made = choiceEditor->draft().id;
  choiceEditor->save(screen_);
  // Saving the new choice must close the picker as well, with no second confirmation, so the wait
  // is for no dialog at all.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 3000));
  settle();
  EXPECT_EQ(model->choiceIds(), (std::vector<std::string>{"sides", "bread", made}));
}

// The picker's rows read each choice's words as a view asks for them; a new list of choices (one
// renamed, one gone) shows at once, and a tick stays on its choice.
TEST_F(DishEditorTest, PickerRowsSayEachChoiceAndFollowANewList) {
  openMenu();
  // "sides" is given as already asked, so the rows are the other saved choices in their fed order:
  // spice 0, bread 1.
  ChoicePickerModel picker(container_.get(), {"sides"});
  RowListModel* rows = picker.rowModel();
  // Reads a cell as a QML delegate would, by the role's name, which is looked up to get its
  // number.
  const auto shown = [rows](int row, const char* role) {
    return rows->data(rows->index(row), rows->roleNames().key(role));
  };
  ASSERT_EQ(rows->rowCount(), 2);
  struct Expected {
    int row;
    const char* key;
    const char* name;
    QString summary;
  };
  for (const Expected& e : {Expected{0, "picker-choice-spice", "Spice level", QStringLiteral("Just one \u00B7 Optional \u00B7 2 answers")},
                            Expected{1, "picker-choice-bread", "Bread", QStringLiteral("Just one \u00B7 Optional \u00B7 1 answer")}}) {
    EXPECT_EQ(shown(e.row, "key").toString(), QString::fromUtf8(e.key));
    EXPECT_EQ(shown(e.row, "name").toString(), QString::fromUtf8(e.name));
    EXPECT_EQ(shown(e.row, "summary").toString(), e.summary);
    EXPECT_FALSE(shown(e.row, "picked").toBool());
  }
  picker.setTicked(QStringLiteral("bread"), true);
  EXPECT_TRUE(shown(1, "picked").toBool());

  // Made after the tick, so it counts only what the new list causes.
  QSignalSpy rowChanges(rows, &QAbstractItemModel::dataChanged);
  // Spice is gone, bread has a new name and a second answer, and sides is still left out. Bread
  // therefore moves from row 1 to row 0, and the tick must follow its id, not its place.
  feedChoices({kSides, choiceOf("bread", "Rye bread", {answerOf("white", "White"), answerOf("seeded", "Seeded")})});
  settle();
  ASSERT_EQ(rows->rowCount(), 1);
  EXPECT_EQ(shown(0, "name").toString(), QStringLiteral("Rye bread"));
  EXPECT_EQ(shown(0, "summary").toString(), QStringLiteral("Just one \u00B7 Optional \u00B7 2 answers"));
  EXPECT_TRUE(shown(0, "picked").toBool());
  // One change signal: the row that stayed is updated in place.
  EXPECT_EQ(rowChanges.size(), 1);
}

// The positions count the dish's own choices only. Spice from starters stands above them in the
// rows, yet moveChoice(0, 1) swaps sides and bread.
TEST_F(DishEditorTest, ReorderingMovesOnlyTheDishsOwnChoices) {
  openMenu();
  auto model = editor(dishOf("d1", "Soup", "starters", 4.5, {"sides", "bread"}));
  model->moveChoice(0, 1);
  EXPECT_EQ(model->choiceIds(), (std::vector<std::string>{"bread", "sides"}));
  model->moveChoice(1, 0);
  EXPECT_EQ(model->choiceIds(), (std::vector<std::string>{"sides", "bread"}));
  model->moveChoice(5, 0);  // out of range: nothing
  EXPECT_EQ(model->choiceIds(), (std::vector<std::string>{"sides", "bread"}));
}

// 51 choices are one more than a dish may ask. All of them are fed as saved choices first, so none
// counts as missing and the number is what gets refused.
TEST_F(DishEditorTest, TheCataloguesRefusalsShowWithTheirTexts) {
  openMenu();
  std::vector<std::string> many;
  for (int i = 0; i < 51; ++i) many.push_back("c" + std::to_string(i));
  std::vector<MenuChoice> choices{kSpiceDishEditor, kSides, kBread};
  for (const std::string& id : many) choices.push_back(choiceOf(id, "Choice " + id, {answerOf("a_" + id, "Yes")}));
  feedChoices(choices);
  auto model = editor(dishOf("d1", "Soup", "starters", 4.5, many));
  saveWith(*model);
  EXPECT_EQ(toastText(), QStringLiteral("Soup: a dish can ask at most 50 choices."));
  EXPECT_TRUE(repository_->savedDishes.empty());
  // A refused save must end the saving state, or the editor would stay busy.
  EXPECT_FALSE(model->saving());
}

// These tests go through openDishEditor(), so the dialog, its questions and the toasts after it
// closes take part, not just the model.
class DishEditorFlow : public DishEditorTest {
 protected:
  // The running task is kept in flow_ for the length of the test. A second call replaces it, so
  // the dialog before must be closed first.
  void openEditor(std::optional<MenuItemModel> dish) {
    flow_.emplace(openDishEditor(screen_, std::move(dish)));
    settle();
  }
  std::optional<QCoro::Task<void>> flow_;
};

TEST_F(DishEditorFlow, NothingOpensWhileTheMenuMayNotBeEdited) {
  // Set before openMenu(), because the container takes its facts from facts_ as its providers are
  // built. Training mode is what forbids editing here.
  facts_.training = AsyncValue<bool>::data(true);
  openMenu();
  openEditor(std::nullopt);
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(DishEditorFlow, ADeleteOffersUndoWhichSavesTheDishAgain) {
  openMenu();
  const MenuItemModel soup = dishOf("d1", "Soup", "starters", 4.5, {"sides"});
  for (const bool undoFails : {false, true}) {
    // Each pass checks the saves from empty. The list of deletes is not cleared, which is why
    // back() is read below.
    repository_->savedDishes.clear();
    openEditor(soup);
    ASSERT_TRUE(showing(QStringLiteral("Edit Menu Item")));
    auto* model = qobject_cast<DishEditorModel*>(dialog()->property("model").value<QObject*>());
    // The question is asked from the editor's own content, so it opens over the editor. Confirming
    // it closes both, as closed() requires.
    model->askDelete(dialog()->property("contentItem").value<QQuickItem*>());
    ASSERT_TRUE(showing(QStringLiteral("Delete menu item?")));
    EXPECT_EQ(dialog()->property("message").toString(),
              QStringLiteral("\"Soup\" will be removed from the menu. Past orders are not changed."));
    press(1);
    ASSERT_TRUE(closed());
    settle();
    EXPECT_EQ(repository_->deletedDishes.back(), "d1");
    EXPECT_EQ(toastText(), QStringLiteral("\"Soup\" deleted."));
    EXPECT_EQ(toasts_->actionLabel(), QStringLiteral("Undo"));
    // Set only after the delete has gone through: the failure hits the next write, whichever that
    // is, and here it must be the undo's save.
    if (undoFails) repository_->failNext = std::make_exception_ptr(std::runtime_error("lost"));
    toasts_->pressAction();
    // The undo runs on after the press, so the test waits for the toast's text to change from the
    // delete's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastText() != QStringLiteral("\"Soup\" deleted."); }, 2000));
    if (undoFails) {
      EXPECT_EQ(toastText(), QStringLiteral("Couldn't restore \"Soup\". Add it again."));
      EXPECT_TRUE(repository_->savedDishes.empty());
    } else {
      EXPECT_EQ(toastText(), QStringLiteral("\"Soup\" restored."));
      ASSERT_EQ(repository_->savedDishes.size(), 1u);
      // The whole dish comes back, its id, price and choices included, not just its name.
      EXPECT_EQ(repository_->savedDishes.front(), soup);
    }
    clearToast();
  }
}

// A dish asking many choices makes the cards its body shows, and the rest as the body scrolls to
// them; every card keeps its place among the dish's own choices.
TEST_F(DishEditorFlow, ChoiceCardsAreMadeAsTheBodyReachesThem) {
  openMenu();
  std::vector<MenuChoice> choices{kSpiceDishEditor, kSides, kBread};
  std::vector<std::string> asked;
  for (int i = 0; i < 20; ++i) {
    const std::string id = "c" + std::to_string(i);
    asked.push_back(id);
    choices.push_back(choiceOf(id, "Choice " + id,
                               {answerOf(id + "_s", "Small"), answerOf(id + "_m", "Medium", 0.5),
                                answerOf(id + "_l", "Large", 1.25)}));
  }
  feedChoices(choices);
  openEditor(dishOf("d1", "Soup", "starters", 4.5, asked));
  ASSERT_TRUE(showing(QStringLiteral("Edit Menu Item")));
  auto* body = dialog()->property("contentItem").value<QQuickItem*>();
  ASSERT_NE(body, nullptr);
  // Searches the item and its children depth first. It is a std::function so that it can call
  // itself, and the cast on the last line gives all the returns one type.
  const std::function<QQuickItem*(QQuickItem*, const QString&)> find = [&](QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = find(child, name)) return found;
    return static_cast<QQuickItem*>(nullptr);
  };
  const auto card = [&](const std::string& name) { return find(body, QString::fromStdString(name)); };
  // Rendering a frame lays the body out and makes the cards in view; without it the searches below
  // could come too early.
  ASSERT_FALSE(window_->grabWindow().isNull());
  ASSERT_NE(card("dish-choice-category-spice"), nullptr);
  ASSERT_NE(card("dish-choice-own-c0"), nullptr);
  EXPECT_EQ(card("dish-choice-own-c19"), nullptr) << "a card far below the view was made at once";

  auto* area = dialog()->property("bodyArea").value<QQuickItem*>();
  ASSERT_NE(area, nullptr);
  // Each step down makes the cards it reaches, which lengthens the body: go on to its end.
  for (int step = 0; step < 40 && !card("dish-choice-own-c19"); ++step) {
    area->setProperty("contentY", area->property("contentHeight").toDouble() - area->height());
    ASSERT_FALSE(window_->grabWindow().isNull());
  }
  // All 20 are looked up at the end, so cards that have scrolled out of view must still exist.
  for (int i = 0; i < 20; ++i) {
    const std::string id = "c" + std::to_string(i);
    QQuickItem* made = card("dish-choice-own-" + id);
    ASSERT_NE(made, nullptr) << id;
    // The category's choice comes first: own places count from the row after it.
    EXPECT_EQ(made->property("ownIndex").toInt(), i) << id;
  }
}

// Saving a dish without any change is allowed. The toast is read after the dialog has closed,
// since the flow shows it then.
TEST_F(DishEditorFlow, ASaveSaysWhetherTheDishWasAddedOrUpdated) {
  openMenu();
  openEditor(dishOf("d1", "Soup", "starters", 4.5, {"sides"}));
  ASSERT_TRUE(showing(QStringLiteral("Edit Menu Item")));
  submit();
  ASSERT_TRUE(closed());
  settle();
  EXPECT_EQ(toastText(), QStringLiteral("Menu item updated."));
}

}  // namespace
}  // namespace quorvel
