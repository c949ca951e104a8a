// The Menu page over 2,000 dishes in 30 categories, each figure beside a baseline measured in the
// same run with rounds interleaved:
// (1) the Dishes tab's rows after one keystroke in the search, against a bare loop that
//     lower-cases the same names and descriptions and matches the query: at most 3x;
// (2) the page's first frame offscreen at 1280x720 with 2,000 dishes, against 20: at most 1.5x,
//     since the list makes rows only for what is in view;
// (3) the Choices tab's first frame with its first choice shown, 2,000 dishes against 20: at
//     most 2x;
// (4) both first frames with 2,000 dishes against a bare window of as many plain rectangles with
//     a text as the page shows texts: at most 3x and 8x. The bare window has no
//     bindings, view model, theme or controls, so a whole page costs a few times as much by nature.
#include "first_frame.h"
#include "interleaved.h"
#include "core/data/business/business_scope.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/menu_cache/local_store.h"
#include "core/providers/providers.h"
#include "features/menu/presentation/menu_dishes_tab_model.h"
#include "features/menu/presentation/menu_management_model.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_member_reader.h"
#include "features/menu/providers/menu_providers.h"
#include "support/member_fixtures.h"
#include "support/menu_fixtures.h"
#include "screen_application.h"

#include <QQuickWindow>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

const char* const kWords[] = {"chicken", "beef", "tofu", "garlic", "lemon", "spicy", "smoked", "crispy",
                              "noodle", "salad", "curry", "grilled", "cheese", "tomato", "basil", "mango"};

// A menu of `count` dishes in 30 categories (fewer for a small menu) and 12 choices, some on
// categories and some on dishes, loaded into a container.
struct Restaurant {
  explicit Restaurant(int count) {
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        currentBusinessIdProvider.overrideWithValue("biz_bench"),
        menuFirestoreRepositoryProvider.overrideWith([this](Ref& ref) {
          menu = std::make_shared<quorvel::testing::FedMenuRepository>(ref.watch(currentBusinessIdProvider));
          return std::shared_ptr<MenuFirestoreRepository>(menu);
        }),
        connectionStatusProvider.overrideWithValue(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online)),
        menuMemberReaderProvider.overrideWithValue([] { return quorvel::testing::knownMember(true, "active"); }),
        menuEditableProvider.overrideWithValue(true),
        restorableMenuCopiesProvider.overrideWithValue(AsyncValue<std::vector<MenuCopySummary>>::data({})),
    });
    keep.push_back(container->listen(menuProvider, [](const auto&) {}));
    keep.push_back(container->listen(menuCategoriesProvider, [](const auto&) {}));
    keep.push_back(container->listen(menuChoicesProvider, [](const auto&) {}));
    std::vector<MenuChoice> choices;
    for (int c = 0; c < 12; ++c) {
      MenuChoice choice;
      choice.id = "choice_" + std::to_string(c);
      choice.name = std::string("Choice ") + kWords[c];
      ChoiceAnswer answer;
      answer.id = choice.id + "_a";
      answer.name = "Large";
      answer.priceDelta = 1;
      choice.answers = SharedList<ChoiceAnswer>(std::vector<ChoiceAnswer>{answer});
      choices.push_back(choice);
    }
    std::vector<MenuCategoryModel> categories;
    const int categoryCount = std::min(30, count);
    for (int c = 0; c < categoryCount; ++c) {
      MenuCategoryModel category;
      category.id = "cat_" + std::to_string(c);
      category.name = "Category " + std::to_string(c);
      category.color = 0xFF2563EB;
      category.position = c;
      if (c % 4 == 0) category.choiceIds = SharedList<std::string>(std::vector<std::string>{"choice_0"});
      categories.push_back(category);
    }
    std::vector<MenuItemModel> dishes;
    for (int i = 0; i < count; ++i) {
      MenuItemModel dish;
      dish.id = "dish_" + std::to_string(i);
      dish.name = std::string(kWords[i % 16]) + " " + kWords[(i / 16) % 16] + " " + std::to_string(i);
      dish.description = std::string("With ") + kWords[(i * 7) % 16];
      dish.categoryId = "cat_" + std::to_string(i % categoryCount);
      dish.basePrice = 4 + i % 20;
      if (i % 5 == 0) dish.choiceIds = SharedList<std::string>(std::vector<std::string>{"choice_0", "choice_1"});
      names.push_back(QString::fromStdString(dish.name));
      descriptions.push_back(QString::fromStdString(dish.description));
      categoryNames.push_back(QString::fromStdString("Category " + std::to_string(i % categoryCount)));
      dishes.push_back(std::move(dish));
    }
    menu->items.last().add(MenuItemsSnapshot{SharedList<MenuItemModel>(std::move(dishes)), false});
    menu->categories.last().add(MenuCategoriesSnapshot{SharedList<MenuCategoryModel>(std::move(categories)), false});
    menu->choices.last().add(MenuChoicesSnapshot{SharedList<MenuChoice>(std::move(choices)), false});
    QCoreApplication::processEvents();
  }
  ~Restaurant() {
    keep.clear();
    container->dispose();
  }

  std::shared_ptr<quorvel::testing::FedMenuRepository> menu;
  std::unique_ptr<ProviderContainer> container;
  std::vector<ProviderSubscription> keep;
  std::vector<QString> names;
  std::vector<QString> descriptions;
  std::vector<QString> categoryNames;
};

void keystroke() {
  Restaurant restaurant(2000);
  MenuManagementModel page;
  page.useContainer(restaurant.container.get());
  QCoreApplication::processEvents();
  MenuDishesTabModel& tab = *page.dishes();
  if (tab.rows()->rowCount() != 2000) std::printf("the list shows %d dishes, not 2000\n", tab.rows()->rowCount());
  // Typing "c", then "ch", then back: each operation is one keystroke.
  const QString queries[] = {QStringLiteral("c"), QStringLiteral("ch"), QStringLiteral("c"), QString()};
  int subjectAt = 0;
  int baselineAt = 0;
  std::size_t sink = 0;
  const bench::Side bare{"lower-case and match 2,000 names and descriptions", [&] {
                           const QString query = queries[baselineAt++ % 4];
                           for (std::size_t i = 0; i < restaurant.names.size(); ++i) {
                             sink += restaurant.names[i].toLower().contains(query) ||
                                     restaurant.categoryNames[i].toLower().contains(query) ||
                                     restaurant.descriptions[i].toLower().contains(query);
                           }
                         }, {}};
  const bench::Side shown{"Dishes tab rows after a keystroke", [&] {
                            tab.setSearch(queries[subjectAt++ % 4]);
                            sink += std::size_t(tab.rows()->rowCount());
                          }, {}};
  bench::interleave("Menu page search, 2,000 dishes in 30 categories", bare, shown, 15, 20, 3.0);
  if (sink == 0) std::printf("nothing matched\n");
}

void firstFrames(int tab, const char* title, double target, double plainTarget) {
  Restaurant small(20);
  Restaurant large(2000);
  const auto showTab = [tab](QQuickWindow* window) {
    if (tab != 0) window->findChild<MenuManagementModel*>()->setCurrentTab(tab);
  };
  bench::interleaveFirstFrames(title, quorvel::QmlFile{QStringLiteral("Quorvel.Menu"), QStringLiteral("MenuManagementScreen")}, {"20 dishes", small.container.get()},
                               {"2,000 dishes", large.container.get()}, target, showTab);
  bench::firstFrameAgainstPlainItems(std::string(title) + ", against plain items",
                                     quorvel::QmlFile{QStringLiteral("Quorvel.Menu"), QStringLiteral("MenuManagementScreen")}, {"2,000 dishes", large.container.get()},
                                     plainTarget, showTab);
}

}  // namespace

int main(int argc, char** argv) {
  bench::ScreenApplication app(argc, argv);
  keystroke();
  firstFrames(0, "Menu page first frame, offscreen 1280x720", 1.5, 3);
  firstFrames(2, "Choices tab with its first choice, offscreen 1280x720", 2.0, 8);
  return bench::exitCode();
}
