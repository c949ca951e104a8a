/*
 * Wires the order flow's providers to values held in fixture fields and to a sales file whose day
 * is already opened. A test sets those fields, calls start(), drives the flow through flow() and
 * then reads providers or the stored orders. Queued events and virtual time move on in settle(),
 * so results of a write or a stream are read after it. The overrides reach back into the fixture,
 * which therefore has to outlive the container.
 */
#pragma once

// The order flow over a restaurant's real sales file (virtual clock, day 2025-03-08 open), with
// the floor, member, settings and identity given by the test.

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/sales_test_support.h"
#include "gated_sales_repository.h"
#include "core/providers/completer.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/menu/models/menu_item_model.h"
#include "features/orders/providers/order_flow_neighbours.h"
#include "features/orders/providers/order_flow_notifier.h"
#include "features/orders/providers/order_providers.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"
#include "features/tables/providers/table_session_provider.h"
#include "support/member_fixtures.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel::testing {

class FixedTables : public TableNotifier {
 public:
  explicit FixedTables(std::vector<TableModel> tables) : tables_(std::move(tables)) {}
  StoredTables build(Ref&) override { return StoredTables::data(tables_); }

 private:
  std::vector<TableModel> tables_;
};

// Rooms that stay loading while held; release() gives them.
class HeldRooms : public TableRoomsNotifier {
 public:
  // The flag is looked at when the provider is built, so a test sets held before start() to see
  // the loading state.
  StoredRoomList build(Ref&) override { return held ? StoredRoomList::loading() : StoredRoomList::data(rooms); }
  void release() {
    held = false;
    // held is cleared before the rooms are given, so a later rebuild answers with data instead of
    // going back to loading.
    give(StoredRoomList::data(rooms));
  }
  bool held = false;
  std::vector<RoomModel> rooms;
};

// Without a room id the shape and placement stay as the model has them; with one, as for "t2" in
// "room_1", the table is square and placed with zeros.
inline TableModel planTable(const std::string& id, const std::string& name, const std::string& roomId = {}) {
  TableModel table;
  table.id = id;
  table.name = name;
  table.seats = 4;
  if (!roomId.empty()) {
    table.shape = TableShape::square;
    table.placement = TablePlacement{roomId, 0, 0, 0};
  }
  return table;
}

inline MenuItemModel dish(const std::string& id, const std::string& name, double price) {
  MenuItemModel item;
  item.id = id;
  item.name = name;
  item.basePrice = price;
  return item;
}

class OrderFlowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.currencySymbol = "£";
    settings_.taxRate = 0.2;
    settings_.bagFeePerBag = 0.1;
    settings_.deliveryFee = 2.5;
    RoomModel room;
    room.id = "room_1";
    room.name = "Terrace";
    rooms_->rooms = {room};
    // Opens the day on the file itself and not through gated_. A failed assertion in SetUp keeps
    // the test body from running, so no test goes on without an open day.
    ASSERT_TRUE(outcomeOf(files_.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  }
  void TearDown() override {
    // Subscriptions came from container_->listen, so they go before the container is disposed. The
    // container is null when a test never made one.
    subscriptions_.clear();
    if (container_) container_->dispose();
    container_.reset();
  }

  // The order flow's world: the gated sales file, the member, the tables and the station.
  std::vector<ProviderOverride> orderFlowOverrides() {
    // gated_ is built over files_.repo, so both repository providers lead to the same file. The
    // lambdas capture this and read member_, settings_, tables_ and station_ when they run, not
    // when the list is made.
    return {
        files_.reportsHere(),
        currentBusinessIdProvider.overrideWithValue("biz_1"),
        salesRepositoryProvider.overrideWithValue(AsyncValue<SalesRepositoryRef>::data(gated_)),
        realSalesRepositoryProvider.overrideWithValue(files_.repo),
        currentMemberProvider.overrideWith([this](Ref) { return Stream<MaybeMember>::value(memberNow()); }),
        tableMemberProvider.overrideWith([this](Ref&) { return member_; }),
        knownBusinessSettingsProvider.overrideWith([this](Ref&) { return AsyncValue<BusinessSettings>::data(settings_); }),
        currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("uid_sam"); })),
        currentActorNameProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("Sam"); })),
        tableProvider.overrideWith([this] { return std::make_shared<FixedTables>(tables_); }),
        tableRoomsProvider.overrideWith([this] { return rooms_; }),
        deliveryFeeMemoryProvider.overrideWithValue(DeliveryFeeMemory([this](double fee) { return remember(fee); })),
        orderStaleClaimTimeoutProvider.overrideWith([this](Ref&) { return station_; }),
    };
  }

  // The three watched providers stay listened to until TearDown, and the settle() lets their first
  // values arrive before the test acts.
  void start() {
    container_ = std::make_unique<ProviderContainer>(orderFlowOverrides());
    watch(orderControllerProvider);
    watch(tableSessionProvider);
    watch(tableProvider);
    settle();
  }

  // A member that is loading or failed becomes an empty MaybeMember here, while
  // tableMemberProvider hands on member_ with its state intact.
  MaybeMember memberNow() const { return member_.hasValue() ? member_.value() : MaybeMember(); }

  QCoro::Task<void> remember(double fee) {
    // The fee is noted before the gate and the failure, so remembered_ lists attempts, not
    // successes. rememberFails_ is read after the gate, so a test can still choose the outcome
    // while the call waits.
    remembered_.push_back(fee);
    if (auto gate = rememberGate_) co_await gate->future();
    if (rememberFails_) throw FriendlyMessageException("No internet connection. Check your network and try again.");
    co_return;
  }

  // Twenty steps of 50 ms move the clock by one second, far short of the 60 seconds in station_.
  // Events run before each step so that queued work can set its timers first, and the last pass
  // handles what the final step set off.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      files_.clock().advance(std::chrono::milliseconds(50));
    }
    QCoreApplication::processEvents();
  }

  template <class P>
  void watch(const P& provider) {
    subscriptions_.push_back(container_->listen(provider, [](const auto&) {}));
  }

  std::shared_ptr<OrderFlowNotifier> flow() { return container_->read(orderControllerProvider.notifier()); }
  OrderModel draft() { return container_->read(currentOrderProvider); }
  ConfirmedOrders confirmed() { return container_->read(confirmedOrdersProvider); }
  std::vector<std::string> confirmedIds() {
    std::vector<std::string> ids;
    const ConfirmedOrders orders = confirmed();
    // The marker keeps a list that never loaded from passing as an empty one in a comparison.
    if (!orders.hasValue()) return {"<no list>"};
    for (const auto& order : orders.value()) ids.push_back(order.id);
    return ids;
  }

  // The orders of the open day as the file holds them.
  std::vector<OrderModel> storedOrders(const std::string& day = "2025-03-08") {
    // Reads past the gate, from the file. The last emission is the current state; an empty result
    // can also mean that nothing was emitted.
    auto collected = collect(files_.repo->watchOrders(day, "test"));
    settle();
    return collected->values.empty() ? std::vector<OrderModel>{} : collected->values.back().vector();
  }

  ScopedRecordingSink reports_;
  SalesFiles files_;
  // Members are initialised in declaration order, so files_ has to stay above gated_.
  std::shared_ptr<GatedSalesRepository> gated_ = std::make_shared<GatedSalesRepository>(files_.repo);
  BusinessSettings settings_;
  MemberValue member_ = knownMember(false, "active", 20);
  std::vector<TableModel> tables_{planTable("t1", "Table 1"), planTable("t2", "Table 2", "room_1")};
  std::shared_ptr<HeldRooms> rooms_ = std::make_shared<HeldRooms>();
  std::vector<double> remembered_;
  bool rememberFails_ = false;
  std::shared_ptr<Completer<bool>> rememberGate_;
  AsyncValue<std::chrono::seconds> station_ = AsyncValue<std::chrono::seconds>::data(std::chrono::seconds(60));
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> subscriptions_;
};

}  // namespace quorvel::testing
