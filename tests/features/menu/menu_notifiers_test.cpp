/*
 * Drives the menu notifiers through a repository whose live reads the test feeds by hand. Each
 * case works in a provider container with the restaurant id, connection, member and repository
 * overridden, pushes snapshots or errors into the newest source, and checks the notifier's value,
 * the cached scope and the set of refused listeners. Containers built one after another in a case
 * share one process state, so a later one can start from what an earlier one cached. A provider
 * must be watched or read before its source is fed, because the source exists only once something
 * listens.
 */
#include "core/data/business/business_scope.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/firestore/refused_listeners.h"
#include "core/data/firestore/stream_test_helpers.h"
#include "core/errors/error_types.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"
#include "features/menu/providers/menu_providers.h"
#include "menu_test_support.h"
#include "support/member_fixtures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::cloudError;

// Live reads the test drives: every listen makes a new source.
class FakeMenuRepository final : public MenuFirestoreRepository {
 public:
  // Null collaborators are enough for the base, since the three live reads are overridden below
  // and no case here writes.
  explicit FakeMenuRepository(std::string businessId) : MenuFirestoreRepository(std::move(businessId), nullptr, nullptr, {}) {}
  // Mutable because the watch methods are const, yet each call adds a source.
  mutable testing::Sources<MenuItemsSnapshot> items;
  mutable testing::Sources<MenuCategoriesSnapshot> categories;
  mutable testing::Sources<MenuChoicesSnapshot> choices;
  Stream<MenuItemsSnapshot> watchMenuItems() const override { return items.factory()(); }
  Stream<MenuCategoriesSnapshot> watchCategories() const override { return categories.factory()(); }
  Stream<MenuChoicesSnapshot> watchChoices() const override { return choices.factory()(); }
};

// Holds the current restaurant id. Calling set() changes it within a living container, so that
// providers watching it are rebuilt without a restart.
class TestRestaurant : public Notifier<std::string> {
 public:
  std::string build(Ref&) override { return "biz_1"; }
  void set(std::string id) { setState(std::move(id)); }
};
const NotifierProvider<TestRestaurant> testRestaurantProvider{"testRestaurantProvider"};

MenuItemModel dish(std::string id, std::string name) {
  return MenuItemModel{std::move(id), std::move(name), "c1", 4.5, true, "", {}, {}};
}

MenuItemsSnapshot items(std::vector<MenuItemModel> list, bool fromCache) { return {std::move(list), fromCache}; }

class MenuNotifiersTest : public ::testing::Test {
 protected:
  MenuNotifiersTest() { makeContainer(); }
  ~MenuNotifiersTest() override {
    // Subscriptions go first, so that none outlives the container it listens to.
    subscriptions_.clear();
    container_.reset();
  }

  // Starts a new container over the same process state. The old repositories are dropped and the
  // count is zeroed, so repository() and notified_ speak of the new container alone.
  void makeContainer() {
    subscriptions_.clear();
    container_.reset();
    repositories_.clear();
    notified_ = 0;
    std::vector<ProviderOverride> overrides{
        processStateProvider.overrideWithValue(process_),
        currentBusinessIdProvider.overrideWith([](Ref& ref) { return ref.watch(testRestaurantProvider); }),
        menuFirestoreRepositoryProvider.overrideWith([this](Ref& ref) {
          // Watching the id here means a changed restaurant builds another repository, so
          // repositories_ can grow within one container.
          auto repository = std::make_shared<FakeMenuRepository>(ref.watch(currentBusinessIdProvider));
          repositories_.push_back(repository);
          return std::shared_ptr<MenuFirestoreRepository>(repository);
        }),
        connectionStatusProvider.overrideWithValue(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online)),
        menuMemberReaderProvider.overrideWithValue([] { return quorvel::testing::knownMember(true, "active"); }),
    };
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
  }

  // Watches the dish list, counting notifications.
  AsyncValue<SharedList<MenuItemModel>> watchItems() {
    // The value already there when listening starts is not counted: a rebuilt container that
    // receives a list equal to its seeded one ends with notified_ at 0.
    subscriptions_.push_back(container_->listen(menuProvider, [this](const auto&) { ++notified_; }));
    return container_->read(menuProvider);
  }
  // Gives the repository built last, so a provider must have built one already. After a change of
  // restaurant it is no longer the one a test drove before.
  FakeMenuRepository& repository() { return *repositories_.back(); }
  LocalStore& store() { return LocalStore::in(*process_); }
  std::set<RefusedListener> refused() { return container_->read(refusedListenersProvider); }

  testing::ScopedRecordingSink reports_;
  // Outlives each container, as the host's does a restart.
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  // Shared ownership lets a test still push through a repository that the container has replaced.
  std::vector<std::shared_ptr<FakeMenuRepository>> repositories_;
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> subscriptions_;
  int notified_ = 0;
};

TEST_F(MenuNotifiersTest, NoRestaurantIsAKnownEmptyMenuWithNothingListened) {
  // Set before the first read, so the notifiers build with the empty id. The menu then has a value
  // at once instead of loading, and even an explicit resubscribe opens no source.
  container_->read(testRestaurantProvider.notifier())->set("");
  EXPECT_TRUE(container_->read(menuProvider).value().empty());
  EXPECT_TRUE(container_->read(menuCategoriesProvider).value().empty());
  EXPECT_TRUE(container_->read(menuChoicesProvider).value().empty());
  container_->read(menuProvider.notifier())->resubscribe();
  EXPECT_TRUE(repository().items.made.empty());
  EXPECT_TRUE(repository().categories.made.empty());
}

TEST_F(MenuNotifiersTest, SnapshotsFromCacheAndServer) {
  EXPECT_EQ(knownFact(watchItems()).state(), FactState::loading);
  auto notifier = container_->read(menuProvider.notifier());
  EXPECT_EQ(menu_testing::thrownText([&] { notifier->known(); }), "Still loading. Try again.");
  // There is one source although the list was both listened to and read, since both go through the
  // same notifier.
  ASSERT_EQ(repository().items.made.size(), 1u);

  // A cold offline cache says nothing.
  repository().items.last().add(items({}, true));
  EXPECT_EQ(knownFact(container_->read(menuProvider)).state(), FactState::loading);
  // A cached list is shown and cached.
  repository().items.last().add(items({dish("d1", "Soup")}, true));
  EXPECT_EQ(container_->read(menuProvider).value().size(), 1u);
  EXPECT_EQ(store().scope("biz_1")->menuItems.size(), 1u);
  // A baseline, so that the checks below do not depend on how many notices the first list caused.
  const int after = notified_;
  // The server confirming the same list notifies nobody.
  repository().items.last().add(items({dish("d1", "Soup")}, false));
  EXPECT_EQ(notified_, after);
  // Another order is a change; an empty server answer empties the menu and the cache.
  repository().items.last().add(items({dish("d2", "Bread"), dish("d1", "Soup")}, false));
  EXPECT_EQ(notified_, after + 1);
  repository().items.last().add(items({}, false));
  EXPECT_TRUE(container_->read(menuProvider).value().empty());
  EXPECT_TRUE(store().scope("biz_1")->menuItems.empty());
  // The empty list alone could not tell a menu the server answered as empty from one not yet
  // answered, so the flag is checked as well.
  EXPECT_TRUE(store().scope("biz_1")->menuItemsLoaded);
}

TEST_F(MenuNotifiersTest, ARebuiltContainerStartsFromTheCache) {
  watchItems();
  repository().items.last().add(items({dish("d1", "Soup")}, false));
  // This read opens the categories' source, which the next statement feeds.
  container_->read(menuCategoriesProvider);
  repository().categories.last().add(
      {{MenuCategoryModel{"k1", "b", 0, 2, {}}, MenuCategoryModel{"k2", "A", 0, 1, {}}}, false});

  makeContainer();
  // An unanswered listener is marked refused first, to see the server's answer clear it.
  container_->read(refusedListenersProvider.notifier())->refused(RefusedListener::menuItems, cloudError("permission-denied"));
  const auto seeded = watchItems();
  ASSERT_TRUE(seeded.hasValue());
  EXPECT_EQ(seeded.value()[0].id, "d1");
  // Positions 2 and 1 put k2 ahead of k1, although they were delivered the other way round.
  const auto categories = container_->read(menuCategoriesProvider).value();
  EXPECT_EQ(categories[0].name, "A");  // seeded in the owner's order

  repository().items.last().add(items({dish("d1", "Soup")}, false));
  // The server's list equals the seeded one, so nobody is notified. It still counts as an answer,
  // and the refusal is cleared.
  EXPECT_EQ(notified_, 0);
  EXPECT_TRUE(refused().empty());
}

TEST_F(MenuNotifiersTest, RefusalsWithAndWithoutAList) {
  watchItems();
  // An error with this code followed by the end of the stream is how the repository passes on a
  // refused read.
  repository().items.last().addError(cloudError("permission-denied"));
  repository().items.last().close();
  auto state = container_->read(menuProvider);
  ASSERT_EQ(knownFact(state).state(), FactState::failed);
  EXPECT_EQ(refused(), std::set<RefusedListener>{RefusedListener::menuItems});
  EXPECT_EQ(reports_.contexts().back(), QStringLiteral("menu items: stream refused"));
  auto notifier = container_->read(menuProvider.notifier());
  EXPECT_THROW(notifier->known(), CloudException);

  // The refused stream has ended, so this adds a second source instead of reviving the first.
  notifier->resubscribe();
  ASSERT_EQ(repository().items.made.size(), 2u);
  EXPECT_EQ(knownFact(container_->read(menuProvider)).state(), FactState::failed);  // unchanged until it delivers
  repository().items.last().add(items({dish("d1", "Soup")}, false));
  EXPECT_EQ(container_->read(menuProvider).value().size(), 1u);
  EXPECT_TRUE(refused().empty());

  // With a known list a refusal keeps it; the banner shows until the server answers again.
  repository().items.last().addError(cloudError("permission-denied"));
  EXPECT_EQ(container_->read(menuProvider).value().size(), 1u);
  EXPECT_EQ(refused(), std::set<RefusedListener>{RefusedListener::menuItems});
  notifier->resubscribe();
  // made[1] is the listen just replaced and last() is the third. If this empty list got through,
  // the menu would fall from one dish to none.
  repository().items.made[1].add(items({}, false));  // the cancelled listen delivers nothing
  EXPECT_EQ(container_->read(menuProvider).value().size(), 1u);
  repository().items.last().add(items({dish("d1", "Soup")}, false));
  EXPECT_TRUE(refused().empty());
}

TEST_F(MenuNotifiersTest, ANewRestaurantRebuildsAndSignOutEmptiesTheCache) {
  watchItems();
  repository().items.last().add(items({dish("d1", "Soup")}, false));
  // Makes first - 1 the place of the repository that served biz_1, however many were built by
  // then.
  auto first = repositories_.size();
  container_->read(testRestaurantProvider.notifier())->set("biz_2");
  auto state = container_->read(menuProvider);
  EXPECT_EQ(knownFact(state).state(), FactState::loading);
  EXPECT_GT(repositories_.size(), first);
  repositories_[first - 1]->items.made[0].add(items({dish("old", "Old")}, false));  // the old listen is gone
  EXPECT_EQ(knownFact(container_->read(menuProvider)).state(), FactState::loading);

  store().clear();  // what sign-out does
  makeContainer();
  // With the cache cleared there is nothing to seed from, so the new container is loading again,
  // unlike one rebuilt over a filled cache.
  EXPECT_EQ(knownFact(watchItems()).state(), FactState::loading);
}

TEST_F(MenuNotifiersTest, CategoryLookupsAndListenersThatReenter) {
  auto notifier = container_->read(menuCategoriesProvider.notifier());
  EXPECT_EQ(menu_testing::thrownText([&] { notifier->named("Mains"); }), "Still loading. Try again.");
  // A listener that resubscribes on every change must be safe while the notifier applies.
  subscriptions_.push_back(container_->listen(menuCategoriesProvider, [&](const auto&) { notifier->resubscribe(); }));
  repository().categories.last().add({{MenuCategoryModel{"k1", "Mains", 0, 0, {}}}, false});
  // One source comes from the first read and one from the listener's resubscribe. The second has
  // delivered nothing, so the listener is not called again and the count stops at two.
  EXPECT_EQ(repository().categories.made.size(), 2u);
  // The lookup ignores case and the spaces around the name.
  EXPECT_EQ(notifier->named(" mains ")->id, "k1");
  EXPECT_EQ(notifier->named("Sides"), std::nullopt);
  EXPECT_EQ(notifier->current().size(), 1u);
  // One that drops every subscription (its own too) mid-notification.
  subscriptions_.push_back(container_->listen(menuProvider, [this](const auto&) {
    subscriptions_.clear();
  }));
  // The list must still reach the cache, although the listener destroys its own subscription while
  // it is being called.
  repository().items.last().add(items({dish("d1", "Soup")}, false));
  EXPECT_EQ(store().scope("biz_1")->menuItems.size(), 1u);
}

TEST_F(MenuNotifiersTest, TheReadersGiveTheirFactsAtCallTime) {
  auto notifier = container_->read(menuProvider.notifier());
  // connection() and member() hand back callables, hence the second pair of parentheses. The facts
  // expected are those the fixture overrides.
  EXPECT_EQ(notifier->connection()().value(), ConnectionStatus::online);
  EXPECT_TRUE(notifier->member()().value()->isOwner);
  EXPECT_EQ(notifier->businessId(), "biz_1");
}

}  // namespace
}  // namespace quorvel
