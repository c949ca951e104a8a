/*
 * Checks what the floor shows and allows when its data comes from two places: tables and rooms
 * from an in-memory cloud, visits and reservations from the sales files on disk or in training. A
 * test writes documents, calls start() to build the container, watches the providers it needs and
 * calls settle() so that listeners and timers can deliver before it reads. Writes go through the
 * session notifier, which checks the member first, or straight to a sales file to set a scene. The
 * container doesn't exist before start(), so watch() and the reading helpers depend on it.
 */
#include "support/reporting_sink.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"
#include "features/tables/providers/table_session_provider.h"
#include "features/tables/services/table_delete_rule.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/firestore/refused_listeners.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/reporting/crash_sink.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "core/data/sales/sales_test_support.h"
#include "support/member_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;
using testing::dineInOrder;
using testing::outcomeOf;

// A provider that hands out its own Ref, for the look-ups that take one.
const Provider<std::shared_ptr<Ref>> refHolderProvider{"refHolderProvider",
                                                       [](Ref& ref) { return std::make_shared<Ref>(ref); }};

MemberValue activeMember() { return testing::knownMember(false, "active"); }

// The owner's device on an in-memory cloud, and the restaurant's real and training sales files
// (biz_1's files, read here as the owner's restaurant), with a container over both.
class FloorProvidersTest : public ::testing::Test {
 protected:
  // The uid doubles as the restaurant's id and so must be known before the first write. The
  // cash-in is made in the real sales file; the training file gets none here.
  void SetUp() override {
    uid_ = quorvel::testing::runTask(app_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery")).uid;
    write("businesses/" + uid_, ValueMap{{"name", "Bistro"}});
    ASSERT_TRUE(outcomeOf(files_.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  }
  // Subscriptions go before the container they belong to. The container is still null if SetUp
  // stopped early, hence the check.
  void TearDown() override {
    subscriptions_.clear();
    if (container_) container_->dispose();
    container_.reset();
  }

  // The word "owner" is replaced by uid_, because a default argument cannot name a member. An
  // empty string is passed on as it is and means that no restaurant is chosen. With training set,
  // the active file is the training one, while the real file stays reachable through its own
  // provider.
  void start(std::string businessId = "owner", bool training = false) {
    if (businessId == "owner") businessId = uid_;
    auto active = training ? files_.trainingRepo : files_.repo;
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        files_.reportsHere(),
        cloudAppProvider.overrideWithValue(app_),
        currentBusinessIdProvider.overrideWithValue(businessId),
        salesRepositoryProvider.overrideWithValue(AsyncValue<SalesRepositoryRef>::data(active)),
        realSalesRepositoryProvider.overrideWithValue(files_.repo),
        tableMemberProvider.overrideWith([this](Ref&) { return member_; }),
    });
  }

  void write(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(path), std::move(data)}});
  }
  void writeTable(const std::string& id, const std::string& name, std::optional<std::string> roomId = std::nullopt) {
    ValueMap table{{"name", name}, {"seats", 4}};
    // Without a room the document has neither shape nor placement. The call to with() returns a
    // new map, so its result has to be assigned.
    if (roomId)
      table = table.with("shape", "square").with("placement", ValueMap{{"roomId", *roomId}, {"column", 0}, {"row", 0}, {"rotation", 0}});
    write("businesses/" + uid_ + "/tables/" + id, table);
  }
  void writeRoom(const std::string& id, const std::string& name, std::optional<int> position = std::nullopt) {
    ValueMap room{{"name", name}, {"columns", 20}, {"rows", 20}};
    // A room without a position lacks the field altogether; it is not stored as null.
    if (position) room.set("position", *position);
    write("businesses/" + uid_ + "/rooms/" + id, room);
  }

  // Alternates between running queued events and moving the virtual clock, 20 times 50 ms or one
  // second in all, because an event may start a timer and a timer may queue an event. The last
  // call handles what the final step of the clock set off.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      files_.clock().advance(std::chrono::milliseconds(50));
    }
    QCoreApplication::processEvents();
  }

  // Holds the subscription until TearDown, so the provider stays listened to while the test
  // changes its sources.
  template <class P>
  void watch(const P& provider) {
    subscriptions_.push_back(container_->listen(provider, [](const auto&) {}));
  }

  std::vector<std::string> floorIds(TableStatus status) {
    std::vector<std::string> ids;
    const auto floor = container_->read(floorTablesProvider);
    // A floor that has not loaded gives a marker text, so it cannot pass for a floor with no table
    // in this status.
    if (!floor.hasValue()) return {"<not known>"};
    for (const TableModel& table : floor.value())
      if (table.status == status) ids.push_back(table.id);
    return ids;
  }

  std::shared_ptr<TableSessionNotifier> sessions() { return container_->read(tableSessionProvider.notifier()); }

  quorvel::testing::ScopedRecordingSink reports_;
  quorvel::testing::SalesFiles files_;
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  // Initialised from backend_, which therefore has to be declared above it.
  std::shared_ptr<cloud::CloudApp> app_ = backend_->connectDevice();
  std::string uid_;
  // The override in start() reads this when the provider is built, so after changing it a test has
  // to invalidate tableMemberProvider.
  MemberValue member_ = activeMember();
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> subscriptions_;
};

// For calls that throw directly, where outcomeOf serves those that return a task. The fixed text
// for success makes a missing refusal readable in the test output.
std::string messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

TEST_F(FloorProvidersTest, NoRestaurantGivesEmptyListsAtOnce) {
  start("");
  watch(tableProvider);
  watch(tableRoomsProvider);
  // Read before events are processed, so the empty list has to be there at once and not after a
  // loading state.
  EXPECT_TRUE(container_->read(tableProvider).hasValue());
  EXPECT_TRUE(container_->read(tableProvider).value().empty());
  EXPECT_TRUE(container_->read(tableRoomsProvider).value().empty());
  settle();
  EXPECT_TRUE(container_->read(tableRoomsProvider).value().empty());
  // Having no restaurant is a normal state and must not be reported as an error.
  EXPECT_TRUE(reports_.contexts().empty());
}

TEST_F(FloorProvidersTest, TablesSortedWithoutTakeoutAndLookedUpById) {
  writeTable("t2", "b");
  writeTable("t1", "B");
  writeTable("t3", "A 2");
  writeTable("takeout", "Takeout stored by mistake");
  start();
  watch(tableProvider);
  // The constant takeout table is there before anything has loaded.
  const auto takeout = container_->read(tableByIdProvider("takeout"));
  ASSERT_TRUE(takeout.hasValue());
  EXPECT_EQ(takeout.value()->name, "Takeout");
  // Gives the test a Ref, which the look-up functions take in place of the container.
  const auto ref = container_->read(refHolderProvider);
  // Until the list is known, a table cannot be called missing, so the answer is to wait.
  EXPECT_EQ(messageOf([&] { requireTableOnPlan(*ref, "t1"); }), "Still loading. Try again.");

  settle();
  std::vector<std::string> names;
  const StoredTables stored = container_->read(tableProvider);
  for (const TableModel& table : stored.value()) names.push_back(table.name);
  // Written as b, B, A 2 and expected in name order, with the stored takeout document left out.
  EXPECT_EQ(names, (std::vector<std::string>{"A 2", "B", "b"}));
  EXPECT_EQ(requireTableOnPlan(*ref, "t2").name, "b");
  EXPECT_EQ(messageOf([&] { requireTableOnPlan(*ref, "gone"); }), "This table no longer exists.");
  // The look-up by id knows takeout as a constant, but it has no place on the plan, so here it
  // counts as missing.
  EXPECT_EQ(messageOf([&] { requireTableOnPlan(*ref, "takeout"); }), "This table no longer exists.");
  watch(tableByIdProvider("t3"));
  settle();
  EXPECT_EQ(container_->read(tableByIdProvider("t3")).value()->name, "A 2");
}

TEST_F(FloorProvidersTest, AnErrorBeforeTheFirstListShowsAfterItTheListStays) {
  // Refused before the container exists, so the provider meets the error without having had a
  // list.
  backend_->documents()->refuseListeners(cloud::ResourcePath::parse("businesses/" + uid_ + "/tables"));
  start();
  watch(tableProvider);
  settle();
  EXPECT_TRUE(container_->read(tableProvider).hasError());

  // Listeners are allowed before the retry; in the other order the new one would be refused again.
  backend_->documents()->allowListeners();
  writeTable("t1", "Window");
  retryFloor(*container_);
  settle();
  ASSERT_TRUE(container_->read(tableProvider).hasValue());
  // This time a list has already arrived. The failure must leave that list of one table in place
  // and not turn the provider into an error.
  backend_->documents()->breakListeners(cloud::ResourcePath::parse("businesses/" + uid_ + "/tables"));
  settle();
  const auto after = container_->read(tableProvider);
  EXPECT_FALSE(after.hasError());
  ASSERT_TRUE(after.hasValue());
  EXPECT_EQ(after.value().size(), 1u);
}

TEST_F(FloorProvidersTest, RoomsRefusedReachListenerHealthAndDuplicatesAreReported) {
  // Terrace and TER RACE count as one name, since neither case nor the space makes a difference.
  // Position 0 puts r2 ahead of r1, so r1 is the one dropped, and r3, without a position, comes
  // after the numbered room.
  writeRoom("r1", "Terrace", 1);
  writeRoom("r2", "TER RACE", 0);
  writeRoom("r3", "Bar");
  backend_->documents()->refuseListeners(cloud::ResourcePath::parse("businesses/" + uid_ + "/rooms"));
  start();
  watch(tableRoomsProvider);
  settle();
  EXPECT_TRUE(container_->read(tableRoomsProvider).hasError());
  // The refusal also has to reach the provider that collects refused listeners, not just the one
  // that holds the rooms.
  EXPECT_TRUE(container_->read(refusedListenersProvider).contains(RefusedListener::rooms));

  backend_->documents()->allowListeners();
  retryFloor(*container_);
  settle();
  const auto rooms = container_->read(tableRoomsProvider);
  ASSERT_TRUE(rooms.hasValue());
  std::vector<std::string> ids;
  for (const RoomModel& room : rooms.value()) ids.push_back(room.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"r2", "r3"}));  // r2 comes first in display order
  // The entry must disappear once the rooms have loaded, or the refusal would still be shown after
  // recovery.
  EXPECT_FALSE(container_->read(refusedListenersProvider).contains(RefusedListener::rooms));
  EXPECT_NE(std::find(reports_.contexts().begin(), reports_.contexts().end(), "rooms: skipped duplicate room r1"),
            reports_.contexts().end());
}

// Keeps each report's message and context.
class MessageSink final : public CrashSink {
 public:
  std::vector<std::pair<std::string, std::string>> reports;
  void submit(std::exception_ptr error, QString, QString context, bool) override {
    try {
      // An exception_ptr gives no access to what it holds, so it is thrown again to read its
      // message.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      reports.emplace_back(e.what(), context.toStdString());
    }
  }
  QCoro::Task<void> upload(std::exception_ptr error, QString stack, QString context, bool fatal) override {
    // Files the report the same way as submit(), so a test sees it whichever route it took.
    submit(error, stack, context, fatal);
    co_return;
  }
};

TEST(RoomsWithoutDuplicates, ReportsEachDuplicateWithTheKeptRoom) {
  auto sink = std::make_shared<MessageSink>();
  // Sends reports to this sink until it is reset. The reset comes before the first ASSERT, which
  // could leave the test early with the sink still installed.
  quorvel::testing::reportToSink(sink);
  const std::vector<RoomModel> rooms = {RoomModel{"r1", "Bar", 12, 12, std::nullopt},
                                        RoomModel{"r2", "BAR", 12, 12, std::nullopt},
                                        RoomModel{"r3", "Patio", 12, 12, std::nullopt}};
  const std::vector<RoomModel> kept = roomsWithoutDuplicates(rooms);
  quorvel::testing::reportToSink(nullptr);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, "r2");  // "BAR" sorts before "Bar" as written
  EXPECT_EQ(kept[1].id, "r3");
  ASSERT_EQ(sink->reports.size(), 1u);
  // The report names the room dropped and the one kept, both as written, so that the clash can be
  // found by hand.
  EXPECT_EQ(sink->reports[0].first, "room \"Bar\" has the name of room r2 (\"BAR\")");
  EXPECT_EQ(sink->reports[0].second, "rooms: skipped duplicate room r1");
}

TEST_F(FloorProvidersTest, RoomNameWaitsForTheRooms) {
  // Stored with spaces around it; the name is expected without them.
  writeRoom("r1", "  Patio ");
  start();
  TableModel table;
  table.id = "t1";
  table.shape = TableShape::square;
  const auto ref = container_->read(refHolderProvider);
  // A table with no placement belongs to no room, and the answer is an empty name, not an error.
  EXPECT_EQ(quorvel::testing::runTask(requireRoomNameOnPlan(*ref, table)), "");
  table.placement = TablePlacement{"r1", 0, 0, 0};
  // Nothing watches the rooms in this test, so the look-up has to get them itself and wait for the
  // first list.
  EXPECT_EQ(quorvel::testing::runTask(requireRoomNameOnPlan(*ref, table)), "Patio");  // waits while loading
  // A room that is not in the loaded list gives an empty name as well.
  table.placement->roomId = "gone";
  EXPECT_EQ(quorvel::testing::runTask(requireRoomNameOnPlan(*ref, table)), "");
}

TEST_F(FloorProvidersTest, StatusFollowsVisitsAndReservationsLive) {
  writeTable("t1", "One");
  writeTable("t2", "Two");
  start();
  watch(floorTablesProvider);
  watch(openTablesOnFloorProvider);
  settle();
  EXPECT_EQ(floorIds(TableStatus::available), (std::vector<std::string>{"t1", "t2"}));

  auto notifier = sessions();
  quorvel::testing::runTask(notifier->setTableReserved("t1", true));
  quorvel::testing::runTask(notifier->setTableReserved("t2", true));
  // Returns a visit to file the order under. It is attached to the table by the next call, which
  // makes t1 occupied.
  const TableSessionModel visit = notifier->sessionForOrder("t1");
  quorvel::testing::runTask(notifier->attachOrder(dineInOrder("order_1", "One", {{"Soup", 1, 4.5}}), visit));
  settle();
  EXPECT_EQ(floorIds(TableStatus::occupied), (std::vector<std::string>{"t1"}));  // an open visit wins
  EXPECT_EQ(floorIds(TableStatus::reserved), (std::vector<std::string>{"t2"}));
  // Counts tables with an open visit; t2 is reserved and adds nothing.
  EXPECT_EQ(container_->read(openTablesOnFloorProvider).value(), 1);
  // While a visit is open, asking again gives that visit and not a new one, so later orders join
  // it.
  EXPECT_EQ(notifier->sessionForOrder("t1").id, visit.id);

  // Closing needs the order paid or voided first; voided, the close frees the reservation too.
  EXPECT_EQ(outcomeOf(notifier->closeActiveSessionForTable("t1")).kind, "friendly");
  quorvel::testing::runTask(files_.repo->voidOrderById("order_1", "Sam", "wrong table", "uid_sam"));
  quorvel::testing::runTask(notifier->closeActiveSessionForTable("t1"));
  settle();
  // Closing the visit also removed the reservation made for t1 at the start. Without that, t1
  // would fall back to reserved, as t2 still is.
  EXPECT_EQ(floorIds(TableStatus::available), (std::vector<std::string>{"t1"}));
  EXPECT_EQ(container_->read(openTablesOnFloorProvider).value(), 0);
}

TEST_F(FloorProvidersTest, ApplyTableStatus) {
  start();
  watch(tableSessionProvider);
  settle();
  auto notifier = sessions();
  // Reserving an occupied table closes its visit, then reserves it.
  quorvel::testing::runTask(notifier->attachOrder(dineInOrder("order_1", "One", {{"Soup", 1, 4.5}}),
                                                 notifier->sessionForOrder("t1")));
  // The change of status closes the visit, and a visit with an unsettled order cannot be closed,
  // so the order is voided first.
  quorvel::testing::runTask(files_.repo->voidOrderById("order_1", "Sam", "mistake", "uid_sam"));
  settle();
  quorvel::testing::runTask(notifier->applyTableStatus("t1", TableStatus::reserved));
  settle();
  // The closed visit is checked in the file itself, because the reserved status alone would not
  // show it.
  EXPECT_TRUE(quorvel::testing::runTask(files_.repo->openSessions()).empty());
  // Keeps collecting each set the stream sends, so the last value after a settle() is the current
  // one.
  const auto reserved = quorvel::testing::collect(files_.repo->watchReservedTables());
  settle();
  ASSERT_FALSE(reserved->values.empty());
  EXPECT_EQ(reserved->values.back(), (std::set<std::string>{"t1"}));

  // Available on a reserved table frees it; on a table with neither it changes nothing.
  quorvel::testing::runTask(notifier->applyTableStatus("t1", TableStatus::available));
  // t9 has neither a visit nor a reservation. The call must go through without throwing.
  quorvel::testing::runTask(notifier->applyTableStatus("t9", TableStatus::available));
  settle();
  EXPECT_EQ(reserved->values.back(), std::set<std::string>{});
}

TEST_F(FloorProvidersTest, EveryWriteChecksTheMemberWithItsVerb) {
  start();
  watch(tableSessionProvider);
  settle();
  // The providers are started with an active member and the account is made inactive afterwards,
  // so the check has to happen at the time of the write.
  member_ = testing::knownMember(false, "inactive");
  container_->invalidate(tableMemberProvider);
  auto notifier = sessions();
  const auto refusal = [](const std::string& verb) {
    return "Can't " + verb + ": your account is not active in this restaurant. Ask the owner.";
  };
  // Asking for a visit is not refused, as it is evaluated outside outcomeOf; the refusal comes
  // from attaching the order.
  EXPECT_EQ(outcomeOf(notifier->attachOrder(dineInOrder("o", "One", {{"Soup", 1, 1.0}}), notifier->sessionForOrder("t1")))
                .message,
            refusal("place orders"));
  EXPECT_EQ(outcomeOf(notifier->closeActiveSessionForTable("t1")).message, refusal("close tables"));
  EXPECT_EQ(outcomeOf(notifier->applyTableStatus("t1", TableStatus::reserved)).message, refusal("change table status"));
  // One method with two verbs: the flag decides between "reserve tables" and "free tables".
  EXPECT_EQ(outcomeOf(notifier->setTableReserved("t1", true)).message, refusal("reserve tables"));
  EXPECT_EQ(outcomeOf(notifier->setTableReserved("t1", false)).message, refusal("free tables"));
  member_ = MemberValue::loading();
  container_->invalidate(tableMemberProvider);
  EXPECT_EQ(outcomeOf(notifier->setTableReserved("t1", true)).message, "Still loading. Try again.");
}

TEST_F(FloorProvidersTest, NewVisitIdsNeverRepeatWhileTheClockStandsStill) {
  start();
  watch(tableSessionProvider);
  settle();
  auto notifier = sessions();
  // The virtual clock does not move between these calls.
  const TableSessionModel first = notifier->sessionForOrder("t1");
  const TableSessionModel second = notifier->sessionForOrder("t2");
  // The time of opening is the same for both, so it cannot be all that the id is made of. With
  // equal ids the second order would join the first table's visit.
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(first.openedAt, second.openedAt);
  // Searching backwards from position 0 finds the text at the very start or not at all, which
  // makes this a test of the prefix.
  EXPECT_EQ(first.id.rfind("session_", 0), 0u);
  const auto a = quorvel::testing::runTask(notifier->attachOrder(dineInOrder("order_a", "One", {{"Soup", 1, 1.0}}), first));
  const auto b = quorvel::testing::runTask(notifier->attachOrder(dineInOrder("order_b", "Two", {{"Tea", 1, 1.0}}), second));
  EXPECT_EQ(a.tableId, "t1");
  EXPECT_EQ(b.tableId, "t2");  // not filed under the first table's visit
  EXPECT_EQ(b.orderIds, std::vector<std::string>{"order_b"});
}

TEST_F(FloorProvidersTest, DeleteRefusalsInTheirOrder) {
  TableModel table;
  table.id = "t1";
  table.name = "Window";
  // The first argument is the active file and the second is the real one, so each call below
  // varies just which file is active. A result of nullopt means that the table may be deleted.
  const auto refusalIn = [&](auto active) {
    return quorvel::testing::runTask(tableDeleteRefusalIn(active, files_.repo, table));
  };
  EXPECT_EQ(refusalIn(files_.repo), std::nullopt);
  // Reserved only in the training file: asked only while training.
  ASSERT_TRUE(outcomeOf(files_.trainingRepo->setTableReserved("t1", true)).ok());
  EXPECT_EQ(refusalIn(files_.repo), std::nullopt);
  // The same reservation now counts, because the training file is the active one.
  EXPECT_EQ(refusalIn(files_.trainingRepo), "Window is reserved. Set it to Available first.");
  // An open visit (in the real file) comes before the training file's reservation.
  quorvel::testing::runTask(files_.repo->attachOrder(dineInOrder("order_1", "Window", {{"Soup", 1, 4.5}}),
                                                     quorvel::testing::newVisit("session_1", "t1")));
  // t1 now has both obstacles, an open visit in the real file and a reservation in the training
  // file. The visit is named first, even while training.
  EXPECT_EQ(refusalIn(files_.trainingRepo), "Settle or close this table before deleting it.");

  // The container is first needed here, to ask the same question through the notifier with
  // training active.
  start("owner", true);
  auto notifier = container_->read(tableProvider.notifier());
  EXPECT_EQ(outcomeOf(notifier->checkDeletable(table)).message, "Settle or close this table before deleting it.");
  // t2 has neither a visit nor a reservation in either file, so the check lets it through.
  table.id = "t2";
  EXPECT_TRUE(outcomeOf(notifier->checkDeletable(table)).ok());
  EXPECT_EQ(notifier->newTableId().size(), 20u);
  // Two ids made one after the other must differ, even though one is for a table and the other for
  // a room.
  EXPECT_NE(notifier->newTableId(), notifier->newRoomId());
}

}  // namespace
}  // namespace quorvel
