// The menu's editors over a large menu, each figure beside a baseline measured in the same run
// with rounds interleaved:
// (1) the dish editor's first frame for a dish asking 20 choices, offscreen 1280x720, over a menu
//     of 2,000 dishes and 200 choices, against the same over 20 dishes and 20 choices: at most
//     1.3x, since the editor builds rows only for the dish's own choices;
// (2) the choice picker's first frame over 200 saved choices against 10: at most 2x;
// (3) each over the large menu against plain items: as many plain rectangles with a text as the
//     dialog shows texts, made over the same shown window and drawn. The bare items have no
//     bindings, model, theme or controls, so a whole dialog costs a few times as much by nature:
//     the dish editor at most 8x, the picker at most 3x.
#include "first_frame.h"
#include "interleaved.h"
#include "core/data/business/business_scope.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/providers/providers.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_local_repository.h"
#include "features/menu/presentation/choice_picker_model.h"
#include "features/menu/presentation/dish_editor_model.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_member_reader.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/provider_scope.h"
#include "support/member_fixtures.h"
#include "support/menu_fixtures.h"
#include "screen_application.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

using FedMenu = quorvel::testing::FedMenuReads;

// A restaurant's menu of `dishCount` dishes in 30 categories (fewer for a small menu) and
// `choiceCount` choices of 3 answers each, in a window that shows dialogs.
struct Restaurant {
  Restaurant(QQmlEngine& engine, int dishCount, int choiceCount) {
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        currentBusinessIdProvider.overrideWithValue("biz_bench"),
        menuFirestoreRepositoryProvider.overrideWith([this](Ref& ref) {
          menu = std::make_shared<FedMenu>(ref.watch(currentBusinessIdProvider));
          return std::shared_ptr<MenuFirestoreRepository>(menu);
        }),
        connectionStatusProvider.overrideWithValue(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online)),
        menuMemberReaderProvider.overrideWithValue([] { return quorvel::testing::knownMember(true, "active"); }),
    });
    keep.push_back(container->listen(menuProvider, [](const auto&) {}));
    keep.push_back(container->listen(menuCategoriesProvider, [](const auto&) {}));
    keep.push_back(container->listen(menuChoicesProvider, [](const auto&) {}));
    keep.push_back(container->listen(menuChoicesByIdProvider, [](const auto&) {}));
    keep.push_back(container->listen(menuCategoriesByIdProvider, [](const auto&) {}));
    std::vector<MenuChoice> choices;
    for (int c = 0; c < choiceCount; ++c) {
      MenuChoice choice;
      choice.id = "choice_" + std::to_string(c);
      choice.name = "Choice " + std::to_string(c);
      choice.answers = std::vector<ChoiceAnswer>{{"a" + std::to_string(c) + "_1", "Small", 0, true},
                                                 {"a" + std::to_string(c) + "_2", "Medium", 0.5, false},
                                                 {"a" + std::to_string(c) + "_3", "Large", 1.25, false}};
      choices.push_back(std::move(choice));
    }
    std::vector<MenuCategoryModel> categories;
    const int categoryCount = std::min(30, dishCount);
    for (int c = 0; c < categoryCount; ++c) {
      MenuCategoryModel category;
      category.id = "cat_" + std::to_string(c);
      category.name = "Category " + std::to_string(c);
      category.position = c;
      categories.push_back(category);
    }
    std::vector<MenuItemModel> dishes;
    for (int i = 0; i < dishCount; ++i) {
      MenuItemModel dish;
      dish.id = "dish_" + std::to_string(i);
      dish.name = "Dish " + std::to_string(i);
      dish.categoryId = "cat_" + std::to_string(i % categoryCount);
      dish.basePrice = 4 + i % 20;
      std::vector<std::string> asked;
      for (int c = 0; c < 20; ++c) asked.push_back("choice_" + std::to_string((i + c) % choiceCount));
      dish.choiceIds = asked;
      dishes.push_back(std::move(dish));
    }
    asked = dishes.front();
    menu->items.last().add(MenuItemsSnapshot{SharedList<MenuItemModel>(std::move(dishes)), false});
    menu->categories.last().add(MenuCategoriesSnapshot{SharedList<MenuCategoryModel>(std::move(categories)), false});
    menu->choices.last().add(MenuChoicesSnapshot{SharedList<MenuChoice>(std::move(choices)), false});
    QCoreApplication::processEvents();

    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Menu\n"
                      "ApplicationWindow { width: 1280; height: 720; visible: true\n"
                      "  Item { objectName: 'screen'; anchors.fill: parent } }\n",
                      QUrl(QStringLiteral("file:///menu_editors_bench.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.beginCreate(engine.rootContext())));
    ProviderContainer* held = container.get();
    provider_scope::install(*window, [held] { return held; });
    component.completeCreate();
    screen = window->findChild<QQuickItem*>(QStringLiteral("screen"));
  }
  ~Restaurant() {
    window.reset();
    keep.clear();
    container->dispose();
  }

  std::shared_ptr<FedMenu> menu;
  std::unique_ptr<ProviderContainer> container;
  std::vector<ProviderSubscription> keep;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* screen = nullptr;
  MenuItemModel asked;
};

QCoro::Task<void> keepOpen(QCoro::Task<std::optional<QVariant>> dialog) { co_await dialog; }

// One operation: the dialog made and shown with its model, then its first frame grabbed.
struct DialogFrame {
  std::unique_ptr<QObject> model;
  std::optional<QCoro::Task<void>> open;

  void show(Restaurant& restaurant, const char* type, QObject* made) {
    model.reset(made);
    open.emplace(keepOpen(showAppDialog(restaurant.screen, {QStringLiteral("Quorvel.Menu"), QString::fromUtf8(type)},
                                        {{QStringLiteral("model"), QVariant::fromValue<QObject*>(made)}})));
    const QImage frame = restaurant.window->grabWindow();
    if (frame.isNull() || !openDialogOf(restaurant.screen)) std::printf("no dialog in the frame\n");
  }
  // The texts the dialog adds to the window's frame.
  int textsOf(Restaurant& restaurant, const char* type, QObject* made) {
    const int before = bench::shownTexts(restaurant.window.get());
    show(restaurant, type, made);
    const int texts = bench::shownTexts(restaurant.window.get()) - before;
    close(restaurant);
    return texts;
  }
  void close(Restaurant& restaurant) {
    if (QObject* dialog = openDialogOf(restaurant.screen))
      QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
    QCoreApplication::processEvents();
    open.reset();
    model.reset();
    bench::settle();
  }
};

void dishEditorFrame(QQmlEngine& engine) {
  Restaurant small(engine, 20, 20);
  Restaurant large(engine, 2000, 200);
  DialogFrame shown;
  auto frameOf = [&](Restaurant& restaurant) {
    return [&] { shown.show(restaurant, "DishEditorDialog", new DishEditorModel(restaurant.container.get(), restaurant.asked)); };
  };
  bench::interleave("Dish editor first frame, a dish asking 20 choices, offscreen 1280x720",
                    {"20 dishes, 20 choices", frameOf(small), [&] { shown.close(small); }},
                    {"2,000 dishes, 200 choices", frameOf(large), [&] { shown.close(large); }}, 9, 3, 1.3);
  bench::PlainItemsOver plain(
      engine, large.window.get(),
      shown.textsOf(large, "DishEditorDialog", new DishEditorModel(large.container.get(), large.asked)));
  bench::interleave("Dish editor first frame against plain items, offscreen 1280x720",
                    {plain.name(), [&] { plain.show(); }, [&] { plain.hide(); }},
                    {"2,000 dishes, 200 choices", frameOf(large), [&] { shown.close(large); }}, 9, 3, 8);
}

void pickerFrame(QQmlEngine& engine) {
  Restaurant small(engine, 20, 10);
  Restaurant large(engine, 20, 200);
  DialogFrame shown;
  auto frameOf = [&](Restaurant& restaurant) {
    return [&] { shown.show(restaurant, "ChoicePickerDialog", new ChoicePickerModel(restaurant.container.get(), {})); };
  };
  bench::interleave("Choice picker first frame, offscreen 1280x720",
                    {"10 saved choices", frameOf(small), [&] { shown.close(small); }},
                    {"200 saved choices", frameOf(large), [&] { shown.close(large); }}, 9, 3, 2.0);
  bench::PlainItemsOver plain(
      engine, large.window.get(),
      shown.textsOf(large, "ChoicePickerDialog", new ChoicePickerModel(large.container.get(), {})));
  bench::interleave("Choice picker first frame against plain items, offscreen 1280x720",
                    {plain.name(), [&] { plain.show(); }, [&] { plain.hide(); }},
                    {"200 saved choices", frameOf(large), [&] { shown.close(large); }}, 9, 3, 3);
}

}  // namespace

int main(int argc, char** argv) {
  bench::ScreenApplication app(argc, argv);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  dishEditorFrame(engine);
  pickerFrame(engine);
  return bench::exitCode();
}
