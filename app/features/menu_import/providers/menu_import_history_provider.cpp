/*
 * Wires the import history into the provider system: one provider builds the repository from its
 * dependencies, the other reads the entries through it, so a rebuilt repository also leads to a
 * new read.
 */
#include "features/menu_import/providers/menu_import_history_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "features/menu_import/data/menu_import_history_repository.h"

namespace quorvel {

const Provider<std::shared_ptr<MenuImportHistoryRepository>> menuImportHistoryRepositoryProvider{
    "menuImportHistoryRepositoryProvider",
    [](Ref& ref) {
      // The inputs are watched rather than read once, so a change in any of them replaces the
      // repository.
      return std::make_shared<MenuImportHistoryRepository>(
          ref.watch(currentBusinessIdProvider), ref.watch(cloudClientProvider), ref.watch(onlineWriterProvider));
    },
    {.autoDispose = true}};

const FutureProvider<std::vector<MenuImportDraftHistoryEntry>> menuImportHistoryProvider{
    "menuImportHistoryProvider",
    [](Ref ref) -> QCoro::Task<std::vector<MenuImportDraftHistoryEntry>> {
      // The local shared pointer keeps the repository alive while the fetch is suspended, even if
      // the provider drops it meanwhile.
      const std::shared_ptr<MenuImportHistoryRepository> repository = ref.watch(menuImportHistoryRepositoryProvider);
      co_return co_await repository->fetchEntries();
    },
    {.autoDispose = true}};

}  // namespace quorvel
