/*
 * Offers the Cash In action and runs it. The provider captures the repository and a member reader,
 * and the coroutine makes its checks on facts read when the action is called. A failed check
 * throws, so the repository's cashIn is reached only after they have passed. The day id comes from
 * the calendar and the clock and is returned once cashIn has finished.
 */
#include "features/shifts/providers/cash_in_action.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/exceptions.h"
#include "core/platform/health/device_health_provider.h"
#include "core/providers/known.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/services/sales_permissions.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/till_access_provider.h"

namespace quorvel {

namespace {

// Every check reads its fact at call time, before the one await, in the order staff should hear
// the refusals.
QCoro::Task<std::string> cashInNow(Ref ref, SalesRepositoryRef repository, MemberReader member) {
  if (!ref.mounted()) throw FriendlyMessageException(stillLoadingMessage);
  auto till = ref.read(tillAccessProvider.notifier());
  // Makes the read on the next line decide afresh. Only the decision is rebuilt; the device check
  // behind it keeps its result.
  till->recheck();
  if (auto refusal = tillRefusal(ref.read(tillAccessProvider))) throw FriendlyMessageException(*refusal);
  if (requireTrainingMode(ref.read(trainingModeProvider))) throw FriendlyMessageException(kLeaveTrainingToCashInMessage);
  requireActiveMember(member(), "cash in");
  const auto calendar = ref.read(businessCalendarProvider);
  if (!calendar) throw StateError(kCashInWithoutHoursMessage);
  const std::string day = calendar->newDayAt(ref.read(clockProvider)());
  // A missing uid or name goes in as an empty string; neither stops the cash in.
  const std::string uid = ref.read(currentUidProvider)().value_or("");
  const std::string actorName = ref.read(currentActorNameProvider)().value_or("");
  co_await repository->cashIn(day, actorName, uid);
  co_return day;
}

}  // namespace

const Provider<std::optional<CashInAction>> cashInProvider{
    "cashInProvider", [](Ref& ref) -> std::optional<CashInAction> {
      SalesRepositoryRef repository = ref.watch(realSalesRepositoryProvider);
      if (repository->businessId().empty()) return std::nullopt;
      MemberReader member = liveMemberReader(ref);
      return CashInAction([ref, repository, member] { return cashInNow(ref, repository, member); });
    }};

bool cashInBlockedByTraining(const AsyncValue<bool>& training) {
  return factState(training) == FactState::known && training.value();
}

}  // namespace quorvel
