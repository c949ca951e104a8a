/*
 * Wires the menu's notifiers to their repositories, save registry and copy store. Whatever belongs
 * to one restaurant watches the current business id, so switching restaurant makes new objects
 * instead of changing old ones. Deleting the whole menu is offered as a function that looks up the
 * three notifiers when called and gives them a saver that writes the copy under the signed-in
 * user.
 */
#include "features/menu/providers/menu_providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/server_doc.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/exceptions.h"
#include "core/providers/process_state.h"
#include "features/auth/providers/identity_providers.h"
#include "features/menu/data/menu_copy_store.h"

namespace quorvel {

const NotifierProvider<MenuNotifier> menuProvider{"menuProvider"};
const NotifierProvider<MenuCategoryNotifier> menuCategoriesProvider{"menuCategoriesProvider"};
const NotifierProvider<MenuChoiceNotifier> menuChoicesProvider{"menuChoicesProvider"};

// The notifiers read this without watching it; their own watch on the business id is what rebuilds
// them.
const Provider<std::shared_ptr<MenuLocalRepository>> menuLocalRepositoryProvider{
    "menuLocalRepositoryProvider", [](Ref& ref) {
      return std::make_shared<MenuLocalRepository>(ref.watch(processStateProvider),
                                                   ref.watch(currentBusinessIdProvider));
    }};

const Provider<std::shared_ptr<MenuFirestoreRepository>> menuFirestoreRepositoryProvider{
    "menuFirestoreRepositoryProvider", [](Ref& ref) {
      std::string businessId = ref.watch(currentBusinessIdProvider);
      auto writer = ref.watch(onlineWriterProvider);
      // No restaurant, no documents: the client isn't needed (nor asked for).
      auto client = businessId.empty() ? nullptr : ref.watch(cloudClientProvider);
      // The id is moved only here, after the emptiness test above has used it. Without a
      // restaurant the client is null, and the notifiers then start no listen.
      return std::make_shared<MenuFirestoreRepository>(std::move(businessId), std::move(client), std::move(writer),
                                                       &firestoreServerDoc);
    }};

const Provider<std::shared_ptr<MenuSaves>> menuSavesProvider{"menuSavesProvider", [](Ref& ref) {
                                                                 // The value is unused; the watch alone matters. A
                                                                 // new restaurant gets an empty registry, so a key
                                                                 // such as "category order" can't meet a save of the
                                                                 // previous one.
                                                                 ref.watch(currentBusinessIdProvider);
                                                                 return std::make_shared<MenuSaves>();
                                                               }};

const Provider<std::shared_ptr<MenuCopyStore>> menuCopyStoreProvider{
    "menuCopyStoreProvider", [](Ref& ref) {
      std::string businessId = ref.watch(currentBusinessIdProvider);
      auto writer = ref.watch(onlineWriterProvider);
      auto client = businessId.empty() ? nullptr : ref.watch(cloudClientProvider);
      return std::make_shared<MenuCopyStore>(std::move(businessId), std::move(client), std::move(writer),
                                             &firestoreServerDoc, &firestoreServerDocs);
    }};

namespace {

// The user is asked for when the copy starts, not when the function was made. With nobody signed
// in this throws, and since the delete waits for the copy, nothing is deleted. The store takes
// categories and choices before dishes, unlike the parameters here.
QCoro::Task<void> saveMenuCopyAs(ProviderContainer* container, TextReader uid, std::vector<MenuItemModel> dishes,
                                 std::vector<MenuCategoryModel> categories, std::vector<MenuChoice> choices) {
  const std::optional<std::string> createdBy = uid();
  if (!createdBy) throw StateError("No one is signed in.");
  auto store = container->read(menuCopyStoreProvider);
  auto saving = store->save(std::move(categories), std::move(choices), std::move(dishes), *createdBy);
  co_await saving;
}

}  // namespace

const Provider<DeleteEntireMenu> deleteEntireMenuProvider{
    "deleteEntireMenuProvider", [](Ref& ref) -> DeleteEntireMenu {
      ProviderContainer* container = &ref.container();  // the function lives no longer than it
      // Reads at call time and watches nothing, so changes to the lists don't rebuild this
      // function, and each call gets the current notifiers.
      return [container] {
        auto dishes = container->read(menuProvider.notifier());
        auto categories = container->read(menuCategoriesProvider.notifier());
        auto choices = container->read(menuChoicesProvider.notifier());
        TextReader uid = container->read(currentUidProvider);
        MenuCopySaver saveCopy = [container, uid](std::vector<MenuItemModel> d, std::vector<MenuCategoryModel> k,
                                                  std::vector<MenuChoice> c) {
          return saveMenuCopyAs(container, uid, std::move(d), std::move(k), std::move(c));
        };
        return dishes->deleteEntireMenu(*categories, *choices, std::move(saveCopy));
      };
    }};

// Gives a function that reads the mode on each call, so switching training mode doesn't rebuild
// the notifiers. A mode still loading throws, which makes ensureEditable refuse the write.
TrainingModeReader trainingModeReader(const Ref& ref) {
  ProviderContainer* container = &ref.container();  // the notifiers live no longer than it
  return [container] { return requireKnown(container->read(trainingModeProvider)); };
}

}  // namespace quorvel
