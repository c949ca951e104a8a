/*
 * Voids one order through the guarded sales write, with the acting member, name and uid looked up
 * when the call is made.
 */
#include "features/tables/providers/order_flow_stand_in.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/orders/services/guarded_sales_writes.h"
#include "features/tables/providers/table_member_provider.h"

namespace quorvel::stand_in {

QCoro::Task<VoidPrintOutcome> voidOrder(ProviderContainer& container, OrderModel order, std::string reason) {
  const SalesRepositoryRef repository = requireSalesRepository(container.read(salesRepositoryProvider));
  // Only the order's id is handed on, so changes made to this copy of the order do not reach the
  // write.
  auto voided = voidOrderAs(repository, container.read(currentActorNameProvider)(), container.read(tableMemberProvider),
                            order.id, std::move(reason), container.read(currentUidProvider)());
  co_return co_await voided;
}

}  // namespace quorvel::stand_in
