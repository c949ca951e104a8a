/*
 * Voids a table's orders one at a time, then sets the table's status and shows one closing
 * message. The public function copies its arguments into a closure and lets the notifier run it
 * with a failure text. An exception from a void leaves the loop, so the status step is reached
 * only after all voids succeed.
 */
#include "features/table_service/presentation/void_all.h"

#include "core/providers/providers.h"
#include "features/orders/providers/order_providers.h"
#include "features/table_service/presentation/table_service_texts.h"
#include "features/tables/providers/table_session_provider.h"

#include <memory>

namespace quorvel {

namespace {

QCoro::Task<void> voidAllThenApply(ProviderContainer* container, AppNotifier notifier, TableStatus status,
                                   std::string reason, std::string tableId, std::vector<OrderModel> orders) {
  // One such order is enough: if the second of three may have printed, the info message replaces
  // the success one, shown once at the end.
  bool mayHavePrinted = false;
  for (const OrderModel& order : orders) {
    auto voiding = container->read(orderControllerProvider.notifier())->voidOrder(order, reason);
    const VoidPrintOutcome voided = co_await voiding;
    if (voided == VoidPrintOutcome::mayHavePrinted) mayHavePrinted = true;
  }
  auto applied = container->read(tableSessionProvider.notifier())->applyTableStatus(tableId, status);
  co_await applied;
  if (mayHavePrinted)
    notifier.info(TableServiceTexts::ordersVoidedTicketPrinted());
  else
    notifier.success(TableServiceTexts::ordersVoided());
}

}  // namespace

QCoro::Task<bool> voidAllAndApplyStatus(ProviderContainer& container, AppNotifier notifier, TableStatus status,
                                        std::string reason, std::string tableId, std::vector<OrderModel> orders) {
  ProviderContainer* held = &container;
  // Everything is captured by copy except the container, which is held as a plain pointer.
  AppNotifier::Work work = [held, notifier, status, reason, tableId, orders] {
    return voidAllThenApply(held, notifier, status, reason, tableId, orders);
  };
  auto ran = notifier.run(std::move(work), TableServiceTexts::voidOrdersFailed());
  co_return co_await ran;
}

}  // namespace quorvel
