// The ordering screen over 2,000 dishes on sale in 30 categories, with favourites and a popular
// ranking, each figure beside a baseline measured in the same run with rounds interleaved:
// (1) the shown dishes after one keystroke in the search field, against a bare loop that
//     lower-cases the same 2,000 names and matches the query, which any search must do: at most 3x;
// (2) the first frame of the screen in an offscreen window with 2,000 dishes, against the same
//     screen with 20: at most 1.5x, since the grid makes tiles only for what is in view;
// (3) that first frame with 2,000 dishes against a bare window of as many plain rectangles with
//     a text as the screen shows texts: at most 6x. The bare window has no bindings, view
//     model, theme or controls, so a whole screen costs a few times as much by nature.
#include "first_frame.h"
#include "interleaved.h"
#include "core/data/business/business_scope.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/providers/providers.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_local_repository.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_member_reader.h"
#include "features/menu/providers/menu_providers.h"
#include "features/orders/models/order_draft.h"
#include "features/orders/presentation/dish_tile_list.h"
#include "features/orders/presentation/ordering_screen_model.h"
#include "features/orders/providers/item_sales_provider.h"
#include "features/orders/providers/order_providers.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_session_provider.h"
#include "support/member_fixtures.h"
#include "support/menu_fixtures.h"
#include "screen_application.h"

#include <QQuickWindow>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

using FedMenu = quorvel::testing::FedMenuReads;

class NoTables : public TableNotifier {
 public:
  StoredTables build(Ref&) override { return StoredTables::data({}); }
};

class NoVisits : public TableSessionNotifier {
 public:
  OpenSessions build(Ref&) override { return OpenSessions::data({}); }
};

const char* const kWords[] = {"chicken", "beef", "tofu", "garlic", "lemon", "spicy", "smoked", "crispy",
                              "noodle", "salad", "curry", "grilled", "cheese", "tomato", "basil", "mango"};

// A restaurant's menu of `count` dishes on sale in 30 categories (fewer for a small menu), with
// 40 favourites and a ranking of 30, loaded into a container whose draft is on Takeout.
struct Restaurant {
  explicit Restaurant(int count) {
    OrderModel draft = newDraftOrder(std::string(takeoutTableId));
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        currentBusinessIdProvider.overrideWithValue("biz_bench"),
        currentOrderProvider.overrideWithValue(draft),
        tableProvider.overrideWith([] { return std::make_shared<NoTables>(); }),
        tableSessionProvider.overrideWith([] { return std::make_shared<NoVisits>(); }),
        reservedTablesProvider.overrideWithValue(AsyncValue<std::set<std::string>>::data({})),
        menuFirestoreRepositoryProvider.overrideWith([this](Ref& ref) {
          menu = std::make_shared<FedMenu>(ref.watch(currentBusinessIdProvider));
          return std::shared_ptr<MenuFirestoreRepository>(menu);
        }),
        connectionStatusProvider.overrideWithValue(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online)),
        menuMemberReaderProvider.overrideWithValue([] { return quorvel::testing::knownMember(true, "active"); }),
        staffFavouriteIdsProvider.overrideWithValue(AsyncValue<std::set<std::string>>::data(favourites(count))),
        popularItemIdsProvider.overrideWithValue(ranking(count)),
    });
    keep.push_back(container->listen(availableMenuItemsProvider, [](const auto&) {}));
    keep.push_back(container->listen(menuCategoriesProvider, [](const auto&) {}));
    std::vector<MenuCategoryModel> categories;
    const int categoryCount = std::min(30, count);
    for (int c = 0; c < categoryCount; ++c) {
      MenuCategoryModel category;
      category.id = "cat_" + std::to_string(c);
      category.name = "Category " + std::to_string(c);
      category.color = c % 3 == 0 ? 0xFF2563EB : 0;
      category.position = c;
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
      names.push_back(QString::fromStdString(dish.name));
      dishes.push_back(std::move(dish));
    }
    menu->items.last().add(MenuItemsSnapshot{SharedList<MenuItemModel>(std::move(dishes)), false});
    menu->categories.last().add(MenuCategoriesSnapshot{SharedList<MenuCategoryModel>(std::move(categories)), false});
    QCoreApplication::processEvents();
  }
  ~Restaurant() {
    keep.clear();
    container->dispose();
  }

  static std::set<std::string> favourites(int count) {
    std::set<std::string> ids;
    for (int i = 0; i < count; i += std::max(1, count / 40)) ids.insert("dish_" + std::to_string(i));
    return ids;
  }
  static std::vector<std::string> ranking(int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < 30 && i < count; ++i) ids.push_back("dish_" + std::to_string((i * 37) % count));
    return ids;
  }

  std::shared_ptr<FedMenu> menu;
  std::unique_ptr<ProviderContainer> container;
  std::vector<ProviderSubscription> keep;
  std::vector<QString> names;
};

void keystroke() {
  Restaurant restaurant(2000);
  OrderingScreenModel model;
  model.useContainer(restaurant.container.get());
  if (model.dishes()->rowCount() != 2000) std::printf("the grid shows %d dishes, not 2000\n", model.dishes()->rowCount());
  // Typing "c", then "ch", then back: each operation is one keystroke.
  const QString queries[] = {QStringLiteral("c"), QStringLiteral("ch"), QStringLiteral("c"), QString()};
  int subjectAt = 0;
  int baselineAt = 0;
  std::size_t sink = 0;
  const bench::Side bare{"lower-case and match 2,000 names", [&] {
                           const QString query = queries[baselineAt++ % 4];
                           for (const QString& name : restaurant.names) sink += name.toLower().contains(query);
                         }, {}};
  const bench::Side shown{"shown dishes after a keystroke", [&] {
                            model.setSearchQuery(queries[subjectAt++ % 4]);
                            sink += std::size_t(model.dishes()->rowCount());
                          }, {}};
  bench::interleave("Ordering screen search, 2,000 dishes in 30 categories", bare, shown, 15, 20, 3.0);
  if (sink == 0) std::printf("nothing matched\n");
}

void firstFrame() {
  Restaurant small(20);
  Restaurant large(2000);
  bench::interleaveFirstFrames("Ordering screen first frame, offscreen 1280x720", quorvel::QmlFile{QStringLiteral("Quorvel.Orders"), QStringLiteral("OrderingScreen")},
                               {"20 dishes", small.container.get()}, {"2,000 dishes", large.container.get()}, 1.5);
  bench::firstFrameAgainstPlainItems("Ordering screen first frame against plain items, offscreen 1280x720",
                                     quorvel::QmlFile{QStringLiteral("Quorvel.Orders"), QStringLiteral("OrderingScreen")}, {"2,000 dishes", large.container.get()}, 6);
}

}  // namespace

int main(int argc, char** argv) {
  bench::ScreenApplication app(argc, argv);
  keystroke();
  firstFrame();
  return bench::exitCode();
}
