#include "features/menu/providers/menu_providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/server_doc.h"
#include "core/data/sales/training_mode_provider.h"

namespace quorvel {

const NotifierProvider<MenuNotifier> menuProvider{"menuProvider"};
const NotifierProvider<MenuCategoryNotifier> menuCategoriesProvider{"menuCategoriesProvider"};
const NotifierProvider<MenuChoiceNotifier> menuChoicesProvider{"menuChoicesProvider"};

const Provider<std::shared_ptr<MenuLocalRepository>> menuLocalRepositoryProvider{
    "menuLocalRepositoryProvider", [](Ref& ref) {
      return std::make_shared<MenuLocalRepository>(LocalStore::instance(), ref.watch(currentBusinessIdProvider));
    }};

const Provider<std::shared_ptr<MenuFirestoreRepository>> menuFirestoreRepositoryProvider{
    "menuFirestoreRepositoryProvider", [](Ref& ref) {
      std::string businessId = ref.watch(currentBusinessIdProvider);
      auto writer = ref.watch(onlineWriterProvider);
      // No restaurant, no documents: the client isn't needed (nor asked for).
      auto client = businessId.empty() ? nullptr : ref.watch(cloudClientProvider);
      return std::make_shared<MenuFirestoreRepository>(std::move(businessId), std::move(client), std::move(writer),
                                                       &firestoreServerDoc);
    }};

const Provider<std::shared_ptr<MenuSaves>> menuSavesProvider{"menuSavesProvider", [](Ref& ref) {
                                                                 ref.watch(currentBusinessIdProvider);
                                                                 return std::make_shared<MenuSaves>();
                                                               }};

TrainingModeReader trainingModeReader(const Ref& ref) {
  ProviderContainer* container = &ref.container();  // the notifiers live no longer than it
  return [container] { return requireKnown(container->read(trainingModeProvider)); };
}

}  // namespace quorvel
