/*
 * Opens a test window with a provider container behind it, pushes menu, favourite and ranking data
 * in, and reads back what the ordering model makes of it. open() comes first: it builds the
 * container, then the window, then model_, and the other helpers reach through those. The feeding
 * helpers and choose() each end in settle(), so a test can check the result on its next line.
 * Model tests drive model_ directly; makeScreen() adds the QML screen, whose model the rendering
 * tests fetch from its own property.
 */
#pragma once

// The ordering screen over the order flow's real sales file, with the menu read through a live
// menu source the test feeds, the favourites and the popular ranking given by the test, in a
// window with a toast layer so toasts and dialogs can be read.

#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/stream_test_helpers.h"
#include "core/providers/process_state.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_local_repository.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_member_reader.h"
#include "features/menu/providers/menu_providers.h"
#include "features/orders/presentation/dish_tile_list.h"
#include "features/orders/presentation/ordering_screen_model.h"
#include "features/orders/providers/item_sales_provider.h"
#include "features/orders/providers/order_flow_test_support.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"
#include "support/menu_fixtures.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

namespace quorvel::testing {

// Keeps the ranking as provider state, empty until a test sets it. popularItemIdsProvider is
// overridden to watch it, so set() reaches the screen as an ordinary provider update, with no new
// container.
class TestRanking : public Notifier<std::vector<std::string>> {
 public:
  std::vector<std::string> build(Ref&) override { return {}; }
  void set(std::vector<std::string> ids) { setState(std::move(ids)); }
};
inline const NotifierProvider<TestRanking> testRankingProvider{"testRankingProvider"};

class OrderingScreenFixture : public OrderFlowFixture {
 protected:
  void SetUp() override { OrderFlowFixture::SetUp(); }
  // Users go before what they use: the QML item and model_ were handed things from the window and
  // the container, so both are destroyed ahead of window_ and the base teardown. A test may delete
  // model_ early if it also sets it to null, as deleting null does nothing.
  void TearDown() override {
    screenItem_.reset();
    delete model_;
    model_ = nullptr;
    window_.reset();
    OrderFlowFixture::TearDown();
  }

  // The container and the screen's model in a window; the menu's lists stay loading until fed.
  void open(int width = 1280, int height = 720) {
    std::vector<ProviderOverride> overrides = orderFlowOverrides();
    overrides.insert(overrides.end(), {
        processStateProvider.overrideWithValue(process_),
        menuFirestoreRepositoryProvider.overrideWith([this](Ref& ref) {
          // Runs again if the watched business id changes, which leaves menu_ on the newest
          // repository. Ownership is shared with the container, so tests feed the same object the
          // providers read.
          menu_ = std::make_shared<FedMenuRepository>(ref.watch(currentBusinessIdProvider));
          return std::shared_ptr<MenuFirestoreRepository>(menu_);
        }),
        connectionStatusProvider.overrideWithValue(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online)),
        menuMemberReaderProvider.overrideWithValue([] { return knownMember(true, "active"); }),
        staffFavouriteIdsProvider.overrideWith([this](Ref) { return favourites_.stream(); }),
        popularItemIdsProvider.overrideWith([](Ref& ref) { return ref.watch(testRankingProvider); }),
        reservedTablesProvider.overrideWith([this](Ref) { return reserved_.stream(); }),
    });
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    watch(orderControllerProvider);
    watch(tableSessionProvider);
    watch(tableProvider);
    engine_.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine_);
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Orders\n"
                                     "ApplicationWindow { width: %1; height: %2; visible: true\n"
                                     "  AppToastLayer { objectName: 'toasts' }\n"
                                     "  Item { objectName: 'screen'; anchors.fill: parent } }\n")
                          .arg(width)
                          .arg(height)
                          .toUtf8(),
                      QUrl(QStringLiteral("file:///ordering_screen_test.qml")));
    // A load error, or a root that is not a window, leaves window_ empty; the assert then ends
    // open() before screen_, toasts_ and model_ are set.
    window_.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window_) << component.errorString().toStdString();
    screen_ = window_->findChild<QQuickItem*>(QStringLiteral("screen"));
    toasts_ = window_->findChild<ToastOverlay*>(QStringLiteral("toasts"));
    model_ = new OrderingScreenModel();
    model_->setView(screen_);
    model_->useContainer(container_.get());
    settle();
  }

  // The app's OrderingScreen in the window, in the window's provider scope.
  QQuickItem* makeScreen() {
    // Installed before the screen is created, so the scope is there when the screen first looks
    // for its container. The lambda reads container_ at each call instead of fixing the pointer
    // now.
    provider_scope::install(*window_, [this] { return container_.get(); });
    QQmlComponent component(&engine_);
    component.setData("import QtQuick\nimport Quorvel.Kit\nimport Quorvel.Orders\nOrderingScreen { anchors.fill: parent }\n",
                      QUrl(QStringLiteral("file:///ordering_render.qml")));
    screenItem_.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!screenItem_) {
      ADD_FAILURE() << component.errorString().toStdString();
      return nullptr;
    }
    // A parent item places and draws the screen but does not own it; screenItem_ still does. Its
    // anchors have nothing to fill until this line.
    screenItem_->setParentItem(screen_);
    return screenItem_.get();
  }

  // Feeds the live menu: the dishes (all of them, on sale or not) and the categories.
  void feedMenu(std::vector<MenuItemModel> dishes, std::vector<MenuCategoryModel> categories) {
    feedDishes(std::move(dishes));
    menu_->categories.last().add(MenuCategoriesSnapshot{SharedList<MenuCategoryModel>(std::move(categories)), false});
    settle();
  }
  // Fed alone, the dishes leave the menu loading until the categories arrive or fail. Each call
  // replaces the whole list, so an empty one means an empty menu.
  void feedDishes(std::vector<MenuItemModel> dishes) {
    menu_->items.last().add(MenuItemsSnapshot{SharedList<MenuItemModel>(std::move(dishes)), false});
    settle();
  }
  void failCategories() {
    menu_->categories.last().addError(CaughtError{std::make_exception_ptr(std::runtime_error("unreadable")), {}});
    settle();
  }
  void setFavourites(std::set<std::string> ids) {
    favourites_.add(std::move(ids));
    settle();
  }
  // Order is rank: {"soup", "cola"} puts soup first under the Popular chip.
  void setRanking(std::vector<std::string> ids) {
    container_->read(testRankingProvider.notifier())->set(std::move(ids));
    settle();
  }
  // Takes "takeout" as well as a table id.
  void choose(const std::string& tableId) {
    model_->selectTable(QString::fromStdString(tableId));
    settle();
  }

  std::vector<std::string> shownIds() const {
    std::vector<std::string> ids;
    for (const DishTile& tile : model_->dishes()->tiles()) ids.push_back(tile.id);
    return ids;
  }
  // A star marks the selected chip: with Drinks chosen, its key reads "drinks*" and the first is
  // plain "All".
  std::vector<std::string> chipKeys() const {
    std::vector<std::string> keys;
    for (const MenuChip& chip : model_->chipList()) keys.push_back(chip.key + (chip.selected ? "*" : ""));
    return keys;
  }
  QString toastText() const { return toasts_ && toasts_->hasToast() ? toasts_->text() : QString(); }
  QObject* dialog() const { return openDialogOf(screen_); }

  // The menu cache lives here, fresh for each test and kept across its containers.
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  std::shared_ptr<FedMenuRepository> menu_;
  StreamController<std::set<std::string>> favourites_;
  StreamController<std::set<std::string>> reserved_;
  // Declared before window_ and screenItem_ because members are destroyed in reverse order, and
  // the engine must outlive the QML objects it created.
  QQmlEngine engine_;
  std::unique_ptr<QQuickWindow> window_;
  // Borrowed from window_, like toasts_, and valid only while it lives.
  QQuickItem* screen_ = nullptr;
  ToastOverlay* toasts_ = nullptr;
  OrderingScreenModel* model_ = nullptr;
  std::unique_ptr<QQuickItem> screenItem_;
};

}  // namespace quorvel::testing
