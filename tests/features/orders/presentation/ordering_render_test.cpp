// The ordering screen and the dish choices dialog offscreen: any QML warning fails the test, and
// a screenshot of each state goes to the test output folder (ordering_<state>_<width>.png).
#include "features/orders/presentation/dish_choices_model.h"
#include "ordering_screen_fixture.h"
#include "ordering_test_support.h"
#include "shared/widgets/provider_scope.h"
#include "support/layout_check.h"
#include "support/till_screen_sizes.h"
#include "support/test_paths.h"

#include <QQmlListReference>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using testing::answerOf;
using testing::choiceOf;
using testing::menuCategory;
using testing::menuDish;

enum class State { draft, longNote, stepOne, setUp, dishDialog };

struct OrderingRenderShot {
  const char* name;
  State state;
  QSize size;
};

std::vector<MenuItemModel> renderDishes() {
  std::vector<MenuItemModel> dishes{
      menuDish("burger", "Smash Burger with a long name that wraps over several lines", "mains", 12.5, {"doneness"}),
      menuDish("cola", "Cola", "drinks", 2.5),
      menuDish("soup", "Soup of the day", "starters", 5),
      menuDish("fries", "Fries", "sides", 3.5),
      menuDish("tea", "<b>Tea</b>", "drinks", 1.8),
      menuDish("cake", "Chocolate cake", "desserts", 6),
      menuDish("stray", "Stray dish", "nowhere", 4),
  };
  return dishes;
}

std::vector<MenuCategoryModel> renderCategories() {
  return {menuCategory("starters", "Starters", 0xFFE76F51, 0), menuCategory("mains", "Mains", 0xFF2A9D8F, 1),
          menuCategory("sides", "Sides", 0xFFE9C46A, 2), menuCategory("drinks", "Drinks", 0xFF457B9D, 3),
          menuCategory("desserts", "Desserts", 0xFFEC4899, 4)};
}

using OrderingWindowTest = testing::OrderingScreenFixture;

class OrderingRenderTest : public OrderingWindowTest, public ::testing::WithParamInterface<OrderingRenderShot> {};

TEST_P(OrderingRenderTest, RendersWithoutWarningsAndSavesAScreenshot) {
  const OrderingRenderShot& shot = GetParam();
  if (shot.state == State::setUp) tables_ = {};
  open(shot.size.width(), shot.size.height());
  QQuickItem* screen = makeScreen();
  ASSERT_NE(screen, nullptr);
  auto* model = screen->property("model").value<OrderingScreenModel*>();
  ASSERT_NE(model, nullptr);
  MenuChoice doneness = choiceOf("doneness", ChoicePick::one, true,
                                 {answerOf("rare", "Rare"), answerOf("medium", "Medium", 0), answerOf("well", "Well done", 0.5)});
  doneness.name = "Doneness";
  MenuChoice extras = choiceOf("extras", ChoicePick::upTo, false,
                               {answerOf("cheese", "Cheese", 1), answerOf("bacon", "Bacon", 1.5), answerOf("egg", "Egg", 1)}, 2);
  extras.name = "Extras";
  std::vector<MenuItemModel> dishes = renderDishes();
  dishes[0] = dishes[0].withChoiceIds({"doneness", "extras"});
  feedMenu(dishes, renderCategories());
  setFavourites({"cola", "fries"});
  setRanking({"soup", "cola"});
  reserved_.add({"t2"});
  settle();

  switch (shot.state) {
    case State::draft:
      model->selectTable("t1");
      settle();
      model->tapDish("cola");
      model->tapDish("cola");
      model->tapDish("fries");
      model->editNote("Birthday table");
      break;
    case State::longNote:
      // An Arabic note pasted past its limit: drawn in real glyphs, its limit said under it.
      model->selectTable("t1");
      settle();
      model->tapDish("fries");
      settle();
      if (auto* note = screen->findChild<QQuickItem*>(QStringLiteral("orderNoteInput"))) {
        // Pasted into the field, as staff would.
        note->forceActiveFocus();
        note->setProperty("text", QString::fromUtf8("\u0628\u062F\u0648\u0646 \u0641\u0648\u0644 "
                                                    "\u0633\u0648\u062F\u0627\u0646\u064A. ").repeated(40));
      } else {
        ADD_FAILURE() << "no note field";
      }
      settle();
      EXPECT_EQ(model->noteError(), "An order note can be at most 500 characters.");
      break;
    case State::stepOne:
    case State::setUp: break;
    case State::dishDialog: {
      model->selectTable("t1");
      settle();
      model->tapDish("burger");
      settle();
      ASSERT_FALSE(menu_->choices.made.empty());
      menu_->choices.last().add(MenuChoicesSnapshot{SharedList<MenuChoice>({doneness, extras}), false});
      settle();
      QObject* open = openDialogOf(screen);
      ASSERT_NE(open, nullptr);
      QQmlListReference actions(open, "actions");
      ASSERT_EQ(actions.count(), 2);
      QMetaObject::invokeMethod(open, "pressAction", Q_ARG(QVariant, QVariant::fromValue(actions.at(1))));
      settle();
      EXPECT_NE(openDialogOf(screen), nullptr) << "a must-ask choice keeps the dialog open";
      break;
    }
  }
  QTest::qWait(400);
  quorvel::testing::saveRenderShot(window_.get(), QStringLiteral("ordering_%1_%2.png").arg(shot.name).arg(testing::screenSizeTag(shot.size)));
  if (QObject* open = openDialogOf(screen)) {
    QMetaObject::invokeMethod(open, "finish", Q_ARG(QVariant, QVariant()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return openDialogOf(screen) == nullptr; }, 2000));
  }
  screenItem_.reset();
}

// The visible summary panels in the window and whether each sits in the narrow scrolling column.
struct ShownPanels {
  int wide = 0;
  int narrow = 0;
};

ShownPanels shownPanels(QQuickItem* root) {
  ShownPanels panels;
  const std::function<void(QQuickItem*, bool)> visit = [&](QQuickItem* item, bool inScrollArea) {
    if (!item->isVisible()) return;
    if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("OrderSummaryPanel"))) {
      ++(inScrollArea ? panels.narrow : panels.wide);
      return;
    }
    const bool scrolls = inScrollArea || item->inherits("QQuickFlickable");
    for (QQuickItem* child : item->childItems()) visit(child, scrolls);
  };
  visit(root, false);
  return panels;
}

// A visible item by its name, through the item tree: views and Loaders parent what they make as items.
QQuickItem* shownItem(QQuickItem* root, const QString& name) {
  if (!root->isVisible()) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = shownItem(child, name)) return found;
  return nullptr;
}

class OrderingLayoutTest : public OrderingWindowTest {};

// The layout follows the window's width both ways with one summary panel at a time, and the parts
// made only when shown (the table list, the note's field) come and go with their state.
TEST_F(OrderingLayoutTest, FollowsTheWidthAndShowsPartsWhenDue) {
  open(1280, 720);
  QQuickItem* screen = makeScreen();
  ASSERT_NE(screen, nullptr);
  auto* model = screen->property("model").value<OrderingScreenModel*>();
  ASSERT_NE(model, nullptr);
  feedMenu(renderDishes(), renderCategories());
  settle();

  struct Width {
    int width;
    bool wide;
  };
  for (const Width& step : {Width{1280, true}, Width{420, false}, Width{1280, true}, Width{819, false}, Width{820, true}}) {
    SCOPED_TRACE(step.width);
    window_->setWidth(step.width);
    settle();
    const ShownPanels panels = shownPanels(window_->contentItem());
    EXPECT_EQ(panels.wide, step.wide ? 1 : 0);
    EXPECT_EQ(panels.narrow, step.wide ? 0 : 1);
  }

  // The drawer lists the tables while open, from the start (no table yet) through a choice and
  // two taps on its header.
  const auto listShown = [&] { return shownItem(window_->contentItem(), QStringLiteral("table-choice-takeout")) != nullptr; };
  const std::vector<std::pair<const char*, std::function<void()>>> drawerSteps{
      {"no table yet", [] {}},
      {"a table chosen", [&] { model->selectTable(QStringLiteral("t1")); }},
      {"header tapped", [&] { model->toggleSelector(); }},
      {"header tapped again", [&] { model->toggleSelector(); }},
  };
  for (const auto& [name, act] : drawerSteps) {
    SCOPED_TRACE(name);
    act();
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listShown() == model->selectorOpen(); }, 2000));
  }
  EXPECT_FALSE(model->selectorOpen());

  EXPECT_EQ(model->showsNote(), shownItem(window_->contentItem(), QStringLiteral("orderNoteInput")) != nullptr);
  model->tapDish(QStringLiteral("cola"));
  settle();
  ASSERT_TRUE(model->showsNote());
  EXPECT_NE(shownItem(window_->contentItem(), QStringLiteral("orderNoteInput")), nullptr) << "an order with a dish takes a note";

  // Narrow, the page is the one scroll: the dish grid shows every row and never scrolls inside it
  // (a row cut at the grid's foot, its prices hidden, until one scrolled in there); wide, the grid
  // fills the height beside the summary and scrolls.
  const auto shownGrid = [&]() -> QQuickItem* {
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
      if (!item->isVisible()) return nullptr;
      if (item->inherits("QQuickGridView")) return item;
      for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find(child)) return found;
      return nullptr;
    };
    return find(window_->contentItem());
  };
  for (const Width& step : {Width{774, false}, Width{1280, true}}) {
    SCOPED_TRACE(step.width);
    window_->resize(step.width, 536);
    settle();
    QQuickItem* grid = shownGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->property("interactive").toBool(), step.wide);
    if (!step.wide) EXPECT_GE(grid->height(), grid->property("contentHeight").toReal()) << "every row of dishes shows";
  }
  window_->resize(1280, 720);
  settle();
  screenItem_.reset();
}

// Each state at the till's screen sizes, narrow, and as the page beside an open sidebar on a
// 1024x600 terminal (774 by 536: the narrow layout, one scroll with every dish).
std::vector<OrderingRenderShot> orderingShots() {
  std::vector<OrderingRenderShot> shots;
  const std::pair<const char*, State> states[] = {
      {"draft", State::draft}, {"long_note", State::longNote}, {"step_one", State::stepOne}, {"set_up", State::setUp}, {"dish_dialog", State::dishDialog}};
  for (const auto& [name, state] : states) {
    for (const QSize size : testing::kTillScreenSizes) shots.push_back({name, state, size});
    shots.push_back({name, state, QSize(420, 720)});
    shots.push_back({name, state, QSize(774, 536)});
  }
  return shots;
}

INSTANTIATE_TEST_SUITE_P(Screens, OrderingRenderTest, ::testing::ValuesIn(orderingShots()),
                         [](const ::testing::TestParamInfo<OrderingRenderShot>& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.size.width()) + "x" +
                                  std::to_string(info.param.size.height());
                         });

}  // namespace
}  // namespace quorvel
