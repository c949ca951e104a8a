/*
 * Checks that a store hands out one shared scope per restaurant id, and that clearing reaches
 * scopes callers still hold. The same clearing is then driven through a process state, which must
 * leave another state's store alone.
 */
#include "core/data/menu_cache/local_store.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

struct Dish {
  std::string name;
};
struct Category {
  std::string name;
};
struct Choice {
  std::string name;
};
using TestStore = LocalStoreOf<Dish, Category, Choice>;

TEST(LocalStore, ARestaurantsStoreStartsEmptyAndIsSharedByItsId) {
  TestStore store;
  auto first = store.scope("biz_1");
  EXPECT_TRUE(first->menuItems.empty() && first->categories.empty() && first->choices.empty());
  EXPECT_FALSE(first->menuItemsLoaded || first->categoriesLoaded || first->choicesLoaded);
  first->menuItems.push_back({"Soup"});
  first->menuItemsLoaded = true;
  // Compares the handles themselves, so equal contents in a second scope would not pass.
  EXPECT_EQ(store.scope("biz_1"), first);
  EXPECT_TRUE(store.scope("biz_2")->menuItems.empty());
}

TEST(LocalStore, ClearEmptiesStoresHeldElsewhereAndForgetsEveryRestaurant) {
  TestStore store;
  auto held = store.scope("biz_1");
  held->menuItems.push_back({"Soup"});
  held->categories.push_back({"Starters"});
  held->choices.push_back({"Size"});
  held->menuItemsLoaded = held->categoriesLoaded = held->choicesLoaded = true;

  // Holders keep their handle across a clear, so the lists and loaded flags must be reset in
  // place; dropping the scope alone would leave them showing old dishes.
  store.clear();
  EXPECT_TRUE(held->menuItems.empty() && held->categories.empty() && held->choices.empty());
  EXPECT_FALSE(held->menuItemsLoaded || held->categoriesLoaded || held->choicesLoaded);
  auto fresh = store.scope("biz_1");
  // The old scope is still held here, so a new one cannot share its address.
  EXPECT_NE(fresh, held);
  EXPECT_TRUE(fresh->menuItems.empty());
}

// A store is a part of a process state: one per state, emptied with that state's stores only.
TEST(LocalStore, OneStorePerProcessStateClearedWithThatStatesStores) {
  ProcessState process;
  ProcessState other;
  EXPECT_EQ(&TestStore::in(process), &TestStore::in(process));
  EXPECT_NE(&TestStore::in(other), &TestStore::in(process));
  auto held = TestStore::in(process).scope("biz_1");
  auto elsewhere = TestStore::in(other).scope("biz_1");
  held->menuItemsLoaded = elsewhere->menuItemsLoaded = true;

  // Takes only the process state, not the store's type, yet must reach the TestStore kept in it.
  clearLocalStores(process);
  EXPECT_FALSE(held->menuItemsLoaded);
  EXPECT_TRUE(elsewhere->menuItemsLoaded);
}

}  // namespace
}  // namespace quorvel
