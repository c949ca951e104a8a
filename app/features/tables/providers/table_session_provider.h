#pragma once

// The open table visits of the active sales file, the rule for a table's open visit, and the
// operations that start and end visits. Every write first checks the member's standing.

#include "core/providers/async_value.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"
#include "core/providers/provider_family.h"
#include "core/sales_domain/table_session_model.h"
#include "features/tables/models/table_status.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class SalesRepository;
struct OrderModel;

using OpenSessions = AsyncValue<std::vector<TableSessionModel>>;

class TableSessionNotifier : public Notifier<OpenSessions>, public std::enable_shared_from_this<TableSessionNotifier> {
 public:
  ~TableSessionNotifier() override;
  OpenSessions build(Ref& ref) override;

  // The table's open visit, or a new one that is not stored ("session_" + a clock id).
  TableSessionModel sessionForOrder(const std::string& tableId) const;
  // Stores the order with its visit ("place orders"); answers the visit as stored.
  QCoro::Task<TableSessionModel> attachOrder(OrderModel order, TableSessionModel visit);
  // Closes the table's open visit, when it has one ("close tables").
  QCoro::Task<void> closeActiveSessionForTable(std::string tableId);
  // available or reserved ("change table status"): closes an open visit first, then sets the
  // reservation unless an occupied table was only freed.
  QCoro::Task<void> applyTableStatus(std::string tableId, TableStatus status);
  // "reserve tables" / "free tables".
  QCoro::Task<void> setTableReserved(std::string tableId, bool reserved);

 private:
  struct Session;
  std::shared_ptr<SalesRepository> requireRepository() const;
  std::optional<TableSessionModel> requireActiveSession(const std::string& tableId) const;
  void requireMember(std::string_view action) const;

  std::shared_ptr<SalesRepository> repository_;
  std::shared_ptr<Session> session_;
};

extern const NotifierProvider<TableSessionNotifier> tableSessionProvider;

// The table's open visit once the open visits are known (possibly none).
extern const ProviderFamily<Provider<AsyncValue<std::optional<TableSessionModel>>>, std::string>
    activeSessionForTableProvider;

}  // namespace quorvel
