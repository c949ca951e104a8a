/*
 * Answers per table whether payment can start, watching the visit, its orders and the member in
 * turn and stopping at the first that isn't known.
 */
#include "features/table_service/presentation/payment_ready.h"

#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/orders/providers/order_providers.h"
#include "features/tables/providers/table_member_provider.h"
#include "features/tables/providers/table_session_provider.h"

namespace quorvel {

const ProviderFamily<Provider<bool>, std::string> paymentReadyProvider{
    "paymentReadyProvider",
    [](Ref& ref, const std::string& tableId) {
      const auto visit = ref.watch(activeSessionForTableProvider(tableId));
      // A known visit may still be empty, so both tests must pass before its id is read below.
      if (!knownFact(visit).isKnown() || !visit.value()) return false;
      if (!knownFact(ref.watch(sessionOrdersProvider(visit.value()->id))).isKnown()) return false;
      return knownFact(ref.watch(tableMemberProvider)).isKnown();
    },
    ProviderOptions{.autoDispose = true}};

}  // namespace quorvel
