#pragma once

// The providers through which screens read orders and bills, and the few functions beside them:
// the figures of a business day, the tables that can be paid, the retry of the live order list
// and the table choice with its "Move Draft Order?" question. None writes.

#include "core/providers/async_value.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "features/orders/providers/order_flow_notifier.h"
#include "features/tables/models/table_model.h"
#include "core/sales_domain/table_session_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

class ProviderContainer;

struct SettleableTable {
  TableModel table;
  int orderCount = 0;
  double total = 0;  // the open visit's running total, major units
  bool operator==(const SettleableTable&) const = default;
};

struct ShiftFigures {
  std::vector<OrderModel> orders;         // the day's orders that are neither drafts nor voided
  std::vector<SessionBillModel> paidBills;
  std::vector<OrderModel> paidTakeout;
  double revenue = 0;
  double averageTransaction() const;
};

// The order flow of the current sales repository; a new repository makes a new one.
extern const NotifierProvider<OrderFlowNotifier> orderControllerProvider;
extern const Provider<OrderModel> currentOrderProvider;
extern const Provider<ConfirmedOrders> confirmedOrdersProvider;

// A day's orders without drafts, newest submitted (else created) first.
extern const ProviderFamily<StreamProvider<std::vector<OrderModel>>, std::string> historyOrdersProvider;
// (order id, day id): that order of the day's list, or none.
extern const ProviderFamily<Provider<AsyncValue<std::optional<OrderModel>>>, std::pair<std::string, std::string>>
    historyOrderProvider;
extern const ProviderFamily<StreamProvider<std::vector<SessionBillModel>>, std::string> historyBillsProvider;
// A table visit's orders; an empty list at once for an empty visit id.
extern const ProviderFamily<StreamProvider<std::vector<OrderModel>>, std::string> sessionOrdersProvider;
extern const ProviderFamily<Provider<AsyncValue<std::vector<OrderModel>>>, std::string> ordersBySessionProvider;
extern const ProviderFamily<Provider<AsyncValue<std::vector<OrderModel>>>, std::string>
    billableOrdersBySessionProvider;
extern const Provider<AsyncValue<std::vector<SettleableTable>>> settleableTablesProvider;
// The print queue of the open business day.
extern const StreamProvider<std::vector<OrderModel>> printQueueProvider;

ShiftFigures deriveShiftFigures(const std::vector<SessionBillModel>& bills, const std::vector<OrderModel>& orders,
                                const std::string& dayId);
// Tables whose newest open visit holds orders, largest total first; equal totals keep the
// tables' order.
std::vector<SettleableTable> deriveSettleableTables(const std::vector<TableSessionModel>& visits,
                                                    const std::vector<TableModel>& tables);

void retryOrderList(ProviderContainer& container);

// The question before a draft moves to another table.
struct DraftMoveQuestion {
  QString title;
  QString message;
  QString confirmLabel;
  QString cancelLabel;
  QString icon;
  bool risky = false;
  bool operator==(const DraftMoveQuestion&) const = default;
};
DraftMoveQuestion draftMoveQuestion();

// True once the confirmation is given (or not needed) and the draft is on the table.
using AskDraftMove = std::function<QCoro::Task<bool>(DraftMoveQuestion)>;
QCoro::Task<bool> selectOrderTable(ProviderContainer& container, std::string tableId, AskDraftMove ask);

// selectOrderTable, then the ordering screen ("/order") while the screen that asked is still
// shown. `go` is the router's navigation.
QCoro::Task<void> openOrderFor(ProviderContainer& container, std::string tableId, AskDraftMove ask,
                               std::function<bool()> stillShown, std::function<void(QString)> go);

}  // namespace quorvel
