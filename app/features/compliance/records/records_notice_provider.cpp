/*
 * Streams the real sales file's records notice to its watchers and passes the owner's acceptance
 * on to a repository. The stream is tied to the repository it watches, so a change of repository
 * starts a new one, and the public provider hands on its latest state as an AsyncValue.
 */
#include "features/compliance/records/records_notice_provider.h"

#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/errors/exceptions.h"
#include "core/providers/providers.h"

namespace quorvel {

namespace {

const StreamProvider<RecordsNotice> realRecordsNoticeProvider{
    "realRecordsNoticeProvider", [](Ref ref) {
      const SalesRepositoryRef repository = ref.watch(realSalesRepositoryProvider);
      if (repository->businessId().empty()) return Stream<RecordsNotice>::value(RecordsNotice::required);
      return repository->watchRecordsNotice();
    }};

}  // namespace

const Provider<AsyncValue<RecordsNotice>> recordsNoticeProvider{
    "recordsNoticeProvider", [](Ref& ref) { return ref.watch(realRecordsNoticeProvider); }};

// The arguments are taken by value so that the coroutine keeps them alive across the await.
QCoro::Task<void> acceptRecordsNoticeAs(std::shared_ptr<SalesRepository> repository, std::string businessId,
                                        std::string uid) {
  // A restaurant's id is its owner's user id.
  if (uid.empty() || businessId.empty() || uid != businessId)
    throw FriendlyMessageException("Only the owner can accept this notice.");
  auto accepting = repository->acceptRecordsNotice(kRecordsNoticeVersion, uid);
  co_await std::move(accepting);
}

}  // namespace quorvel
