#pragma once

#include "core/sales_domain/order_write_repository.h"
#include "features/auth/models/member_model.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

// Voids an order after the active-member check ("void orders"); answers what became of its ticket.
QCoro::Task<VoidPrintOutcome> voidOrderAs(std::shared_ptr<OrderWriteRepository> repository,
                                          std::optional<std::string> actorName, MemberValue member,
                                          std::string orderId, std::string reason, std::optional<std::string> actorUid);

// Moves a takeout ticket after the active-member check ("update takeout tickets").
QCoro::Task<void> setTakeoutFulfilmentAs(std::shared_ptr<OrderWriteRepository> repository, MemberValue member,
                                         std::string orderId, Fulfilment fulfilment);

}  // namespace quorvel
