/*
 * Provides the action that cashes out a day with the real sales repository. It runs as one
 * coroutine in which every refusal is thrown before the repository is asked to cash out, and the
 * sheets are saved only afterwards. The repository is the one watched when the action was made,
 * while the training mode, member and uid are read at each call.
 */
#include "features/compliance/providers/cash_out_action.h"

#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/exceptions.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/compliance/closing_tasks/closing_tasks_providers.h"
#include "features/compliance/records/records_export.h"
#include "features/auth/services/sales_permissions.h"

namespace quorvel {

namespace {

QCoro::Task<CashOutOutcome> cashOutNow(Ref ref, SalesRepositoryRef repository, MemberReader member, std::string dayId) {
  if (!ref.mounted()) throw FriendlyMessageException(stillLoadingMessage);
  if (requireTrainingMode(ref.read(trainingModeProvider))) throw FriendlyMessageException(kLeaveTrainingToCashOutMessage);
  requireActiveMember(member(), "cash out");
  // Taken before the first wait, so the save at the end no longer needs ref, which may be
  // unmounted by then.
  std::shared_ptr<RecordsSaveController> records = ref.read(recordsSaveProvider.notifier());
  auto checking = awaitClosingJobsCheck(ref);
  const ClosingJobsCheck verdict = co_await std::move(checking);
  if (auto refusal = closingJobsRefusal(verdict)) throw FriendlyMessageException(*refusal);
  // The provider can be disposed during the wait above, so this is checked again before the next
  // reads.
  if (!ref.mounted()) throw FriendlyMessageException(stillLoadingMessage);
  const std::string uid = ref.read(currentUidProvider)().value_or("");
  const std::string actorName = ref.read(currentActorNameProvider)().value_or("");
  auto cashing = repository->cashOut(dayId, actorName, uid);
  co_await std::move(cashing);
  // The day stays cashed out whatever the save gives; its failure shows in the records state.
  auto saving = records->save();
  // A failed export comes back from save() as text and not as a throw, so the caller still gets
  // its outcome. The text is dropped here.
  co_await std::move(saving);
  co_return CashOutOutcome{verdict};
}

}  // namespace

const Provider<std::optional<CashOutAction>> cashOutProvider{
    "cashOutProvider", [](Ref& ref) -> std::optional<CashOutAction> {
      SalesRepositoryRef repository = ref.watch(realSalesRepositoryProvider);
      if (repository->businessId().empty()) return std::nullopt;
      MemberReader member = liveMemberReader(ref);
      return CashOutAction([ref, repository, member](std::string dayId) {
        return cashOutNow(ref, repository, member, std::move(dayId));
      });
    }};

}  // namespace quorvel
