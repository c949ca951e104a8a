#pragma once

// The memory-only store of each restaurant's menu lists, which the menu's local repository fills
// from the cloud and reads back. It is a part of the ProcessState, so it outlives the provider
// container (a restart keeps it), and is emptied only by clear(), which sign-out calls before and
// after leaving the authentication service. Nothing of it is written to disk.
//
// Written over the menu's record types, which the menu catalogue defines:
//   using LocalStore = LocalStoreOf<MenuItemModel, MenuCategoryModel, MenuChoice>;
//   LocalStore::in(processState).scope(businessId)->menuItems = items;

#include "core/providers/process_state.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

// How every store made in a process state is emptied, so sign-out clears them without naming the
// menu's types. A part of the same process state as the stores.
class LocalStoreClearers {
 public:
  void add(std::function<void()> clear) { clearers_.push_back(std::move(clear)); }
  void clearAll() const {
    for (const auto& clear : clearers_) clear();
  }

 private:
  std::vector<std::function<void()>> clearers_;
};

// Empties every store of `state` made so far (one not made yet holds nothing).
inline void clearLocalStores(ProcessState& state) { state.part<LocalStoreClearers>().clearAll(); }

// One restaurant's menu lists with whether each has been filled from the cloud. `List` is the
// list type the menu hands its lists around in (one that copies cheaply saves copying the menu).
template <class MenuItem, class Category, class Choice, template <class...> class List = std::vector>
struct BusinessLocalStoreOf {
  List<MenuItem> menuItems;
  List<Category> categories;
  List<Choice> choices;
  bool menuItemsLoaded = false;
  bool categoriesLoaded = false;
  bool choicesLoaded = false;

  void empty() {
    menuItems.clear();
    categories.clear();
    choices.clear();
    menuItemsLoaded = categoriesLoaded = choicesLoaded = false;
  }
};

template <class MenuItem, class Category, class Choice, template <class...> class List = std::vector>
class LocalStoreOf {
 public:
  using BusinessLocalStore = BusinessLocalStoreOf<MenuItem, Category, Choice, List>;

  // The store of `state`, made on first use and then emptied by clearLocalStores(state).
  static LocalStoreOf& in(ProcessState& state) {
    LocalStoreOf& store = state.part<LocalStoreOf>();
    if (!store.registered_) {
      store.registered_ = true;
      // Both are parts of `state`, so the store outlives the clearer that names it.
      state.part<LocalStoreClearers>().add([&store] { store.clear(); });
    }
    return store;
  }

  // The restaurant's store, created empty on first use.
  std::shared_ptr<BusinessLocalStore> scope(const std::string& businessId) {
    auto& store = businesses_[businessId];
    if (!store) store = std::make_shared<BusinessLocalStore>();
    return store;
  }

  // Empties every restaurant's store (so one held elsewhere is empty too), then forgets them all.
  void clear() {
    for (auto& [id, store] : businesses_) store->empty();
    businesses_.clear();
  }

 private:
  std::map<std::string, std::shared_ptr<BusinessLocalStore>> businesses_;
  bool registered_ = false;
};

}  // namespace quorvel
