// Delete Menu and Restore Deleted Menu: their words, the name check, and both flows driven
// through their dialogs.
#include "features/menu/presentation/whole_menu_flows.h"
#include "features/menu/presentation/whole_menu_texts.h"
#include "menu_editing_fixture.h"

#include "core/data/business/business_scope.h"
#include "core/errors/exceptions.h"

#include <QSignalSpy>

namespace quorvel {
namespace {

using testing::categoryOf;
using testing::dishOf;

// The arguments are items, categories and choices, in that order, and each noun follows its own
// number: 1, 1 and 2 give "1 item, 1 category and 2 choices". Zero takes the plural.
TEST(WholeMenuTexts, TheDeleteQuestionsCountInWords) {
  EXPECT_EQ(deleteMenuFirstMessage(1, 1, 2), QStringLiteral("This removes 1 item, 1 category and 2 choices."));
  EXPECT_EQ(deleteMenuFirstMessage(3, 2, 1), QStringLiteral("This removes 3 items, 2 categories and 1 choice."));
  EXPECT_EQ(deleteMenuFirstMessage(0, 0, 0), QStringLiteral("This removes 0 items, 0 categories and 0 choices."));
  // Only the start of the second question is compared, so the rest of its sentence can be reworded
  // without failing here.
  EXPECT_TRUE(deleteMenuSecondMessage(1).startsWith(QStringLiteral("All 1 menu item, every category")));
  EXPECT_TRUE(deleteMenuSecondMessage(2).startsWith(QStringLiteral("All 2 menu items, every category")));
}

// Case and runs of spaces are evened out before the comparison, but the words themselves must
// match: one extra letter, as in "Figs", is refused.
TEST(WholeMenuTexts, TheRestaurantsNameMustBeTypedExactlyBarCapitalsAndSpaces) {
  // The two spaces are deliberate input: the typed text has one space there, so the match holds
  // only if the stored name is evened out as well.
  const QString name = QStringLiteral("The  Green Fig");
  struct Case {
    // As the expected texts show, 0 goes with a known name, 1 with a name still loading and 2 with
    // one that could not be loaded.
    int state;
    const char* typed;
    // First of the returned pair. A wrong name leaves it empty and fills the second text instead,
    // while a failed load fills this one.
    const char* live;
    const char* submitted;
  };
  // The second row mixes a no-break space with a plain one, and both together count as one space.
  // The last two rows type the right name and still get an error, because a name that is not known
  // cannot be matched.
  const Case cases[] = {
      {0, "the green fig", "", ""},
      {0, "  THE GREEN\u00A0 FIG ", "", ""},
      {0, "The Green Figs", "", "Type the restaurant's name exactly."},
      {0, "", "", "Type the restaurant's name exactly."},
      {1, "The Green Fig", "", "Loading the restaurant's name..."},
      {2, "The Green Fig", "Couldn't load the restaurant's name.", ""},
  };
  for (const Case& c : cases) {
    const auto [live, submitted] = typedNameErrors(c.state, name, QString::fromUtf8(c.typed));
    EXPECT_EQ(live, QString::fromUtf8(c.live)) << c.typed;
    EXPECT_EQ(submitted, QString::fromUtf8(c.submitted)) << c.typed;
  }
}

TEST(WholeMenuTexts, CopiesAreNamedByTheirDeletionAndDishes) {
  MenuCopySummary copy;
  copy.id = "copy_1";
  // Built in local time, so the expected "3:05 PM" does not depend on the time zone of the machine
  // running the test.
  copy.createdAt = Instant::fromQDateTime(QDateTime(QDate(2026, 1, 5), QTime(15, 5), Qt::LocalTime));
  copy.itemCount = 3;
  EXPECT_EQ(restoreCopyTitle(copy), QStringLiteral("Deleted Mon 5 Jan at 3:05 PM"));
  EXPECT_EQ(restoreCopySubtitle(copy), QStringLiteral("3 dishes"));
  copy.itemCount = 1;
  EXPECT_EQ(restoreCopySubtitle(copy), QStringLiteral("1 dish"));
  EXPECT_EQ(restoreQuestionText(1), QStringLiteral("1 dish has no category on the menu. Choose one for them."));
  EXPECT_EQ(restoreQuestionText(2), QStringLiteral("2 dishes have no category on the menu. Choose one for them."));
}

// Names from the copy come before the current ones, and two names are the same if they differ only
// in case or spacing. So "hot drinks" from the current menu is dropped in favour of the copy's
// "Hot  Drinks", which keeps both its spaces. A name made of spaces is left out.
TEST(WholeMenuTexts, NamesOfferedComeOnceAsFirstWritten) {
  MenuCopy copy;
  copy.categories = {categoryOf("k1", "Hot  Drinks"), categoryOf("k2", "  "), categoryOf("k3", "Mains")};
  const std::vector<MenuCategoryModel> current{categoryOf("c1", "hot drinks"), categoryOf("c2", "Desserts")};
  EXPECT_EQ(restoreNamesOffered(copy, current),
            (QStringList{QStringLiteral("Hot  Drinks"), QStringLiteral("Mains"), QStringLiteral("Desserts")}));
  // The current categories unknown: the copy's names only.
  EXPECT_EQ(restoreNamesOffered(copy, std::nullopt), (QStringList{QStringLiteral("Hot  Drinks"), QStringLiteral("Mains")}));
}

// The entry for a new name follows the offered ones, so with two names given it has index 2.
// Before a choice is made the answer is empty and the error asks for one.
TEST(RestoreQuestions, TheAnswerIsTheChosenNameOrTheCleanedNewOne) {
  RestoreQuestionsModel questions(2, {QStringLiteral("Mains"), QStringLiteral("Sides")});
  EXPECT_EQ(questions.options().last(), QStringLiteral("New Category"));
  EXPECT_EQ(questions.chosenError(), QStringLiteral("Choose a category."));
  EXPECT_EQ(questions.answer(), QString());
  questions.setChosen(1);
  EXPECT_EQ(questions.answer(), QStringLiteral("Sides"));
  EXPECT_FALSE(questions.asksNewName());
  questions.setChosen(2);
  EXPECT_TRUE(questions.asksNewName());
  // Spaces alone count as no name, so the error appears although the field is not empty.
  questions.setNewName(QStringLiteral("   "));
  EXPECT_EQ(questions.newNameError(), QStringLiteral("Enter a category name."));
  // Cleaning trims the ends, reduces runs of spaces to one and sets the case of each word, which
  // turns FAVOURITES into Favourites.
  questions.setNewName(QStringLiteral("  old   FAVOURITES "));
  EXPECT_EQ(questions.newNameError(), QString());
  EXPECT_EQ(questions.answer(), QStringLiteral("Old Favourites"));
}

// The model reads the name through the container, so its error has to follow the stream. The typed
// text stays the same throughout the steps, which means that a changed error there comes from the
// name alone.
TEST(DeleteMenuConfirm, ChecksAgainstTheNameAsItChangesAndOnceTheContainerGoes) {
  // Nothing is added before the first step, so the name starts out as loading.
  StreamController<std::string> names = StreamController<std::string>::broadcast();
  auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      currentBusinessNameProvider.overrideWith([names](Ref) { return names.stream(); })});
  DeleteMenuConfirmModel model(container.get(), 3);
  QSignalSpy changed(&model, &DeleteMenuConfirmModel::changed);
  model.setTyped(QStringLiteral("the green fig"));
  const struct {
    const char* name;  // null: the container disposed and destroyed
    const char* error;
  } steps[] = {
      {"", "Loading the restaurant's name..."},
      {"The Green Fig", ""},
      {"Blue Door", "Type the restaurant's name exactly."},
      {nullptr, "Loading the restaurant's name..."},
  };
  for (const auto& step : steps) {
    const int before = changed.count();
    if (!step.name) {
      // The model outlives its container here and still holds the text. After this it must answer
      // without reading from the container.
      container->dispose();
      container.reset();
    } else if (*step.name) {
      names.add(step.name);
      // Gives the event loop a turn, so that a queued name can reach the model before the signal
      // count and the error are read.
      QCoreApplication::processEvents();
      EXPECT_GT(changed.count(), before) << step.name << ": the dialog reads the name again";
    }
    EXPECT_EQ(model.error(), QString::fromUtf8(step.error)) << (step.name ? step.name : "gone");
  }
  // Blue Door was the last name seen, yet typing it is not accepted: without the container the
  // name counts as unknown again.
  model.setTyped(QStringLiteral("Blue Door"));
  EXPECT_EQ(model.error(), QStringLiteral("Loading the restaurant's name..."));
}

// Runs both flows on the base fixture's screen, with the delete and restore actions replaced by
// lambdas that only record their calls. A test reads deletes_ and restored_ to learn what a flow
// went on to do.
class WholeMenuFlows : public testing::MenuEditingTest {
 protected:
  // Comes first in each test, since it puts the overrides in place before a flow starts. Passing a
  // loading value keeps the name unknown for the whole test.
  void openWith(AsyncValue<std::string> name = AsyncValue<std::string>::data("The Green Fig")) {
    open(1280, 720,
         {currentBusinessNameProvider.overrideWithValue(name),
          deleteEntireMenuProvider.overrideWithValue(DeleteEntireMenu([this]() -> QCoro::Task<void> {
            ++deletes_;
            // Makes the lambda a coroutine that finishes at once, so the flow carries on as after
            // a successful delete.
            co_return;
          })),
          restoreDeletedMenuProvider.overrideWithValue(RestoreDeletedMenu(
              [this](MenuCopy copy, std::optional<std::string> under) -> QCoro::Task<void> {
                restored_.emplace_back(copy.summary.id, under);
                co_return;
              }))});
  }
  // The task is kept in flow_ while the test works through the dialogs. Settling lets the first
  // dialog or the toast appear before the test looks for it.
  void startDelete() {
    flow_.emplace(deleteWholeMenu(screen_));
    settle();
  }
  void typeName(const QString& text) {
    for (QQuickItem* item : dialog()->findChildren<QQuickItem*>())
      if (item->objectName() == QStringLiteral("delete-menu-name")) {
        item->setProperty("text", text);
        // Qt Quick's text inputs emit textEdited for a user's edits, not when text is set from
        // code, so the signal is raised by hand after the text is in place.
        QMetaObject::invokeMethod(item, "textEdited");
        settle();
        return;
      }
    // Reached when no item had the object name. It ends this helper only, so the calling test runs
    // on with the failure recorded.
    FAIL() << "no name field";
  }

  int deletes_ = 0;
  // One pair per restore: the copy's id, and the category name for dishes that lack one, or
  // nullopt when no question was needed.
  std::vector<std::pair<std::string, std::optional<std::string>>> restored_;
  std::optional<QCoro::Task<void>> flow_;
};

// The first start comes before any menu data and is told to wait. The second comes after
// categories and dishes have arrived but the choices have failed, so it reports that failure
// instead of counting a menu it only partly knows.
TEST_F(WholeMenuFlows, NothingIsAskedUntilTheMenuIsKnown) {
  openWith();
  startDelete();
  EXPECT_EQ(toastText(), QStringLiteral("Still loading. Try again."));
  feedCategories({});
  repository_->items.last().add(MenuItemsSnapshot{SharedList<MenuItemModel>({dishOf("d1", "Soup", "c1")}), false});
  settle();
  failChoices();
  // Removes the first toast, so that the second check cannot pass or fail on an old message.
  clearToast();
  startDelete();
  EXPECT_EQ(toastText(), QStringLiteral("Couldn't load the choices."));
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(WholeMenuFlows, DeletingNeedsBothQuestionsAndTheNameTyped) {
  openWith();
  // One dish, one category and two choices, which are the numbers the first question has to show.
  feed({dishOf("d1", "Soup", "c1")}, {categoryOf("c1", "Starters")},
       {testing::choiceOf("ch1", "Spice", {testing::answerOf("a", "Hot")}),
        testing::choiceOf("ch2", "Sides", {testing::answerOf("b", "Chips")})});
  // Cancel at the first question.
  startDelete();
  ASSERT_TRUE(showing(QStringLiteral("Delete entire menu?")));
  EXPECT_EQ(dialog()->property("message").toString(), QStringLiteral("This removes 1 item, 1 category and 2 choices."));
  press(0);
  ASSERT_TRUE(closed());
  EXPECT_EQ(deletes_, 0);

  // A cancelled run leaves nothing behind: the flow starts again from its first question.
  startDelete();
  ASSERT_TRUE(showing(QStringLiteral("Delete entire menu?")));
  press(1);
  ASSERT_TRUE(showing(QStringLiteral("Delete the whole menu?")));
  // Lacks "The", so it differs by a whole word and not just in case or spacing.
  typeName(QStringLiteral("Green Fig"));
  press(1);  // refused by the field
  EXPECT_NE(dialog(), nullptr);
  auto* model = qobject_cast<DeleteMenuConfirmModel*>(dialog()->property("model").value<QObject*>());
  EXPECT_EQ(model->error(), QStringLiteral("Type the restaurant's name exactly."));
  typeName(QStringLiteral("  the GREEN fig "));
  press(1);
  ASSERT_TRUE(closed());
  // The delete runs when the flow resumes after the dialog has closed, so the count may still be 0
  // at that moment and is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return deletes_ == 1; }, 2000));
  settle();
  EXPECT_EQ(toastText(), QStringLiteral("Menu deleted. It can be restored for 30 days."));
}

// The right name is typed, but it has nothing to be compared with yet. Confirming keeps the dialog
// open with the loading message, and cancelling still works.
TEST_F(WholeMenuFlows, WhileTheNameLoadsTheConfirmIsRefused) {
  openWith(AsyncValue<std::string>::loading());
  feed({dishOf("d1", "Soup", "c1")}, {categoryOf("c1", "Starters")}, {});
  startDelete();
  ASSERT_TRUE(showing(QStringLiteral("Delete entire menu?")));
  press(1);
  ASSERT_TRUE(showing(QStringLiteral("Delete the whole menu?")));
  typeName(QStringLiteral("The Green Fig"));
  press(1);
  auto* model = qobject_cast<DeleteMenuConfirmModel*>(dialog()->property("model").value<QObject*>());
  EXPECT_EQ(model->error(), QStringLiteral("Loading the restaurant's name..."));
  EXPECT_NE(dialog(), nullptr);
  press(0);
  ASSERT_TRUE(closed());
  EXPECT_EQ(deletes_, 0);
}

// Copies made here share one creation time, so the tests tell them apart by id.
MenuCopySummary summaryOf(std::string id, std::int64_t dishes) {
  MenuCopySummary summary;
  summary.id = std::move(id);
  summary.createdAt = Instant::fromMillisSinceEpoch(1767625500000);
  summary.itemCount = dishes;
  return summary;
}

// The dish belongs to k1, which the copy itself brings along, so no category has to be asked for
// even though the current menu has only Desserts.
TEST_F(WholeMenuFlows, ACopyWhoseDishesAllHaveCategoriesRestoresWithoutQuestions) {
  openWith();
  feed({}, {categoryOf("c9", "Desserts")}, {});
  MenuCopy copy;
  copy.summary = summaryOf("copy_2", 1);
  copy.categories = {categoryOf("k1", "Mains")};
  copy.dishes = {dishOf("d1", "Stew", "k1")};
  std::vector<std::string> reads;
  // The coroutine reads its captures from the lambda object, so that object has to live until the
  // read is done. Recording the id shows which copy was asked for.
  ReadMenuCopy read = [&, copy](std::string id) -> QCoro::Task<MenuCopy> {
    reads.push_back(id);
    co_return copy;
  };
  flow_.emplace(restoreDeletedMenu(screen_, {summaryOf("copy_1", 3), summaryOf("copy_2", 1)}, read));
  ASSERT_TRUE(showing(QStringLiteral("Restore deleted menu?")));
  auto* picker = qobject_cast<RestorePickerModel*>(dialog()->property("model").value<QObject*>());
  ASSERT_EQ(picker->rows().size(), 2u);
  EXPECT_EQ(picker->rows().at(0).id, QStringLiteral("copy_1"));
  RowListModel* rows = picker->rowModel();
  // The role's number is looked up by name, so the test does not depend on how the model numbers
  // its roles.
  EXPECT_EQ(rows->data(rows->index(0), rows->roleNames().key("key")).toString(), QStringLiteral("menu-copy-copy_1"));
  press(1);  // nothing chosen: refused
  EXPECT_EQ(picker->error(), QStringLiteral("Choose a deleted menu."));
  EXPECT_NE(dialog(), nullptr);
  // Counted from zero, so this is copy_2. Choosing the second row shows that the position is
  // turned into the right id.
  picker->setSelected(1);
  press(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !restored_.empty(); }, 2000));
  // A single read: the press that was refused did not fetch a copy.
  EXPECT_EQ(reads, std::vector<std::string>{"copy_2"});
  EXPECT_EQ(restored_.front().first, "copy_2");
  EXPECT_EQ(restored_.front().second, std::nullopt);
  settle();
  EXPECT_EQ(toastText(), QStringLiteral("Menu restored."));
}

// The category of d1 is in neither the copy nor the current menu, while d2 belongs to k1. So the
// question speaks of 1 dish although the copy holds 2.
TEST_F(WholeMenuFlows, DishesWithoutACategoryAreFiledUnderTheAnswer) {
  openWith();
  feed({}, {categoryOf("c9", "Desserts")}, {});
  MenuCopy copy;
  copy.summary = summaryOf("copy_1", 2);
  // Differs from the current Desserts only in case, so the two are offered once, in the copy's
  // spelling.
  copy.categories = {categoryOf("k1", "desserts")};
  copy.dishes = {dishOf("d1", "Stew", "gone"), dishOf("d2", "Tart", "k1")};
  ReadMenuCopy read = [copy](std::string) -> QCoro::Task<MenuCopy> { co_return copy; };
  flow_.emplace(restoreDeletedMenu(screen_, {summaryOf("copy_1", 2)}, read));
  ASSERT_TRUE(showing(QStringLiteral("Restore deleted menu?")));
  qobject_cast<RestorePickerModel*>(dialog()->property("model").value<QObject*>())->setSelected(0);
  press(1);
  ASSERT_TRUE(showing(QStringLiteral("Before restoring")));
  auto* questions = qobject_cast<RestoreQuestionsModel*>(dialog()->property("model").value<QObject*>());
  EXPECT_EQ(questions->message(), QStringLiteral("1 dish has no category on the menu. Choose one for them."));
  EXPECT_EQ(questions->options(), (QStringList{QStringLiteral("desserts"), QStringLiteral("New Category")}));
  questions->setChosen(1);
  questions->setNewName(QStringLiteral("left overs"));
  submit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !restored_.empty(); }, 2000));
  // The name typed as "left overs" is cleaned before it is handed to the restore.
  EXPECT_EQ(restored_.front().second, std::optional<std::string>("Left Overs"));
}

TEST_F(WholeMenuFlows, AFailedReadRestoresNothingAndAGonePageStopsTheFlow) {
  openWith();
  feed({}, {}, {});
  ReadMenuCopy failing = [](std::string) -> QCoro::Task<MenuCopy> {
    throw FriendlyMessageException("The deleted menu is no longer kept.");
    // Not reached, but without it the lambda would be no coroutine, and the exception would leave
    // the call itself instead of being kept in the task until it is awaited.
    co_return MenuCopy{};
  };
  flow_.emplace(restoreDeletedMenu(screen_, {summaryOf("copy_1", 2)}, failing));
  ASSERT_TRUE(showing(QStringLiteral("Restore deleted menu?")));
  qobject_cast<RestorePickerModel*>(dialog()->property("model").value<QObject*>())->setSelected(0);
  press(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toastText().isEmpty(); }, 2000));
  EXPECT_EQ(toastText(), QStringLiteral("The deleted menu is no longer kept."));
  EXPECT_TRUE(restored_.empty());

  // The page goes while the picker is open: nothing more happens.
  int reads = 0;
  ReadMenuCopy counting = [&reads](std::string) -> QCoro::Task<MenuCopy> {
    ++reads;
    co_return MenuCopy{};
  };
  // A page of its own, so that it can be deleted during the flow while the screen and its dialogs
  // stay.
  auto* page = new QQuickItem(screen_);
  // An item made with new has no QML context, unlike one created from QML, so it is given the
  // engine's root context.
  QQmlEngine::setContextForObject(page, engine_.rootContext());
  flow_.emplace(restoreDeletedMenu(page, {summaryOf("copy_1", 2)}, counting));
  ASSERT_TRUE(showing(QStringLiteral("Restore deleted menu?")));
  qobject_cast<RestorePickerModel*>(dialog()->property("model").value<QObject*>())->setSelected(0);
  // Fetched before the page goes, so the answer can still be sent to this dialog afterwards.
  QObject* picker = dialog();
  delete page;
  QMetaObject::invokeMethod(picker, "finish", Q_ARG(QVariant, QVariant(true)));
  settle();
  // There is no event to wait for when nothing should happen, so a flow that wrongly went on is
  // given a little time to show itself.
  QTest::qWait(20);
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(restored_.empty());
}

}  // namespace
}  // namespace quorvel
