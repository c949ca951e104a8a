/*
 * Counts attachOrder and writeTakeoutOrder as they are called, then hands each to a coroutine that
 * waits for the gate, if one is set, before it calls the inner repository. The watch methods
 * choose between the hand-fed stream and the inner repository at the moment they are called, so
 * listsByHand has to be set before the code under test subscribes. A gate set later does not hold
 * a store already called, since each call takes its own copy.
 */
#pragma once

// A sales repository that passes everything to a real one, except that the stores of orders can
// be held open and the three live order lists can be fed by hand.

#include "support/forwarding_sales_repository.h"
#include "core/providers/completer.h"

#include <memory>

namespace quorvel::testing {

class GatedSalesRepository final : public ForwardingSalesRepository {
 public:
  using ForwardingSalesRepository::ForwardingSalesRepository;

  // While set, stores wait for it to complete.
  std::shared_ptr<Completer<bool>> gate;
  int stores = 0;
  bool listsByHand = false;
  StreamController<LiveOrderList> today = StreamController<LiveOrderList>::broadcast();
  StreamController<LiveOrderList> unpaid = StreamController<LiveOrderList>::broadcast();
  StreamController<LiveOrderList> uncollected = StreamController<LiveOrderList>::broadcast();

  QCoro::Task<TableSessionModel> attachOrder(OrderModel order, TableSessionModel visit) override {
    // Counted at the call and not after the wait, so a store that is still held already shows in
    // the number.
    ++stores;
    return heldAttach(inner, gate, std::move(order), std::move(visit));
  }
  QCoro::Task<OrderModel> writeTakeoutOrder(OrderModel order) override {
    ++stores;
    return heldTakeout(inner, gate, std::move(order));
  }
  Stream<LiveOrderList> watchOrders(std::string dayId, std::string label) override {
    return listsByHand ? today.stream() : inner->watchOrders(std::move(dayId), std::move(label));
  }
  Stream<LiveOrderList> watchSubmittedOrders(std::string label) override {
    return listsByHand ? unpaid.stream() : inner->watchSubmittedOrders(std::move(label));
  }
  Stream<LiveOrderList> watchUncollectedTakeout(std::string label) override {
    return listsByHand ? uncollected.stream() : inner->watchUncollectedTakeout(std::move(label));
  }

 private:
  // The coroutine frame owns its copies of both pointers, so resetting gate does not take it away
  // from a waiting store.
  static QCoro::Task<TableSessionModel> heldAttach(std::shared_ptr<SalesRepository> inner,
                                                   std::shared_ptr<Completer<bool>> gate, OrderModel order,
                                                   TableSessionModel visit) {
    if (gate) co_await gate->future();
    co_return co_await inner->attachOrder(std::move(order), std::move(visit));
  }
  static QCoro::Task<OrderModel> heldTakeout(std::shared_ptr<SalesRepository> inner,
                                             std::shared_ptr<Completer<bool>> gate, OrderModel order) {
    if (gate) co_await gate->future();
    co_return co_await inner->writeTakeoutOrder(std::move(order));
  }
};

}  // namespace quorvel::testing
