#pragma once

// The state behind taking orders: the one draft staff build on the ordering screen, sending it
// into the sales file, and the live list of confirmed orders (the open day's, every unpaid one
// and every uncollected takeout ticket). It also fronts the staff actions on stored orders.

#include "core/providers/async_value.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/shared_list.h"
#include "core/providers/stream.h"
#include "core/sales_domain/order_enums.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/selected_option_model.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class SalesRepository;
struct MenuItemModel;

// Shared: the list reaches every listener and derived provider without being copied.
using ConfirmedOrders = AsyncValue<SharedList<OrderModel>>;

struct OrderFlowState {
  OrderModel currentDraft;
  ConfirmedOrders confirmedOrders = ConfirmedOrders::loading();
  bool operator==(const OrderFlowState&) const = default;
};

// The named arguments of confirmCurrentOrder: zeros and nothing for a table order, the takeout
// dialog's answers for a takeout (a takeout type present).
struct OrderConfirmation {
  std::int64_t bagCount = 0;
  std::optional<std::int64_t> cashReceivedPence;
  std::optional<std::string> customerName;
  std::optional<std::string> customerPhone;
  std::optional<std::string> deliveryAddress;
  double deliveryFee = 0;
  double discountPercent = 0;
  std::optional<PaymentMethod> paymentMethod;
  std::optional<std::string> placeId;
  std::optional<TakeoutType> takeoutType;
};

class OrderFlowNotifier : public Notifier<OrderFlowState>, public std::enable_shared_from_this<OrderFlowNotifier> {
 public:
  ~OrderFlowNotifier() override;
  OrderFlowState build(Ref& ref) override;

  // Draft operations: each replaces the draft and leaves the confirmed list as it is.
  void selectTable(const std::string& tableId);
  bool hasDraftForDifferentTable(const std::string& tableId) const;
  void addMenuItem(const MenuItemModel& dish, const std::string& category,
                   const std::vector<SelectedOptionModel>& selectedOptions = {}, const std::string& note = {});
  void increaseQuantity(const std::string& lineId);
  void decreaseQuantity(const std::string& lineId);
  void removeItem(const std::string& lineId);
  void updateOrderNote(const std::string& note);
  void clearOrder();

  // Stores the draft as a table order or a paid takeout ticket; none for an empty draft or one
  // without a table. On success the new draft keeps what was added while the order was stored.
  QCoro::Task<std::optional<OrderModel>> confirmCurrentOrder(OrderConfirmation confirmation);

  QCoro::Task<VoidPrintOutcome> voidOrder(OrderModel order, std::string reason);
  QCoro::Task<void> setTakeoutFulfilment(OrderModel order, Fulfilment fulfilment);
  QCoro::Task<void> requestPrint(OrderModel order);
  QCoro::Task<void> cancelPrintJob(OrderModel order);
  QCoro::Task<void> clearPrintState(OrderModel order);
  QCoro::Task<void> markPrintCompleted(OrderModel order);
  QCoro::Task<void> cancelAllPendingPrintJobs();

  // The open business day changed (none: closed); today's orders are listened to again.
  void switchShift(std::optional<std::string> dayId);
  // Listens to all three lists again, keeping a known list on show meanwhile.
  void resubscribe();

 private:
  struct Live;
  enum class Source { today, unpaid, uncollected };

  std::shared_ptr<SalesRepository> requireRepository() const;
  void requireCanManageTickets() const;
  void publish();
  void emit();
  void subscribeAll();
  void subscribeToday();
  void cancelAll();
  void received(Source source, std::uint64_t generation, const SharedList<OrderModel>& orders);
  void failed(Source source, std::uint64_t generation, const CaughtError& error);
  StreamSubscription<SharedList<OrderModel>> listenTo(const Stream<SharedList<OrderModel>>& stream, Source source,
                                                      std::uint64_t generation);
  static QCoro::Task<std::optional<OrderModel>> confirm(std::shared_ptr<OrderFlowNotifier> self,
                                                        OrderConfirmation confirmation);

  std::shared_ptr<SalesRepository> repository_;
  std::optional<std::string> dayId_;
  OrderFlowState current_;
  bool building_ = false;
  std::shared_ptr<Live> live_;
};

}  // namespace quorvel
