#include "features/menu/providers/menu_notifiers.h"

#include "core/data/business/business_scope.h"
#include "features/menu/models/category_order.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/providers/menu_providers.h"
#include "core/data/firestore/offline_submit_exception.h"
#include "features/auth/services/permission_checks.h"

namespace quorvel {

SharedList<MenuCategoryModel> MenuListKind<MenuCategoryModel>::seeded(const MenuLocalRepository& cache) {
  return inOwnerOrder(cache.getCategoriesSync());
}

template <class T>
typename MenuListNotifier<T>::State MenuListNotifier<T>::build(Ref& ref) {
  // Rebuilt for a new restaurant: the old listen ends before anything of the new one starts.
  subscription_.cancel();
  ++generation_;
  businessId_ = ref.watch(currentBusinessIdProvider);
  local_ = ref.read(menuLocalRepositoryProvider);
  repository_ = ref.read(menuFirestoreRepositoryProvider);
  connection_ = liveConnectionFact(ref);
  member_ = ref.read(menuMemberReaderProvider);
  health_ = listenerHealth(ref.container(), Kind::listener);
  trainingMode_ = trainingModeReader(ref);
  saves_ = ref.watch(menuSavesProvider);
  ref.onDispose([this] {
    ++generation_;
    subscription_.cancel();
  });

  pending_ = Kind::loaded(*local_) ? State::data(Kind::seeded(*local_)) : State::loading();
  if (businessId_.empty()) {
    // No restaurant: the menu is known and empty, and nothing is listened to.
    pending_ = State::data({});
    return pending_;
  }
  building_ = true;
  subscribe();
  building_ = false;
  return std::exchange(pending_, State::loading());
}

template <class T>
void MenuListNotifier<T>::resubscribe() {
  if (businessId_.empty() || !this->mounted()) return;
  subscription_.cancel();
  subscribe();
}

template <class T>
void MenuListNotifier<T>::subscribe() {
  const std::uint64_t generation = ++generation_;
  auto subscription = Kind::watch(*repository_).listen(
      [this, generation](const Snapshot& snapshot) { apply(snapshot, generation); },
      [this, generation](const CaughtError& error) { listenerFailed(error, generation); });
  // A listen that answered at once may already have been replaced by a newer one.
  if (generation == generation_) subscription_ = std::move(subscription);
}

template <class T>
void MenuListNotifier<T>::apply(const Snapshot& snapshot, std::uint64_t generation) {
  if (generation != generation_) return;
  if (!snapshot.fromCache) {
    health_.answered();
    if (generation != generation_) return;  // the banner's listeners resubscribed or disposed us
  }
  // A cold offline cache says nothing about the menu.
  if (snapshot.list.empty() && snapshot.fromCache) return;
  // The cache first: a listener of the new state may sign out, and what it clears must stay clear.
  // An equal list is stored and put as well: the state compares it once and tells nobody, where
  // comparing here too would walk a changed menu twice.
  Kind::store(*local_, snapshot.list);
  put(State::data(snapshot.list));
}

template <class T>
void MenuListNotifier<T>::listenerFailed(const CaughtError& error, std::uint64_t generation) {
  if (generation != generation_) return;
  health_.refused(error);
  if (generation != generation_) return;
  // A known list stays: screens go on showing this device's last copy.
  if (factState(currentState()) != FactState::known) put(State::error(error));
}

template <class T>
void MenuListNotifier<T>::put(State next) {
  if (building_)
    pending_ = std::move(next);
  else
    this->setState(std::move(next));
}

template <class T>
void MenuListNotifier<T>::ensureEditable() const {
  if (requireKnown(connection_()) == ConnectionStatus::offline) throw OfflineSubmitException();
  requireSwitch(member_(), "menuWrite");
  if (trainingMode_()) throw FriendlyMessageException("Leave training mode to edit the menu.");
}

template class MenuListNotifier<MenuItemModel>;
template class MenuListNotifier<MenuCategoryModel>;
template class MenuListNotifier<MenuChoice>;

std::optional<MenuCategoryModel> MenuCategoryNotifier::named(std::string_view name) const {
  return categoryNamed(known(), name);
}

}  // namespace quorvel
