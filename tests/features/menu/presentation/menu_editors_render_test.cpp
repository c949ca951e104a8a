// The menu kit's pieces and every editor dialog offscreen at 1280x720 and 599 px wide: any QML
// warning fails the test, and a screenshot of each goes to the test output folder
// (menu_<shot>_<width>.png).
#include "features/menu/presentation/choice_editor_model.h"
#include "features/menu/presentation/choice_picker_model.h"
#include "features/menu/presentation/dish_editor_model.h"
#include "features/menu/presentation/whole_menu_flows.h"
#include "menu_editing_fixture.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/window_items.h"

namespace quorvel {
namespace {

using testing::answerOf;
using testing::categoryOf;
using testing::choiceOf;
using testing::dishOf;

// The kit sample is plain QML placed on the screen; the other shots each open through
// showAppDialog, which is why several steps in the test treat kit apart.
enum class Shot { kit, choiceEditor, dishEditor, picker, deleteConfirm, restorePicker, restoreQuestions };

// One screenshot to take. The name goes into both the file name and the test name, so a name and
// width pair may appear once in the suite.
struct RenderCase {
  const char* name;
  Shot shot;
  int width;
};

class MenuEditorsRender : public testing::MenuEditingTest, public ::testing::WithParamInterface<RenderCase> {};

const char* kKitSample = R"(
  MenuMasterDetail {
      id: layout
      anchors.fill: parent
      anchors.margins: 16
      title: "Choices"
      selection: "spice"
      headerAction: Component { MenuEditGate { controls: Component { Text { text: "New Choice" } } } }
      list: Component {
          Column {
              spacing: 10
              MenuListRow { master: layout; title: "Spice level"; subtitle: "Starters + 1 dish"; selected: true }
              MenuListRow { master: layout; title: "Sides"; subtitle: "Not used yet"
                            leading: [MenuColourDot { colour: "#E76F51" }] }
          }
      }
      detail: Component {
          MenuDetailPanel {
              title: "Spice level"
              subtitle: "Just one \u00B7 Optional \u00B7 2 answers"
              showColourDot: true
              headerExtra: Component {
                  Flow {
                      spacing: 10
                      MenuChip { label: "Starters"; selected: true; colour: "#11817B" }
                      MenuChip { label: "Mains" }
                      MenuRemovableChip { label: "Hot"; colour: "#11817B" }
                  }
              }
              footer: Component { Text { text: "Footer" } }
              MenuDetailSection { Text { text: "Every dish in these categories" } }
              MenuDetailSection { MenuLockedInTrainingNote {} }
          }
      }
  }
)";

// Takes the dialog task by value, so the coroutine owns it until the dialog answers, and drops the
// answer. The caller has to hold the returned task for as long as the dialog is up.
QCoro::Task<void> keepOpen(QCoro::Task<std::optional<QVariant>> dialog) { co_await dialog; }

TEST_P(MenuEditorsRender, RendersWithoutWarningsAndSavesAScreenshot) {
  const RenderCase& c = GetParam();
  const MenuChoice spice =
      choiceOf("spice", "Spice level", {answerOf("mild", "Mild"), answerOf("hot", "Hot", 0.5, true)});
  const MenuChoice sides = choiceOf("sides", "Sides", {answerOf("chips", "Chips", 1.25)}, ChoicePick::any);
  BusinessSettings settings;
  settings.currencyCode = "GBP";
  settings.currencySymbol = "\u00a3";
  // The name and settings are overridden with values already loaded, so the editors draw with
  // pounds from their first frame.
  open(c.width, 720,
       {currentBusinessNameProvider.overrideWithValue(AsyncValue<std::string>::data("The Green Fig")),
        knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(settings))});
  // The soup links "gone", an id that no fed choice has, so the editor is also drawn with a link
  // that leads nowhere. Its own price of 2.0 for chips differs from the 1.25 the answer carries.
  MenuItemModel soup = dishOf("d1", "Soup", "starters", 4.5, {"sides", "gone"});
  soup.choicePrices.set("sides", AnswerPrices{{"chips", 2.0}});
  feed({soup}, {categoryOf("starters", "Starters", {"spice"}), categoryOf("mains", "Mains")},
       {spice, sides, choiceOf("bread", "Bread", {answerOf("white", "White")})});

  QPointer<QQuickItem> context(screen_);
  // Declared before shown, so it is destroyed after it: the dialog's task goes first and the model
  // it displays goes last.
  std::unique_ptr<QObject> model;
  std::optional<QCoro::Task<void>> shown;
  // Takes ownership of the model before opening the dialog, because the QVariant passed to QML
  // carries only a raw pointer.
  auto show = [&](const char* type, QObject* made) {
    model.reset(made);
    shown.emplace(keepOpen(showAppDialog(context, {QStringLiteral("Quorvel.Menu"), QString::fromUtf8(type)},
                                         {{QStringLiteral("model"), QVariant::fromValue<QObject*>(made)}})));
  };
  switch (c.shot) {
    case Shot::kit: {
      QQmlComponent sample(&engine_);
      // Adds the imports and a root Item that fills its parent, then the closing brace. The text
      // has no file behind it, so the made-up URL serves as its base address and as the name in
      // error messages.
      sample.setData(QByteArray("import QtQuick\nimport Quorvel.Kit\nimport Quorvel.Menu\nItem { anchors.fill: parent\n") + kKitSample + "}\n",
                     QUrl(QStringLiteral("file:///menu_kit_sample.qml")));
      // Created in the context of screen_, so the sample resolves names as the screen's own items
      // do.
      auto* item = qobject_cast<QQuickItem*>(sample.create(engine_.contextForObject(screen_)));
      ASSERT_NE(item, nullptr) << sample.errorString().toStdString();
      // An item made from a component has no visual parent, and without one it would never be
      // drawn in the window.
      item->setParentItem(screen_);
      model.reset(item);
      break;
    }
    case Shot::choiceEditor: {
      auto* editor = new ChoiceEditorModel(container_.get(), spice);
      // A charge that is not a number, so the shot shows how the editor copes with text it cannot
      // read.
      editor->setAnswerCharge(QStringLiteral("hot"), QStringLiteral("letters"));
      show("ChoiceEditorDialog", editor);
      break;
    }
    case Shot::dishEditor: {
      // A price typed with a comma and a third decimal says what it was read and charged as.
      auto* editor = new DishEditorModel(container_.get(), soup);
      editor->setPriceText(QStringLiteral("4,505"));
      EXPECT_EQ(editor->priceReading(), "Read as 4.505, charged as 4.51.");
      show("DishEditorDialog", editor);
      break;
    }
    case Shot::picker: show("ChoicePickerDialog", new ChoicePickerModel(container_.get(), {"sides"})); break;
    case Shot::deleteConfirm: show("DeleteMenuConfirmDialog", new DeleteMenuConfirmModel(container_.get(), 3)); break;
    case Shot::restorePicker: {
      MenuCopySummary copy;
      copy.id = "copy_1";
      // A fixed instant instead of the current time, so the copy's age does not depend on when the
      // test runs.
      copy.createdAt = Instant::fromMillisSinceEpoch(1767625500000);
      copy.itemCount = 3;
      show("RestorePickerDialog", new RestorePickerModel({copy}));
      break;
    }
    case Shot::restoreQuestions: {
      auto* questions = new RestoreQuestionsModel(2, {QStringLiteral("Mains"), QStringLiteral("Sides")});
      questions->setChosen(2);
      show("RestoreQuestionsDialog", questions);
      break;
    }
  }
  // Eight rounds of 40 ms give the dialog at least 320 ms of real time. Handling pending events
  // alone would not carry timers and animations forward.
  for (int i = 0; i < 8; ++i) {
    settle();
    QTest::qWait(40);
  }
  // Expects instead of asserting, so the screenshot is still written when the dialog has gone, and
  // the cleanup below still runs.
  if (c.shot != Shot::kit) EXPECT_NE(dialog(), nullptr) << "the dialog closed by itself";
  // The dish editor at 599 px, for example, is written as menu_dish_editor_599.png.
  quorvel::testing::saveRenderShot(window_.get(), QStringLiteral("menu_%1_%2.png").arg(c.name).arg(c.width));
  // An empty QVariant closes the dialog without an answer, which lets the task in shown run to its
  // end while the model still exists. The kit shot has no dialog, so nothing is sent.
  if (QObject* open = dialog()) QMetaObject::invokeMethod(open, "finish", Q_ARG(QVariant, QVariant()));
  for (int i = 0; i < 3; ++i) QTest::qWait(20);
  // The sample item is released here, while the screen it sits on is still up. A dialog's model
  // waits for the end of the body, after shown.
  if (c.shot == Shot::kit) model.reset();
}

class ChoicePickerTaps : public testing::MenuEditingTest {};

// A picker row ticks its choice once whether its box or its words are tapped, and a second tap
// takes the tick off: the box takes its own taps, the row the rest of its width.
TEST_F(ChoicePickerTaps, ARowTicksOnceFromItsBoxOrItsWords) {
  // The picker starts with nothing ticked and the menu has a single choice, so every change in
  // picked() comes from the taps below.
  open(1280, 720);
  feed({}, {}, {choiceOf("bread", "Bread", {answerOf("white", "White")})});
  QPointer<QQuickItem> context(screen_);
  auto* picker = new ChoicePickerModel(container_.get(), {});
  // Owns the model while picker stays as the typed pointer for reading picked(). It comes before
  // shown so that the model outlives the dialog's task.
  std::unique_ptr<QObject> owned(picker);
  std::optional<QCoro::Task<void>> shown;
  shown.emplace(keepOpen(showAppDialog(context, {QStringLiteral("Quorvel.Menu"), QStringLiteral("ChoicePickerDialog")},
                                       {{QStringLiteral("model"), QVariant::fromValue<QObject*>(picker)}})));
  for (int i = 0; i < 4; ++i) {
    settle();
    QTest::qWait(40);
  }
  // Rows are found by object name, which ends in the choice's id. The size is asserted because
  // front() on an empty list is undefined.
  const QList<QQuickItem*> rows = testing::itemsNamed(window_.get(), QStringLiteral("picker-choice-bread"));
  ASSERT_EQ(rows.size(), 1);
  QQuickItem* row = rows.front();
  // Takes x in the row's own coordinates and clicks at half its height, after mapping the point to
  // the window, where mouseClick expects it.
  const auto tap = [&](qreal x) {
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier,
                      row->mapToScene(QPointF(x, row->height() / 2)).toPoint());
    settle();
  };
  // Only the x of these two points is used; tap works out the height itself.
  const QPointF box(23, 0);     // the tick box's middle
  const QPointF words(120, 0);  // over the choice's name
  // Each place is tapped twice, on and then off, so both start from an empty picker. If a tap on
  // the box also reached the row, the two toggles would cancel out and the first check would fail.
  for (const auto& [at, ticked] : {std::pair{box, true}, std::pair{box, false}, std::pair{words, true},
                                   std::pair{words, false}}) {
    tap(at.x());
    EXPECT_EQ(picker->picked(), ticked ? std::vector<std::string>{"bread"} : std::vector<std::string>{})
        << "after a tap at x " << at.x();
  }
  if (QObject* open = dialog()) QMetaObject::invokeMethod(open, "finish", Q_ARG(QVariant, QVariant()));
  for (int i = 0; i < 3; ++i) QTest::qWait(20);
}

// Every shot is taken at both widths. Test names may hold only letters, digits and underscores,
// hence "choice_editor" and not a spaced title.
INSTANTIATE_TEST_SUITE_P(
    Shots, MenuEditorsRender,
    ::testing::Values(RenderCase{"kit", Shot::kit, 1280}, RenderCase{"kit", Shot::kit, 599},
                      RenderCase{"choice_editor", Shot::choiceEditor, 1280},
                      RenderCase{"choice_editor", Shot::choiceEditor, 599},
                      RenderCase{"dish_editor", Shot::dishEditor, 1280}, RenderCase{"dish_editor", Shot::dishEditor, 599},
                      RenderCase{"picker", Shot::picker, 1280}, RenderCase{"picker", Shot::picker, 599},
                      RenderCase{"delete_confirm", Shot::deleteConfirm, 1280},
                      RenderCase{"delete_confirm", Shot::deleteConfirm, 599},
                      RenderCase{"restore_picker", Shot::restorePicker, 1280},
                      RenderCase{"restore_picker", Shot::restorePicker, 599},
                      RenderCase{"restore_questions", Shot::restoreQuestions, 1280},
                      RenderCase{"restore_questions", Shot::restoreQuestions, 599}),
    [](const ::testing::TestParamInfo<RenderCase>& info) {
      // Gives names such as dish_editor_599, which stay distinct because the width is part of
      // them.
      return std::string(info.param.name) + "_" + std::to_string(info.param.width);
    });

}  // namespace
}  // namespace quorvel
