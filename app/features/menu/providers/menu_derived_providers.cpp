/*
 * Turns the menu lists into lookups, filtered lists and usage counts, and prepares the changes to
 * favourites and the restore of a deleted menu. The derived values watch their sources and are
 * rebuilt from the whole list on a change; the uncategorised dishes and the choice usage build on
 * the category lookup by id. The actions work the other way: they read the container when they
 * run, check who is asking and what is known, and only then write.
 */
#include "features/menu/providers/menu_derived_providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/owner_rule.h"
#include "core/data/firebase/auth_state_provider.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/platform/clock.h"
#include "core/providers/known.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/services/permission_checks.h"
#include "features/menu/data/menu_copy_store.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu/providers/menu_providers.h"

namespace quorvel {
namespace {

constexpr ProviderOptions kDisposed{.autoDispose = true};

template <class T>
std::vector<T> listOf(const SharedList<T>& list) {
  return std::vector<T>(list.begin(), list.end());
}

// A missing document, a missing field and a field that is not an array all read as no favourites,
// and elements that are not text are passed over, so odd data costs some ids but does not break
// the stream.
std::set<std::string> favouriteIdsOf(const cloud::DocumentSnapshot& snapshot) {
  std::set<std::string> ids;
  const auto& data = snapshot.data();
  if (!data) return ids;
  const cloud::Value* field = data->find("itemIds");
  const cloud::ValueArray* list = field ? field->arrayOrNull() : nullptr;
  if (!list) return ids;
  for (const auto& element : *list)
    if (const std::string* id = element.textOrNull()) ids.insert(*id);
  return ids;
}

// The union and removal are applied to the stored array, not to a list read earlier, so two
// devices changing different dishes do not overwrite each other. Adding an id already there or
// removing an absent one leaves the array as it was. The merge leaves the document's other fields
// alone.
QCoro::Task<void> mergeFavourite(SetUpWrite& write, cloud::DocumentReference document, std::string dishId, bool adds) {
  cloud::ValueArray ids{cloud::Value(dishId)};
  write.merge(document, cloud::ValueMap{{"itemIds", adds ? cloud::FieldValue::arrayUnion(std::move(ids))
                                                         : cloud::FieldValue::arrayRemove(std::move(ids))},
                                        {"updatedAt", cloud::FieldValue::serverTimestamp()}});
  co_return;
}

// The copy and the category id are taken by value so that they live in the coroutine while it
// waits. The container is a plain pointer and must outlive the task.
QCoro::Task<void> restoreWithGuard(ProviderContainer* container, MenuCopy copy,
                                   std::optional<std::string> fileUncategorisedUnder) {
  auto dishes = container->read(menuProvider.notifier());
  // The Part of the restore that writes has no guard of its own: the menu write guard first,
  // then only the owner, who alone is offered the restore.
  dishes->ensureEditable();
  requireOwner(dishes->member()(), "restore a deleted menu");
  auto store = container->read(menuCopyStoreProvider);
  // The lists are read after both guards and handed over as copies, so the restore works from one
  // picture of the menu even if the notifiers change while it waits.
  const auto knownDishes = dishes->known();
  const auto knownCategories = container->read(menuCategoriesProvider.notifier())->known();
  const auto knownChoices = container->read(menuChoicesProvider.notifier())->known();
  auto restoring = store->restore(std::move(copy), listOf(knownCategories), listOf(knownChoices), listOf(knownDishes),
                                  std::move(fileUncategorisedUnder));
  co_await restoring;
}

}  // namespace

// Walks the dishes once and tallies the choices each one asks. A choice no dish asks gets no
// entry, so a reader must take a missing id as zero. If two dishes ask a choice and one has its
// own prices for it, the entry is 2 dishes and 1 ownPrices.
std::map<std::string, ChoiceUsage> choiceUsageOf(const std::vector<MenuItemModel>& dishes,
                                                 const MenuCategoriesById& categories) {
  std::map<std::string, ChoiceUsage> usage;
  for (const auto& dish : dishes) {
    const auto category = categories.find(dish.categoryId);
    // A dish whose category is not found is still counted, with a null category passed in its
    // place.
    for (const auto& id : dishChoiceIds(dish, category == categories.end() ? nullptr : &category->second)) {
      ChoiceUsage& entry = usage[id];
      ++entry.dishes;
      const auto* prices = dish.choicePrices.find(id);
      // An entry that exists but holds no prices does not count as the dish's own pricing.
      if (prices && !prices->empty()) ++entry.ownPrices;
    }
  }
  return usage;
}

const Provider<AsyncValue<std::map<std::string, std::uint32_t>>> categoryColorsProvider{
    "categoryColorsProvider",
    [](Ref& ref) {
      return deriveKnown(ref.watch(menuCategoriesProvider), [](const SharedList<MenuCategoryModel>& categories) {
        std::map<std::string, std::uint32_t> colours;
        for (const auto& category : categories) colours[category.name] = category.color;
        return colours;
      });
    },
    kDisposed};

const Provider<AsyncValue<std::vector<MenuItemModel>>> availableMenuItemsProvider{
    "availableMenuItemsProvider",
    [](Ref& ref) {
      return deriveKnown(ref.watch(menuProvider), [](const SharedList<MenuItemModel>& dishes) {
        std::vector<MenuItemModel> available;
        for (const auto& dish : dishes)
          if (dish.isAvailable) available.push_back(dish);
        return available;
      });
    },
    kDisposed};

const Provider<AsyncValue<std::map<std::string, MenuChoice>>> menuChoicesByIdProvider{
    "menuChoicesByIdProvider",
    [](Ref& ref) {
      return deriveKnown(ref.watch(menuChoicesProvider), [](const SharedList<MenuChoice>& choices) {
        std::map<std::string, MenuChoice> byId;
        // emplace keeps the first choice if an id comes twice, unlike the colours above, where
        // assignment lets the later one win.
        for (const auto& choice : choices) byId.emplace(choice.id, choice);
        return byId;
      });
    },
    kDisposed};

const Provider<AsyncValue<MenuCategoriesById>> menuCategoriesByIdProvider{
    "menuCategoriesByIdProvider",
    [](Ref& ref) {
      return deriveKnown(ref.watch(menuCategoriesProvider), [](const SharedList<MenuCategoryModel>& categories) {
        MenuCategoriesById byId;
        for (const auto& category : categories) byId.emplace(category.id, category);
        return byId;
      });
    },
    kDisposed};

const Provider<AsyncValue<std::vector<MenuItemModel>>> uncategorizedMenuItemsProvider{
    "uncategorizedMenuItemsProvider",
    [](Ref& ref) {
      // Both lists must be known first: with the categories still loading, every dish would look
      // uncategorised. A dish counts here when its category id is not in the lookup, which covers
      // an id left behind by a category that is gone.
      return deriveKnown(bothKnown(ref.watch(menuProvider), ref.watch(menuCategoriesByIdProvider)),
                         [](const std::pair<SharedList<MenuItemModel>, MenuCategoriesById>& both) {
                           std::vector<MenuItemModel> uncategorized;
                           for (const auto& dish : both.first)
                             if (!both.second.contains(dish.categoryId)) uncategorized.push_back(dish);
                           return uncategorized;
                         });
    },
    kDisposed};

const Provider<AsyncValue<std::map<std::string, ChoiceUsage>>> choiceUsageProvider{
    "choiceUsageProvider",
    [](Ref& ref) {
      // The choices of a dish are worked out from the dish and its category together, so the count
      // waits for both lists.
      return deriveKnown(bothKnown(ref.watch(menuProvider), ref.watch(menuCategoriesByIdProvider)),
                         [](const std::pair<SharedList<MenuItemModel>, MenuCategoriesById>& both) {
                           return choiceUsageOf(listOf(both.first), both.second);
                         });
    },
    kDisposed};

// Anything not yet known counts as a no: a member or training mode that is loading or failed gives
// false, and the value is worked out again when either changes.
const Provider<bool> menuEditableProvider{"menuEditableProvider", [](Ref& ref) {
                                            const auto member = ref.watch(currentMemberProvider);
                                            const auto training = ref.watch(trainingModeProvider);
                                            // The state is tested before the value is read, and
                                            // the value itself may be empty, so both tests must
                                            // come before the permission is asked for below.
                                            if (factState(member) != FactState::known || !member.value()) return false;
                                            if (!member.value()->can("menuWrite")) return false;
                                            return factState(training) == FactState::known && !training.value();
                                          }};

// Watching both the restaurant and the login means a switch of either rebuilds the stream on the
// right document.
const StreamProvider<std::set<std::string>> staffFavouriteIdsProvider{
    "staffFavouriteIdsProvider",
    [](Ref ref) -> Stream<std::set<std::string>> {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      const auto auth = ref.watch(authStateProvider);
      const bool signedIn = factState(auth) == FactState::known && auth.value().has_value();
      // Gives a finished empty set, so readers do not wait on a load that would never come. The
      // uid read below relies on this return having dealt with the signed-out case.
      if (businessId.empty() || !signedIn) return Stream<std::set<std::string>>::value({});
      const auto document =
          cloud::FirestoreBusinessPaths(ref.watch(cloudClientProvider)).memberFavourites(businessId, auth.value()->uid);
      // The document is captured by value because the function that opens the snapshots can be
      // called after this build has returned.
      return resilientStream<std::set<std::string>>(
          [document] { return snapshotsOf(document).map(&favouriteIdsOf); }, "staff favourites",
          ResilientStreamOptions{.forwardErrors = false});
    },
    kDisposed};

// Splits a toggle in two: this part decides whether the dish is added or removed, and saveChange
// does the writing. The direction is fixed here, so if the favourites change in between,
// saveChange still does what adds said, and running it twice ends in the same list as running it
// once.
QCoro::Task<std::optional<FavouriteToggle>> prepareFavouriteToggle(ProviderContainer* container, std::string dishId) {
  auto writer = container->read(onlineWriterProvider);
  auto online = writer->ensureOnline();
  co_await online;
  // Restaurant and login are read after the wait above, since either may have changed during it.
  const std::string businessId = container->read(currentBusinessIdProvider);
  const std::optional<std::string> uid = container->read(currentUidProvider)();
  if (businessId.empty() || !uid || trimmedName(dishId).empty()) co_return std::nullopt;
  // The direction rests on this set, so it has to be known: reading an unknown set as empty would
  // turn a removal into an add.
  const std::set<std::string> favourites = requireKnown(container->read(staffFavouriteIdsProvider));
  const bool adds = !favourites.contains(dishId);
  const auto document =
      cloud::FirestoreBusinessPaths(container->read(cloudClientProvider)).memberFavourites(businessId, *uid);
  // Everything the save needs is captured by value, as it runs after this coroutine has ended.
  co_return FavouriteToggle{adds, [writer, document, dishId, adds] {
                              return writer->saveVoid([document, dishId, adds](SetUpWrite& write) {
                                return mergeFavourite(write, document, dishId, adds);
                              });
                            }};
}

const StreamProvider<std::vector<MenuCopySummary>> restorableMenuCopiesProvider{
    "restorableMenuCopiesProvider",
    [](Ref ref) -> Stream<std::vector<MenuCopySummary>> {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      const auto auth = ref.watch(authStateProvider);
      // A login that is loading, failed or absent becomes no uid, which leaves one owner check to
      // cover all of those cases.
      const std::optional<std::string> uid =
          factState(auth) == FactState::known && auth.value() ? std::optional<std::string>(auth.value()->uid)
                                                              : std::nullopt;
      if (!isOwnerUid(uid, businessId)) return Stream<std::vector<MenuCopySummary>>::value({});
      // The time is taken once, when the stream is built, and does not move on while the stream
      // stays open.
      return ref.watch(menuCopyStoreProvider)->watchRestorable(Clock::current().now());
    },
    kDisposed};

const Provider<RestoreDeletedMenu> restoreDeletedMenuProvider{
    "restoreDeletedMenuProvider", [](Ref& ref) -> RestoreDeletedMenu {
      // The action keeps the container, not the ref, so it reads the providers when it is called
      // and not when this provider was built. The container must outlive the function.
      ProviderContainer* container = &ref.container();
      return [container](MenuCopy copy, std::optional<std::string> fileUncategorisedUnder) {
        return restoreWithGuard(container, std::move(copy), std::move(fileUncategorisedUnder));
      };
    }};

}  // namespace quorvel
