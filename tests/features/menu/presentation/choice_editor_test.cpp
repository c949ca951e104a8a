// The choice editor's model: new defaults, the answers and their charges, the live preview and
// the save with its checks, question and write.
#include "features/menu/presentation/choice_editor_model.h"
#include "features/menu/models/dish_choice_picks.h"
#include "menu_editing_fixture.h"

#include "core/errors/exceptions.h"

#include <QRegularExpression>

namespace quorvel {
namespace {

using testing::answerOf;
using testing::choiceOf;
using testing::dishOf;

// Each fixture test calls open() first, then feed(dishes, categories, choices), and builds the
// editor after that, so the model starts from the menu the test has set up.
class ChoiceEditorTest : public testing::MenuEditingTest {
 protected:
  // Leaving out the argument gives an editor for a new choice. Passing a choice edits that one,
  // and its id ties it to the dishes and choices that were fed.
  std::unique_ptr<ChoiceEditorModel> editor(std::optional<MenuChoice> existing = std::nullopt) {
    return std::make_unique<ChoiceEditorModel>(container_.get(), std::move(existing));
  }
  // Saving finishes asynchronously, so one settle is not enough. The 20 ms wait runs the event
  // loop for work queued by the first settle, and the second settle picks up its results. Tests
  // that expect the question call save() directly and wait for the dialog instead.
  void saveWith(ChoiceEditorModel& model) {
    model.save(screen_);
    settle();
    QTest::qWait(20);
    settle();
  }
};

// Shared by the tests that edit an existing choice. "Hot" carries the charge and is the default,
// so a2 is what the preview falls back to.
const MenuChoice kSpice = choiceOf("choice_1", "Spice level",
                                   {answerOf("a1", "Mild"), answerOf("a2", "Hot", 0.5, true)});

TEST_F(ChoiceEditorTest, ANewChoiceStartsWithOneBlankAnswerAndNoPreview) {
  open();
  feed({}, {}, {});
  auto model = editor();
  EXPECT_EQ(model->title(), QStringLiteral("New Choice"));
  EXPECT_EQ(model->submitLabel(), QStringLiteral("Add Choice"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^choice_[0-9]+$")).match(QString::fromStdString(model->draft().id)).hasMatch());
  EXPECT_EQ(model->answers().size(), 1u);
  EXPECT_EQ(model->pick(), int(ChoicePick::one));
  EXPECT_FALSE(model->mustAsk());
  EXPECT_EQ(model->previewNote(), QStringLiteral("Add an answer to see it here."));
  // The blank row counts in answers() but not as an answer, so the list has size 1 while the
  // answer is still reported missing.
  EXPECT_EQ(model->answersMissing(), QStringLiteral("Add at least one answer."));
  EXPECT_EQ(model->nameError(), QStringLiteral("Enter what the waiter should ask."));

  // Blank answers are dropped from what is saved and names are trimmed.
  const QString first = model->answerIds().front();
  model->setAnswerName(first, QStringLiteral("  Mild "));
  model->addAnswer();
  model->setAnswerName(model->answerIds().back(), QStringLiteral("   "));
  model->setName(QStringLiteral(" Spice level "));
  const MenuChoice cleaned = model->cleaned();
  EXPECT_EQ(cleaned.name, "Spice level");
  ASSERT_EQ(cleaned.answers.size(), 1u);
  EXPECT_EQ(cleaned.answers.front().name, "Mild");
  // One named answer is enough for a preview, even with a blank row beside it.
  EXPECT_EQ(model->previewNote(), QString());
}

TEST_F(ChoiceEditorTest, OnlyAJustOneChoiceKeepsADefaultAndThePickClearsIt) {
  open();
  feed({}, {}, {kSpice});
  auto model = editor(kSpice);
  EXPECT_TRUE(model->answerIsDefault(QStringLiteral("a2")));
  model->setAnswerDefault(QStringLiteral("a1"), true);  // at most one default
  EXPECT_TRUE(model->answerIsDefault(QStringLiteral("a1")));
  EXPECT_FALSE(model->answerIsDefault(QStringLiteral("a2")));
  model->setAnswerDefault(QStringLiteral("a1"), false);  // unticking leaves none
  EXPECT_FALSE(model->answerIsDefault(QStringLiteral("a1")));
  // Ticked again so that there is a default to lose. Without this the last check would pass
  // whatever setPick did.
  model->setAnswerDefault(QStringLiteral("a2"), true);
  model->setPick(int(ChoicePick::any));
  // Going back to one shows that the default was really dropped, not just hidden while another
  // pick was set.
  model->setPick(int(ChoicePick::one));
  EXPECT_FALSE(model->answerIsDefault(QStringLiteral("a2")));
}

TEST_F(ChoiceEditorTest, ExtraChargesReadAsTypedOrBlockTheSave) {
  open();
  feed({}, {}, {});
  struct Case {
    const char* typed;
    double charge;  // the answer's charge afterwards
    const char* problem;  // the text shown, empty when the charge is read
  };
  const char* unread = "Enter a number, like 1.50 or -1.00.";
  const char* beyond = "Enter a change between -9,000,000,000 and 9,000,000,000.";
  // A comma works as the decimal sign, so "1,50" gives 1.5, and an empty field means no charge.
  // "letters" and "1e12" are refused and leave the earlier 0.25 in place, the second because it
  // lies beyond 9,000,000,000.
  const Case cases[] = {{"1,50", 1.5, ""}, {"-1", -1, ""}, {"", 0, ""}, {"letters", 0.25, unread}, {"1e12", 0.25, beyond}};
  for (const Case& c : cases) {
    // A fresh model for each row keeps a charge or an error from carrying over to the next.
    auto model = editor();
    model->setName(QStringLiteral("Sauce"));
    const QString id = model->answerIds().front();
    model->setAnswerName(id, QStringLiteral("Ketchup"));
    // A non-zero charge goes in first, so a refused text can be seen to keep 0.25 and an empty one
    // to reset it to 0.
    model->setAnswerCharge(id, QStringLiteral("0.25"));
    model->setAnswerCharge(id, QString::fromUtf8(c.typed));
    EXPECT_DOUBLE_EQ(model->answers().front().priceDelta, c.charge) << c.typed;
    const QString expected = QString::fromUtf8(c.problem);
    EXPECT_EQ(model->answerChargeError(id), expected) << c.typed;
    // The choice and its answer are both named, so the charge is all that can block the save. No
    // problem becomes an empty string, to match the table.
    EXPECT_EQ(model->saveProblem().value_or(QString()), expected) << c.typed;
  }
}

TEST_F(ChoiceEditorTest, ADuplicateNameShowsAtOnceButNeverTheChoiceItself) {
  open();
  const MenuChoice sides = choiceOf("choice_2", "Sides", {answerOf("s1", "Chips")});
  feed({}, {}, {kSpice, sides});
  auto edited = editor(kSpice);
  // The fed list holds this same choice under choice_1, so its own name must not count as taken.
  EXPECT_EQ(edited->nameDuplicate(), QString());
  edited->setName(QStringLiteral("  SIDES "));
  EXPECT_EQ(edited->nameDuplicate(), QStringLiteral("A choice with this name already exists."));
  auto made = editor();
  // Case and repeated inner spaces are ignored, so this matches "Spice level".
  made->setName(QStringLiteral("spice   level"));
  EXPECT_EQ(made->nameDuplicate(), QStringLiteral("A choice with this name already exists."));
  // Answers named alike inside the choice.
  made->setAnswerName(made->answerIds().front(), QStringLiteral("Hot"));
  made->addAnswer();
  made->setAnswerName(made->answerIds().back(), QStringLiteral(" hot"));
  EXPECT_EQ(made->answerDuplicate(made->answerIds().back()), QStringLiteral("This answer is already in the choice."));
}

TEST_F(ChoiceEditorTest, ThePreviewShowsDefaultsUntilPickedAndForgetsPicksOnShapeChanges) {
  open();
  feed({}, {}, {kSpice});
  auto model = editor(kSpice);
  EXPECT_EQ(model->previewPicked(), QStringList{QStringLiteral("a2")});
  model->setPreviewPicks({QStringLiteral("a1")});
  model->setAnswerName(QStringLiteral("a1"), QStringLiteral("Very mild"));  // renaming keeps picks
  model->addAnswer();
  EXPECT_EQ(model->previewPicked(), QStringList{QStringLiteral("a1")});
  model->setMustAsk(true);  // clears them: back to the default
  EXPECT_EQ(model->previewPicked(), QStringList{QStringLiteral("a2")});
  model->setPreviewPicks({QStringLiteral("a1")});
  // Removing an answer drops the picks even though a1 is still there. The removed a2 was also the
  // default, so nothing is left to fall back on.
  model->removeAnswer(QStringLiteral("a2"));
  EXPECT_TRUE(model->previewPicked().isEmpty());
  model->setPick(int(ChoicePick::upTo));
  EXPECT_EQ(model->previewNote(), QStringLiteral("Choose how many."));
  EXPECT_EQ(model->upToError(), QStringLiteral("Choose how many."));
  model->setUpTo(2);
  EXPECT_EQ(model->previewNote(), QString());
}

// Needs no fixture, because the question depends on the dish count alone. Below two the result is
// empty.
TEST(ChoiceSaveQuestion, AskedOnlyWhenTwoOrMoreDishesAskTheChoice) {
  EXPECT_FALSE(choiceSaveQuestion(0));
  EXPECT_FALSE(choiceSaveQuestion(1));
  ASSERT_TRUE(choiceSaveQuestion(2));
  EXPECT_EQ(choiceSaveQuestion(2)->message, QStringLiteral("This changes 2 dishes."));
  EXPECT_EQ(choiceSaveQuestion(2)->title, QStringLiteral("Save changes?"));
}

TEST_F(ChoiceEditorTest, AnExistingChoiceWaitsForItsUsageThenAsksBeforeChangingSeveralDishes) {
  open();
  // Loading: the dishes never came.
  feedChoices({kSpice});
  feedCategories({});
  auto model = editor(kSpice);
  // The save is refused here because the number of dishes using the choice is not yet known.
  saveWith(*model);
  EXPECT_EQ(toastText(), QStringLiteral("Still loading. Try again."));
  EXPECT_TRUE(repository_->savedChoices.empty());
  // Failed.
  repository_->items.last().addError(CaughtError{std::make_exception_ptr(std::runtime_error("unreadable")), {}});
  settle();
  // Cleared so the next check cannot read the earlier message.
  clearToast();
  saveWith(*model);
  EXPECT_EQ(toastText(), QStringLiteral("Couldn't load the menu. Try again."));

  // The dish stream has failed, so the menu subscribes again before new data is fed. The same
  // model then saves without being rebuilt.
  container_->read(menuProvider.notifier())->resubscribe();
  settle();
  // Both dishes list choice_1, which gives two, the smallest count that brings up the question.
  feed({dishOf("d1", "Curry", "c1", 9, {"choice_1"}), dishOf("d2", "Dal", "c1", 7, {"choice_1"})},
       {testing::categoryOf("c1", "Mains")}, {kSpice});
  QVariant saved;
  QObject::connect(model.get(), &ChoiceEditorModel::finished, [&](const QVariant& choice) { saved = choice; });
  model->setAnswerName(QStringLiteral("a1"), QStringLiteral(" Mild  "));
  model->save(screen_);
  ASSERT_TRUE(showing(QStringLiteral("Save changes?")));
  EXPECT_EQ(dialog()->property("message").toString(), QStringLiteral("This changes 2 dishes."));
  press(0);  // Cancel: nothing saved
  ASSERT_TRUE(closed());
  EXPECT_TRUE(repository_->savedChoices.empty());

  // Cancelling leaves the editor usable, and a second save asks again.
  model->save(screen_);
  ASSERT_TRUE(showing(QStringLiteral("Save changes?")));
  press(1);
  // The write ends after the button press, so the test waits for finished to fill the variant.
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isValid(); }, 2000));
  ASSERT_EQ(repository_->savedChoices.size(), 1u);
  EXPECT_EQ(repository_->savedChoices.front().answers.front().name, "Mild");
  EXPECT_EQ(saved.value<MenuChoice>(), repository_->savedChoices.front());
}

TEST_F(ChoiceEditorTest, ANewChoiceSavesWithoutAQuestionAndAFailedSaveStaysOpen) {
  open();
  feed({}, {}, {});
  auto model = editor();
  model->setName(QStringLiteral("Bread"));
  model->setAnswerName(model->answerIds().front(), QStringLiteral("White"));
  // The next write fails with this error. The toast shows the general message, not "lost", and
  // busy() must drop back to false so the user can try again.
  repository_->failNext = std::make_exception_ptr(std::runtime_error("lost"));
  saveWith(*model);
  EXPECT_EQ(toastText(), QStringLiteral("Couldn't save the choice. Try again."));
  EXPECT_FALSE(model->busy());
  // The catalogue's own refusal comes with its text.
  facts_.training = AsyncValue<bool>::data(true);
  // Changing the fact is not enough on its own. The provider has to be invalidated to read it
  // again.
  container_->invalidate(trainingModeProvider);
  settle();
  clearToast();
  saveWith(*model);
  EXPECT_EQ(toastText(), QStringLiteral("Leave training mode to edit the menu."));
  EXPECT_TRUE(repository_->savedChoices.empty());
  facts_.training = AsyncValue<bool>::data(false);
  container_->invalidate(trainingModeProvider);
  settle();
  saveWith(*model);
  EXPECT_EQ(dialog(), nullptr);
  // Exactly one stored choice shows that neither of the two earlier attempts wrote anything.
  ASSERT_EQ(repository_->savedChoices.size(), 1u);
  EXPECT_EQ(repository_->savedChoices.front().name, "Bread");
}

}  // namespace
}  // namespace quorvel
