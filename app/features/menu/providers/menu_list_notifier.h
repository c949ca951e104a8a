#pragma once

// The read side shared by the three menu notifiers: each holds one list of the current
// restaurant's menu, seeded from the memory cache when it is made and kept live by one live read
// of the cloud repository. A refused listen leaves a known list in place (screens go on showing
// this device's last copy) and ends the read until resubscribe().

#include "core/data/firestore/refused_listeners.h"
#include "core/providers/async_value.h"
#include "core/providers/known.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/stream.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_local_repository.h"
#include "features/menu/providers/live_connection_fact.h"
#include "features/menu/providers/menu_member_reader.h"
#include "features/menu/providers/menu_saves.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

// Whether training mode is on, as a known fact at call time ("Still loading. Try again." while
// it loads; its error when it failed).
using TrainingModeReader = std::function<bool()>;

// What differs between the three lists.
template <class T>
struct MenuListKind;

template <class T>
class MenuListNotifier : public Notifier<AsyncValue<SharedList<T>>> {
 public:
  using List = SharedList<T>;
  using State = AsyncValue<List>;
  using Snapshot = MenuListSnapshot<T>;

  State build(Ref& ref) override;

  // Listens again after a refusal; the state stays as it is until the new listen delivers.
  // Nothing happens while no restaurant is selected.
  void resubscribe();

  // The list as a known fact: "Still loading. Try again." while loading, the listener's error
  // when the list failed.
  List known() const { return requireKnown(currentState()); }

  const std::string& businessId() const { return businessId_; }
  const std::shared_ptr<MenuLocalRepository>& local() const { return local_; }
  const std::shared_ptr<MenuFirestoreRepository>& repository() const { return repository_; }
  const ConnectionReader& connection() const { return connection_; }
  const MenuMemberReader& member() const { return member_; }
  const TrainingModeReader& trainingMode() const { return trainingMode_; }

  // The write guard, in this order: a known connection that is online, the menuWrite switch,
  // training mode off ("Leave training mode to edit the menu.").
  void ensureEditable() const;

 protected:
  const State& currentState() const { return building_ ? pending_ : this->state(); }

  // Hands the save to the restaurant's registry (see MenuSaves::once).
  template <class R>
  QCoro::Task<R> once(std::string key, MenuSaveChange change, std::function<QCoro::Task<R>()> run) const {
    return saves_->template once<R>(std::move(key), std::move(change), std::move(run));
  }

 private:
  using Kind = MenuListKind<T>;

  void subscribe();
  void apply(const Snapshot& snapshot, std::uint64_t generation);
  void listenerFailed(const CaughtError& error, std::uint64_t generation);
  void put(State next);

  std::string businessId_;
  std::shared_ptr<MenuLocalRepository> local_;
  std::shared_ptr<MenuFirestoreRepository> repository_;
  ConnectionReader connection_;
  MenuMemberReader member_;
  ListenerHealth health_;
  TrainingModeReader trainingMode_;
  std::shared_ptr<MenuSaves> saves_;
  StreamSubscription<Snapshot> subscription_;
  // Bumped by every subscribe and by the end of a build, so a cancelled listen (or one of a
  // replaced build) changes nothing even when its handler was already on its way.
  std::uint64_t generation_ = 0;
  // The state while build() runs: a listen that answers at once lands here.
  bool building_ = false;
  State pending_ = State::loading();
};

template <>
struct MenuListKind<MenuItemModel> {
  static constexpr RefusedListener listener = RefusedListener::menuItems;
  static Stream<MenuItemsSnapshot> watch(const MenuFirestoreRepository& repository) {
    return repository.watchMenuItems();
  }
  static bool loaded(const MenuLocalRepository& cache) { return cache.hasMenuItemsSync(); }
  static SharedList<MenuItemModel> seeded(const MenuLocalRepository& cache) { return cache.getMenuItemsSync(); }
  static void store(MenuLocalRepository& cache, SharedList<MenuItemModel> list) {
    cache.replaceMenuItemsSync(std::move(list));
  }
};

template <>
struct MenuListKind<MenuCategoryModel> {
  static constexpr RefusedListener listener = RefusedListener::menuCategories;
  static Stream<MenuCategoriesSnapshot> watch(const MenuFirestoreRepository& repository) {
    return repository.watchCategories();
  }
  static bool loaded(const MenuLocalRepository& cache) { return cache.hasCategoriesSync(); }
  static SharedList<MenuCategoryModel> seeded(const MenuLocalRepository& cache);  // in the owner's order
  static void store(MenuLocalRepository& cache, SharedList<MenuCategoryModel> list) {
    cache.saveCategoriesSync(std::move(list));
  }
};

template <>
struct MenuListKind<MenuChoice> {
  static constexpr RefusedListener listener = RefusedListener::menuChoices;
  static Stream<MenuChoicesSnapshot> watch(const MenuFirestoreRepository& repository) {
    return repository.watchChoices();
  }
  static bool loaded(const MenuLocalRepository& cache) { return cache.hasChoicesSync(); }
  static SharedList<MenuChoice> seeded(const MenuLocalRepository& cache) { return cache.getChoicesSync(); }
  static void store(MenuLocalRepository& cache, SharedList<MenuChoice> list) { cache.saveChoicesSync(std::move(list)); }
};

extern template class MenuListNotifier<MenuItemModel>;
extern template class MenuListNotifier<MenuCategoryModel>;
extern template class MenuListNotifier<MenuChoice>;

}  // namespace quorvel
