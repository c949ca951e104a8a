/*
 * Lets a test stand in for the menu's cloud data on both sides. The base class answers the three
 * watch methods from sources the test holds, and the final class turns each write into an entry in
 * a vector the test can inspect. Every write first passes through failIfAsked, so a write made to
 * fail leaves no entry. The overrides are const, which is why the sources and records are mutable.
 */
#pragma once

// The menu's cloud repository with live reads the test feeds: each listen makes a source the
// test drives (last()), so a screen's lists stay loading until fed, and can fail or change. The
// category and choice writes are recorded, or fail with `failWrites` while it is set.

#include "core/data/firestore/stream_test_helpers.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_snapshots.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

struct RecordedCategorySave {
  std::string id;
  std::vector<std::string> link;
  std::optional<std::uint32_t> color;
  std::optional<std::string> name;
  std::vector<std::string> unlink;
};

// setChoiceUsage fills this by position, so the four lists must stay in its parameter order. They
// share one type, and a swap would still compile.
struct RecordedUsage {
  std::string choiceId;
  std::vector<std::string> categoriesOn, dishesOn, categoriesOff, dishesOff;
};

// A menu repository whose three live reads the test feeds; the fakes below add what they record.
class FedMenuReads : public MenuFirestoreRepository {
 public:
  // The base gets null for its second and third arguments, so a test should go through the methods
  // overridden here.
  explicit FedMenuReads(std::string businessId) : MenuFirestoreRepository(std::move(businessId), nullptr, nullptr, {}) {}
  mutable Sources<MenuItemsSnapshot> items;
  mutable Sources<MenuCategoriesSnapshot> categories;
  mutable Sources<MenuChoicesSnapshot> choices;
  // The first call fetches the factory, the second runs it to open a stream for this listener.
  Stream<MenuItemsSnapshot> watchMenuItems() const override { return items.factory()(); }
  Stream<MenuCategoriesSnapshot> watchCategories() const override { return categories.factory()(); }
  Stream<MenuChoicesSnapshot> watchChoices() const override { return choices.factory()(); }
};

class FedMenuRepository final : public FedMenuReads {
 public:
  using FedMenuReads::FedMenuReads;

  // Null lets writes through. Once set, the same exception meets each write until the test clears
  // it.
  std::exception_ptr failWrites;
  mutable std::vector<RecordedCategorySave> categorySaves;
  mutable std::vector<std::vector<std::string>> orders;
  mutable std::vector<std::pair<std::string, std::optional<std::string>>> categoryDeletes;
  mutable std::vector<std::pair<std::vector<std::string>, std::string>> moves;
  mutable std::vector<RecordedUsage> usages;
  // What setChoiceUsage returns, whatever lists it was given, so a test sets it beforehand.
  mutable ChoiceUsageCounts usageCounts;

  QCoro::Task<void> saveCategory(std::string id, std::vector<std::string> link, std::optional<std::uint32_t> color,
                                 std::optional<std::string> name, std::vector<std::string> unlink) const override {
    // Must stay ahead of the push. Thrown inside a coroutine, the exception is held by the task
    // and reaches the caller on awaiting it.
    failIfAsked();
    categorySaves.push_back({std::move(id), std::move(link), color, std::move(name), std::move(unlink)});
    co_return;
  }
  QCoro::Task<void> reorderCategories(std::vector<std::string> ids) const override {
    failIfAsked();
    orders.push_back(std::move(ids));
    co_return;
  }
  QCoro::Task<void> deleteCategory(std::string id, std::optional<std::string> target) const override {
    failIfAsked();
    categoryDeletes.emplace_back(std::move(id), std::move(target));
    co_return;
  }
  QCoro::Task<void> moveMenuItems(std::vector<std::string> ids, std::string target) const override {
    failIfAsked();
    moves.emplace_back(std::move(ids), std::move(target));
    co_return;
  }
  QCoro::Task<ChoiceUsageCounts> setChoiceUsage(std::string choiceId, std::vector<std::string> categoriesOn,
                                                std::vector<std::string> dishesOn,
                                                std::vector<std::string> categoriesOff,
                                                std::vector<std::string> dishesOff) const override {
    failIfAsked();
    usages.push_back({std::move(choiceId), std::move(categoriesOn), std::move(dishesOn), std::move(categoriesOff),
                      std::move(dishesOff)});
    co_return usageCounts;
  }

 private:
  void failIfAsked() const {
    if (failWrites) std::rethrow_exception(failWrites);
  }
};

}  // namespace quorvel::testing
