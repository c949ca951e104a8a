// The Menu page offscreen at 1280x720 and 599 wide, in each tab and state: any QML warning fails
// the test, and a screenshot of each goes to the test output folder (menu_page_<shot>_<width>.png).
#include "menu_page_fixture.h"

#include "features/menu/presentation/menu_master_detail.h"
#include "shared/widgets/provider_scope.h"
#include "support/sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/window_items.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
// Clicks go to the window as a QGuiApplication's would: Qt Test must not take it for a widgets
// application.
#undef QT_WIDGETS_LIB
#include <QTest>

#include "support/dialog_answers.h"

namespace quorvel::testing {
namespace {

// The tests load the real screen into a window over a container they make first, feed it lists,
// then act by mouse, by key or on the models found inside the window. showPage() joins the two: it
// creates the window, installs the container in it and lets the page finish. The steps must keep
// that order, since the page reads its data through the container. Each test also resets its
// window at the end while the container is still alive, which matters most where a loop replaces
// the container for the next case.
enum class MenuState { full, empty, failed };

// The name and the width together form both the test's name and the screenshot's file name, so no
// two shots may share the pair. A shot without a viewer takes the default one.
struct Shot {
  const char* name;
  MenuState state;
  int tab;
  int width;
  MenuViewer viewer = {};
};

// The Menu page in a window over the fixture's container, made and settled.
struct ShownMenuPage {
  // The engine is declared before the root, so it is destroyed after it: QML objects must not
  // outlive the engine that made them.
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  // The same object as the root, cast to a window; the root owns it.
  QQuickWindow* window = nullptr;
};

// Tests set container_ themselves before calling showPage(), so each can choose its viewer.
class MenuPageShown : public MenuPageFixture {
 protected:
  // `name` names the window's source in QML messages; null (with the component's error as a
  // failure) when the page can't be made.
  std::unique_ptr<ShownMenuPage> showPage(int width, const QString& name) {
    auto shown = std::make_unique<ShownMenuPage>();
    shown->engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&shown->engine);
    component.setData(sampleWindowQml(width, 720, "MenuManagementScreen { anchors.fill: parent }", {QStringLiteral("Quorvel.Menu")}).toUtf8(),
                      QUrl(QStringLiteral("file:///menu_page/%1.qml").arg(name)));
    // beginCreate() stops before the page is completed, which leaves room to install the
    // container. A plain create() would run the completion handlers before any container could be
    // found.
    shown->root.reset(component.beginCreate(shown->engine.rootContext()));
    shown->window = qobject_cast<QQuickWindow*>(shown->root.get());
    // Covers a failed creation and a root that is not a window, since casting null gives null.
    // ADD_FAILURE is used because the ASSERT macros can't return from a function that returns a
    // value.
    if (!shown->window) {
      ADD_FAILURE() << component.errorString().toStdString();
      return nullptr;
    }
    // The container is looked up through the fixture at each call, not captured as it is now.
    provider_scope::install(*shown->window, [this] { return container_.get(); });
    component.completeCreate();
    settle();
    return shown;
  }
};

// Adds the parameter to the plain fixture, so the TEST_F tests below can share showPage() without
// being parameterized.
class MenuPageRender : public MenuPageShown, public ::testing::WithParamInterface<Shot> {};

// Gives 43 dishes that cover the awkward cases: a name too long for its cell, a hidden dish, one
// whose category doesn't exist, and a long run of plain ones. The search test counts on the names
// "Dish 0" to "Dish 39".
std::vector<MenuItemModel> sampleDishes() {
  std::vector<MenuItemModel> dishes{
      menuDish("d1", "Margherita with a name long enough to be cut at the end of its cell", "pizza", 9.5, {"size"}),
      menuDish("d2", "Cola", "drinks", 2.2), menuDish("d3", "Lost dish", "gone", 4)};
  dishes[1].isAvailable = false;
  for (int i = 0; i < 40; ++i) dishes.push_back(menuDish("x" + std::to_string(i), "Dish " + std::to_string(i), "pizza", i));
  return dishes;
}

TEST_P(MenuPageRender, RendersWithoutWarningsAndSavesAScreenshot) {
  const Shot& shot = GetParam();
  // The viewer is part of the container's overrides, so it must be settled before the page is
  // made.
  container_ = std::make_unique<ProviderContainer>(overrides(shot.viewer));
  std::unique_ptr<ShownMenuPage> shown = showPage(shot.width, QString::fromLatin1(shot.name));
  ASSERT_TRUE(shown);
  QQuickWindow* window = shown->window;
  switch (shot.state) {
    case MenuState::full:
      feed(sampleDishes(), {menuCategory("pizza", "Pizza", {"size"}), menuCategory("drinks", "Drinks", {}, 0xFF2A9D8F)},
           {menuChoice("size", "Size")});
      break;
    case MenuState::empty: feed({}, {}); break;
    case MenuState::failed: failDishes(); break;
  }
  auto* page = window->findChild<MenuManagementModel*>();
  ASSERT_NE(page, nullptr);
  page->setCurrentTab(shot.tab);
  // Runs the event loop for a while so that the tab change and the fed rows are drawn before the
  // picture is taken.
  QTest::qWait(300);
  quorvel::testing::saveRenderShot(window, QStringLiteral("menu_page_%1_%2.png").arg(shot.name).arg(shot.width));
  shown.reset();
}

// Each keystroke changes the list under the search field, which sits in the list's header: the
// field must keep the keyboard so a whole word can be typed.
TEST_F(MenuPageShown, TypingAWordInTheSearchKeepsTheField) {
  container_ = std::make_unique<ProviderContainer>(overrides({}));
  std::unique_ptr<ShownMenuPage> shown = showPage(1280, QStringLiteral("search"));
  ASSERT_TRUE(shown);
  QQuickWindow* window = shown->window;
  feed(sampleDishes(), {menuCategory("pizza", "Pizza", {"size"}), menuCategory("drinks", "Drinks", {}, 0xFF2A9D8F)},
       {menuChoice("size", "Size")});
  window->requestActivate();
  // Key events reach a field only in an active window, so the test stops here if the window never
  // becomes active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::qWait(100);
  auto* field = window->findChild<QQuickItem*>(QStringLiteral("menuDishSearch"));
  ASSERT_NE(field, nullptr);
  const QPointF centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
  // A std::string leaves out the closing null that looping over the literal would send as a key.
  // The wait after each key lets the list change before the next one, which is the moment when the
  // field could lose the keyboard.
  for (const char letter : std::string("dish 1")) {
    QTest::keyClick(window, letter);
    QTest::qWait(20);
  }
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("dish 1"));
  EXPECT_TRUE(field->hasActiveFocus());
  // "dish 1" matches Dish 1 and Dish 10 to Dish 19, which makes 11. If the field lost focus after
  // the first letter, the text and this count would both differ.
  EXPECT_EQ(window->findChild<MenuManagementModel*>()->dishes()->rows()->rowCount(), 11);
  shown.reset();
}

// A tapped list row selects its entry; in the one-pane width it also turns the pane to the detail.
TEST_F(MenuPageShown, TappingAListRowSelectsItAndNarrowOpensItsDetail) {
  struct Case {
    int tab;
    const char* row;
    const char* id;
    int width;
  };
  // The widths lie on both sides of 600, where the page changes between one pane and two. Each
  // case gets its own container and window, so no selection carries over.
  for (const Case c : {Case{1, "category-row-drinks", "drinks", 1280}, Case{1, "category-row-drinks", "drinks", 599},
                       Case{2, "choice-row-sauce", "sauce", 1280}, Case{2, "choice-row-sauce", "sauce", 599}}) {
    SCOPED_TRACE(std::string(c.row) + " at " + std::to_string(c.width));
    container_ = std::make_unique<ProviderContainer>(overrides({}));
    std::unique_ptr<ShownMenuPage> shown = showPage(c.width, QStringLiteral("row_tap"));
    ASSERT_TRUE(shown);
    QQuickWindow* window = shown->window;
    feed(sampleDishes(), {menuCategory("pizza", "Pizza", {"size"}), menuCategory("drinks", "Drinks", {}, 0xFF2A9D8F)},
         {menuChoice("size", "Size"), menuChoice("sauce", "Sauce")});
    auto* page = window->findChild<MenuManagementModel*>();
    page->setCurrentTab(c.tab);
    QTest::qWait(100);
    auto* pane = window->findChild<MenuMasterDetailModel*>();
    ASSERT_NE(pane, nullptr);
    // Looks the row up anew for each tap and requires exactly one match, so the click can't land
    // on a row that is no longer shown.
    const auto tapRow = [&] {
      const QList<QQuickItem*> rows = itemsNamed(window, QString::fromLatin1(c.row));
      ASSERT_EQ(rows.size(), 1);
      const QQuickItem* row = rows.front();
      QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
      QTest::qWait(50);
    };
    // Puts the list in front first: in one pane the row can't be tapped while the detail covers
    // it.
    pane->back();
    QTest::qWait(50);
    tapRow();
    EXPECT_EQ(c.tab == 1 ? page->categories()->selectedId() : page->choices()->selectedId(), QString::fromLatin1(c.id));
    // In one pane the tap turns to the detail. With two panes both are visible, so there is no
    // page to turn.
    EXPECT_EQ(pane->detailPage(), c.width < 600);
    // The selected row tapped again after "Back to" shows its detail again.
    pane->back();
    QTest::qWait(50);
    // The selection doesn't change this time, so a pane that turned only on a changed selection
    // would stay on the list.
    tapRow();
    EXPECT_EQ(pane->detailPage(), c.width < 600);
    shown.reset();
  }
}

// A dish line stays made while the staged changes move under it: its tick shows the model's
// state after a click, after the model alone undoes it, and once the dish's category carries it.
TEST_F(MenuPageShown, ADishTickFollowsTheStagedChangeWhicheverSideMadeIt) {
  container_ = std::make_unique<ProviderContainer>(overrides({}));
  std::unique_ptr<ShownMenuPage> shown = showPage(1280, QStringLiteral("dish_tick"));
  ASSERT_TRUE(shown);
  QQuickWindow* window = shown->window;
  feed({menuDish("d1", "Margherita", "pizza"), menuDish("d2", "Cola", "drinks")},
       {menuCategory("pizza", "Pizza", {"size"}), menuCategory("drinks", "Drinks")}, {menuChoice("size", "Size")});
  auto* page = window->findChild<MenuManagementModel*>();
  page->setCurrentTab(2);
  QTest::qWait(100);
  MenuChoicesTabModel& tab = *page->choices();
  // Gives null unless the line is there exactly once and has the tick as a direct child, so a
  // missing or doubled line fails the test.
  const auto tickOf = [&]() -> QQuickItem* {
    const QList<QQuickItem*> lines = itemsNamed(window, QStringLiteral("choice-dish-d2"));
    if (lines.size() != 1) return nullptr;
    for (QQuickItem* child : lines.front()->childItems())
      if (child->objectName() == QStringLiteral("choice-dish-tick")) return child;
    return nullptr;
  };
  // Kept to compare later: the same pointer means the same line, not a new one made in its place.
  QQuickItem* tick = tickOf();
  ASSERT_NE(tick, nullptr);
  EXPECT_FALSE(tick->property("checked").toBool());

  QTest::mouseClick(window, Qt::LeftButton, {}, tick->mapToScene(QPointF(tick->width() / 2, tick->height() / 2)).toPoint());
  QTest::qWait(50);
  EXPECT_TRUE(tab.dishDraft().has("d2"));
  EXPECT_TRUE(tick->property("checked").toBool());

  // Changed in the model and not by a click. A tick that set its own checked value when clicked
  // would have lost its binding and would miss this.
  tab.toggleDish(QStringLiteral("d2"));
  QTest::qWait(50);
  // Two toggles cancel out, so the draft is back to what is stored and nothing counts as changed.
  EXPECT_FALSE(tab.hasChanges());
  ASSERT_EQ(tickOf(), tick) << "the line is kept, not made again";
  EXPECT_FALSE(tick->property("checked").toBool());

  tab.toggleCategory(QStringLiteral("drinks"));
  QTest::qWait(50);
  // Cola now gets the choice through Drinks. Its tick shows that without a change of its own, and
  // is disabled because the category decides it.
  EXPECT_TRUE(tick->property("checked").toBool());
  EXPECT_FALSE(tick->isEnabled());
  shown.reset();
}

// The tabs ask their questions over the page: leaving staged changes for another category or
// choice asks first, and only a confirmed question moves on.
TEST_F(MenuPageShown, LeavingStagedChangesAsksOverThePage) {
  container_ = std::make_unique<ProviderContainer>(overrides({}));
  std::unique_ptr<ShownMenuPage> shown = showPage(1280, QStringLiteral("discard"));
  ASSERT_TRUE(shown);
  feed({menuDish("d1", "Margherita", "pizza")}, {menuCategory("pizza", "Pizza"), menuCategory("drinks", "Drinks")},
       {menuChoice("size", "Size"), menuChoice("sauce", "Sauce")});
  auto* page = shown->window->findChild<MenuManagementModel*>();
  ASSERT_NE(page, nullptr);
  const QQuickItem* screen = page->view();
  ASSERT_NE(screen, nullptr);
  // Holds the steps as functions so that both tabs run through the same loop. They refer to the
  // tab models, which live as long as the window.
  struct Case {
    int tab;
    std::function<void()> stage;
    std::function<void()> leave;
    std::function<QString()> selected;
    const char* staged;
    const char* other;
  };
  MenuCategoriesTabModel& categories = *page->categories();
  MenuChoicesTabModel& choices = *page->choices();
  const std::vector<Case> cases{
      {1, [&] { categories.pickColour(0xFF457B9D); }, [&] { categories.select(QStringLiteral("drinks")); },
       [&] { return categories.selectedId(); }, "pizza", "drinks"},
      {2, [&] { choices.toggleCategory(QStringLiteral("pizza")); }, [&] { choices.select(QStringLiteral("sauce")); },
       [&] { return choices.selectedId(); }, "size", "sauce"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.staged);
    page->setCurrentTab(c.tab);
    QTest::qWait(50);
    // Staged once for both answers: the first answer must leave the change in place, or the second
    // attempt to leave would not ask.
    c.stage();
    // The number picks the dialog's action: 0 stays with the staged entry, 1 discards the change
    // and moves on.
    for (int answer : {0, 1}) {
      c.leave();
      ASSERT_TRUE(dialogShowing(screen, QStringLiteral("Discard your changes?")));
      pressDialogAction(openDialogOf(screen), answer);
      // The dialog has to be gone before the next attempt, or the next check could find the old
      // one still open.
      ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(screen) == nullptr; }, 2000));
      settle();
      EXPECT_EQ(c.selected(), QString::fromLatin1(answer == 0 ? c.staged : c.other)) << answer;
    }
  }
  shown.reset();
}

// The widths 650 and 599 show the two-pane and one-pane forms close to where they change.
INSTANTIATE_TEST_SUITE_P(
    Screens, MenuPageRender,
    ::testing::Values(Shot{"Dishes", MenuState::full, 0, 1280}, Shot{"Dishes", MenuState::full, 0, 599},
                      Shot{"DishesViewer", MenuState::full, 0, 1280, {false, false}},
                      Shot{"DishesEmpty", MenuState::empty, 0, 1280}, Shot{"DishesEmpty", MenuState::empty, 0, 599},
                      Shot{"DishesFailed", MenuState::failed, 0, 1280},
                      Shot{"DishesTraining", MenuState::full, 0, 1280, {true, true, true}},
                      Shot{"DishesTraining", MenuState::full, 0, 599, {true, true, true}},
                      Shot{"Categories", MenuState::full, 1, 1280}, Shot{"Categories", MenuState::full, 1, 650},
                      Shot{"Categories", MenuState::full, 1, 599},
                      Shot{"CategoriesTraining", MenuState::full, 1, 1280, {true, true, true}},
                      Shot{"CategoriesEmpty", MenuState::empty, 1, 1280},
                      Shot{"CategoriesFailed", MenuState::failed, 1, 1280},
                      Shot{"Choices", MenuState::full, 2, 1280}, Shot{"Choices", MenuState::full, 2, 650},
                      Shot{"Choices", MenuState::full, 2, 599},
                      Shot{"ChoicesViewer", MenuState::full, 2, 1280, {false, false}},
                      Shot{"ChoicesEmpty", MenuState::empty, 2, 599}),
    [](const ::testing::TestParamInfo<Shot>& info) {
      // Several shots share a name and differ by width, and the test names must be unique, so the
      // width is added.
      return std::string(info.param.name) + "_" + std::to_string(info.param.width);
    });

}  // namespace
}  // namespace quorvel::testing
