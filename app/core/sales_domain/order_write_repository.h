#pragma once

#include "core/sales_domain/order_enums.h"

#include <QCoroTask>

#include <optional>
#include <string>

namespace quorvel {

// What voiding did: whether the order was voided, and what became of its kitchen ticket.
struct VoidResult {
  bool didVoid = false;
  VoidPrintOutcome printOutcome = VoidPrintOutcome::nothingToRecall;
  bool operator==(const VoidResult&) const = default;
};

// The sales-file writes that the guarded sales actions need; the sales repository provides them.
class OrderWriteRepository {
 public:
  virtual ~OrderWriteRepository() = default;
  virtual QCoro::Task<VoidResult> voidOrderById(std::string orderId, std::optional<std::string> actorName, std::string reason,
                                                std::optional<std::string> actorUid) = 0;
  virtual QCoro::Task<void> setTakeoutFulfilmentById(std::string orderId, Fulfilment fulfilment) = 0;
};

}  // namespace quorvel
