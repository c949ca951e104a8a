/*
 * Puts the active-member check in front of two sales writes, so that a member who fails it never
 * reaches the repository.
 */
#include "features/orders/services/guarded_sales_writes.h"

#include "features/auth/services/sales_permissions.h"

namespace quorvel {

QCoro::Task<VoidPrintOutcome> voidOrderAs(std::shared_ptr<OrderWriteRepository> repository,
                                          std::optional<std::string> actorName, MemberValue member,
                                          std::string orderId, std::string reason, std::optional<std::string> actorUid) {
  // The check has to stay ahead of the repository call. It gives no result to test: a refusal
  // leaves by exception, which the caller meets when awaiting the task.
  requireActiveMember(member, "void orders");
  const VoidResult result =
      co_await repository->voidOrderById(std::move(orderId), std::move(actorName), std::move(reason), std::move(actorUid));
  co_return result.printOutcome;
}

QCoro::Task<void> setTakeoutFulfilmentAs(std::shared_ptr<OrderWriteRepository> repository, MemberValue member,
                                         std::string orderId, Fulfilment fulfilment) {
  requireActiveMember(member, "update takeout tickets");
  co_await repository->setTakeoutFulfilmentById(std::move(orderId), fulfilment);
}

}  // namespace quorvel
