/*
 * Gives each day id its own stream of unreadable records. Watching the repository provider means a
 * new repository replaces the stream, and without a business id the repository isn't asked for
 * records at all.
 */
#include "features/compliance/records/unreadable_records_provider.h"

#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/providers/providers.h"

namespace quorvel {

const ProviderFamily<StreamProvider<std::vector<UnreadableRecord>>, std::string> unreadableRecordsProvider{
    "unreadableRecordsProvider", [](Ref ref, const std::string& dayId) {
      const SalesRepositoryRef repository = ref.watch(realSalesRepositoryProvider);
      if (repository->businessId().empty()) return Stream<std::vector<UnreadableRecord>>::empty();
      return repository->watchUnreadableRecords(dayId);
    }};

}  // namespace quorvel
