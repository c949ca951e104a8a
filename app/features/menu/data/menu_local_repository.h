#pragma once

// The menu's memory cache for one restaurant over the ProcessState's LocalStore: it outlives the
// provider container, so a rebuilt container starts from the last known lists, and sign-out
// empties it (clearLocalStores). Memory only.

#include "core/data/menu_cache/local_store.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "core/providers/shared_list.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvel {

using LocalStore = LocalStoreOf<MenuItemModel, MenuCategoryModel, MenuChoice, SharedList>;
using BusinessLocalStore = LocalStore::BusinessLocalStore;

class MenuLocalRepository {
 public:
  MenuLocalRepository(std::shared_ptr<ProcessState> process, std::string businessId)
      : process_(std::move(process)), store_(LocalStore::in(*process_)), businessId_(std::move(businessId)) {}

  const std::string& businessId() const { return businessId_; }

  // Replace the list and mark it loaded.
  void replaceMenuItemsSync(SharedList<MenuItemModel> items);
  void saveCategoriesSync(SharedList<MenuCategoryModel> categories);
  void saveChoicesSync(SharedList<MenuChoice> choices);

  // Copies (sharing the elements): later changes of the store don't reach them.
  SharedList<MenuItemModel> getMenuItemsSync() const;
  SharedList<MenuCategoryModel> getCategoriesSync() const;
  SharedList<MenuChoice> getChoicesSync() const;

  bool hasMenuItemsSync() const;
  bool hasCategoriesSync() const;
  bool hasChoicesSync() const;

 private:
  // Asked of the store each time, so a repository that outlives a sign-out never writes into a
  // store the cache has already forgotten.
  std::shared_ptr<BusinessLocalStore> businessStore() const { return store_.scope(businessId_); }

  std::shared_ptr<ProcessState> process_;  // keeps the store
  LocalStore& store_;
  std::string businessId_;
};

}  // namespace quorvel
