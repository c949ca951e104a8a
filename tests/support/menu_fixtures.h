#pragma once

// The menu's cloud repository with live reads the test feeds: each listen makes a source the
// test drives (last()), so a screen's lists stay loading until fed, and can fail or change.

#include "core/data/firestore/stream_test_helpers.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_snapshots.h"

#include <string>

namespace quorvel::testing {

class FedMenuRepository final : public MenuFirestoreRepository {
 public:
  explicit FedMenuRepository(std::string businessId)
      : MenuFirestoreRepository(std::move(businessId), nullptr, nullptr, {}) {}
  mutable Sources<MenuItemsSnapshot> items;
  mutable Sources<MenuCategoriesSnapshot> categories;
  mutable Sources<MenuChoicesSnapshot> choices;
  Stream<MenuItemsSnapshot> watchMenuItems() const override { return items.factory()(); }
  Stream<MenuCategoriesSnapshot> watchCategories() const override { return categories.factory()(); }
  Stream<MenuChoicesSnapshot> watchChoices() const override { return choices.factory()(); }
};

}  // namespace quorvel::testing
