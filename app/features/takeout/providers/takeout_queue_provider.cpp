/*
 * Derives the takeout queue from the confirmed orders and the open day's id, again whenever either
 * changes.
 */
#include "features/takeout/providers/takeout_queue_provider.h"

#include "core/providers/known.h"
#include "features/orders/providers/order_providers.h"
#include "features/shifts/providers/business_today_provider.h"

namespace quorvel {

const Provider<AsyncValue<TakeoutQueue>> takeoutQueueProvider{
    "takeoutQueueProvider",
    [](Ref& ref) {
      const std::optional<std::string> dayId = ref.watch(openDayIdProvider);
      // The lambda holds `dayId` by reference, so it has to run before this function returns.
      return deriveKnown(ref.watch(confirmedOrdersProvider),
                         [&dayId](const std::vector<OrderModel>& orders) { return buildTakeoutQueue(orders, dayId); });
    },
    ProviderOptions{.autoDispose = true}};

}  // namespace quorvel
