/*
 * Listens to the restaurant's stored tables and rooms, joins the tables with open visits and
 * reservations into the live floor, and saves floor plan drafts. Each notifier keeps one Listening
 * object per build, and its callbacks change the state only while that object is still the
 * notifier's current one. saveFloorPlan gives the online writer two functions: saveBody reads,
 * checks and writes inside the transaction, and saveLanded looks at a marker document to tell
 * whether a run committed. The save sets no state itself, so a saved plan comes on show through
 * the tables listener.
 */
#include "features/tables/providers/floor_providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/auto_id.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/server_doc.h"
#include "core/data/firestore/refused_listeners.h"
#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/errors/exceptions.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/services/permission_checks.h"
#include "features/tables/models/floor_plan_check.h"
#include "features/tables/models/floor_plan_draft.h"
#include "features/tables/models/floor_tables.h"
#include "features/tables/models/open_sessions.h"
#include "features/tables/models/table_names.h"
#include "features/tables/providers/table_member_provider.h"
#include "features/tables/providers/table_session_provider.h"
#include "features/tables/services/table_delete_rule.h"

#include <algorithm>

namespace quorvel {

// The tables listener of one build; a rebuild or disposal cancels it.
// What arrives while build() is still listening (a shared stream's latest value) becomes
// build()'s own answer; later values go through setState.
template <class S>
struct EarlyAnswer {
  // Set by a list and not by an error, so an error can become the state only while no list has
  // come.
  bool received = false;
  bool building = true;
  std::optional<S> early;

  template <class N>
  void give(N& notifier, S state) {
    // While build() runs, its return value is what will become the state, so the value is held
    // here; of two early values the later one wins.
    if (building) {
      early = std::move(state);
    } else {
      notifier.give(std::move(state));
    }
  }
  S answer(S otherwise) {
    // Must be cleared before build() returns, or later values would sit in early and not reach the
    // notifier.
    building = false;
    return early ? std::move(*early) : std::move(otherwise);
  }
};

struct TableNotifier::Listening : EarlyAnswer<StoredTables> {
  StreamSubscription<std::vector<TableModel>> subscription;
};

struct TableRoomsNotifier::Listening : EarlyAnswer<StoredRoomList> {
  StreamSubscription<StoredRooms> subscription;
};

TableNotifier::~TableNotifier() {
  // The pointer is null before the first build and after a build without a restaurant.
  if (listening_) listening_->subscription.cancel();
}

// Starts over on each rebuild: cancels the previous listener, takes the current restaurant's
// writer and client, and listens again. The answer is what the stream gave at once, or loading.
StoredTables TableNotifier::build(Ref& ref) {
  if (listening_) listening_->subscription.cancel();
  listening_.reset();
  businessId_ = ref.watch(currentBusinessIdProvider);
  writer_ = ref.watch(onlineWriterProvider);
  // Read, not watched: the rule looks up its sales repositories at each call, so it needs no
  // rebuild when they change.
  deleteRule_ = ref.read(tableDeleteRuleProvider);
  // Stays null without a restaurant, so saveFloorPlan refuses instead of writing through the
  // previous client.
  client_.reset();
  // Keeps the member loaded for the save's check.
  ref.listen(tableMemberProvider, [](const MemberValue&) {});
  // No restaurant counts as a known, empty list; loading would not end, as nothing is listened to.
  if (businessId_.empty()) return StoredTables::data({});
  client_ = ref.watch(cloudClientProvider);

  auto listening = std::make_shared<Listening>();
  listening_ = listening;
  // The notifier owns the Listening, which owns the subscription with these callbacks. Strong
  // pointers in them would close a cycle and keep the destructor from running.
  std::weak_ptr<TableNotifier> weak = weak_from_this();
  std::weak_ptr<Listening> weakListening = listening;
  // Gives the notifier only while this build's Listening is still the one it holds. An event left
  // over from an earlier build finds another pointer there and is dropped.
  const auto current = [weak, weakListening]() -> std::shared_ptr<TableNotifier> {
    auto self = weak.lock();
    auto listening = weakListening.lock();
    return self && listening && self->listening_ == listening ? self : nullptr;
  };
  listening->subscription = watchFirestoreTables(client_, businessId_)
                                .listen(
                                    [current](const std::vector<TableModel>& tables) {
                                      if (auto self = current()) {
                                        self->listening_->received = true;
                                        self->listening_->give(*self, StoredTables::data(tables));
                                      }
                                    },
                                    [current](const CaughtError& error) {
                                      // Later errors leave the last list on show while the stream retries.
                                      auto self = current();
                                      if (self && !self->listening_->received)
                                        self->listening_->give(*self, StoredTables::error(error));
                                    });
  ref.onDispose([weakListening] {
    if (auto listening = weakListening.lock()) listening->subscription.cancel();
  });
  return listening->answer(StoredTables::loading());
}

std::string TableNotifier::newTableId() const { return cloud::newAutoId(); }

std::string TableNotifier::newRoomId() const { return cloud::newAutoId(); }

QCoro::Task<void> TableNotifier::checkDeletable(TableModel table) {
  // The rule's coroutine reads its captured container from the function object, so this copy must
  // live across the await even if a rebuild replaces deleteRule_.
  const TableDeleteRule rule = deleteRule_;
  if (!rule) throw StateError("The table store has no delete rule before its first build.");
  const std::optional<std::string> refusal = co_await rule(std::move(table));
  if (refusal) throw FriendlyMessageException(*refusal);
}

// One save of a draft's changes; its token is made on the first run that gets that far and kept
// for every retry, so the landed check can recognise this save's own marker.
struct TableNotifier::Save {
  FloorPlanChanges changes;
  // Held by the save itself, so a rebuild for another restaurant cannot redirect a retry.
  std::string businessId;
  std::shared_ptr<cloud::CloudClient> client;
  cloud::DocumentReference marker;
  // Mutable because the save is shared as const; empty means that no run has reached the writes
  // yet.
  mutable std::optional<std::string> token;
};

// Once the notifier is unmounted its ref is no longer used, and the checks get a loading member
// instead.
MemberValue TableNotifier::member() const {
  return mounted() ? ref().read(tableMemberProvider) : MemberValue::loading();
}

QCoro::Task<void> TableNotifier::saveFloorPlan(FloorPlanChanges changes) {
  if (businessId_.empty() || !writer_ || !client_) throw StateError("There is no restaurant whose floor plan to save.");
  auto save = std::make_shared<const Save>(
      Save{std::move(changes), businessId_, client_, tableConfigDoc(client_, businessId_), std::nullopt});
  // Keeps the notifier alive until the write has settled, even if its provider goes away
  // meanwhile.
  auto self = shared_from_this();
  // saveBody is static and takes both pointers by value, so its coroutine frame owns them and does
  // not depend on this lambda's captures.
  OnlineWriter::Body body = [self, save](SetUpWrite& write) { return saveBody(self, save, write); };
  auto settled = writer_->saveSettling(std::move(body), [save] { return saveLanded(save); });
  co_await settled;
}

// Runs inside the transaction, again after each collision, always on fresh reads.
QCoro::Task<void> TableNotifier::saveBody(std::shared_ptr<TableNotifier> self, std::shared_ptr<const Save> save,
                                          SetUpWrite& write) {
  // Checked first in each run, so a permission that changed between two runs counts for the retry.
  requireSwitch(self->member(), "tablesWrite");
  for (const TableChange& change : save->changes.tables) {
    // A change without an after is a deletion and so must carry a before. One refusal throws and
    // ends the run before anything is written.
    if (change.after) continue;
    auto deletable = self->checkDeletable(*change.before);
    co_await deletable;
  }
  // Read, not used: from here a save by another till makes this transaction collide.
  auto marker = write.read(save->marker);
  co_await marker;

  const cloud::FirestoreBusinessPaths paths(save->client);
  const cloud::CollectionReference tables = paths.tables(save->businessId);
  const cloud::CollectionReference rooms = paths.rooms(save->businessId);
  // Every created id is read before the first is awaited.
  std::vector<QCoro::Task<StoredDocument>> createdReads;
  // A change without a before is a creation. Its id was made on the device, so the server has to
  // be asked whether a document already has it.
  for (const TableChange& change : save->changes.tables)
    if (!change.before) createdReads.push_back(write.read(tables.doc(change.after->id)));
  for (const RoomChange& change : save->changes.rooms)
    if (!change.before) createdReads.push_back(write.read(rooms.doc(change.after->id)));
  bool taken = false;
  // A taken id does not end the loop: with three creations and the second one taken, all three
  // reads are still awaited before the throw below.
  for (auto& read : createdReads) {
    const StoredDocument created = co_await read;
    taken = taken || created.exists;
  }
  // Without this stop the puts below would write over a document that is already stored under the
  // new id.
  if (taken) throw FriendlyMessageException("The floor plan changed on another device.");

  // The check needs the whole plan and not just the changed rows. Firestore also wants a
  // transaction's reads before its writes, so these queries must stay above the first put.
  auto tableQuery = write.queryAll(tables);
  const QueriedDocuments tableRows = co_await tableQuery;
  auto roomQuery = write.queryAll(rooms);
  const QueriedDocuments roomRows = co_await roomQuery;
  // Called for its checks against the server's rows; the writes below take their values from the
  // draft's changes.
  applyFloorPlanChanges(floorPlanOfRows(tableRows, roomRows), save->changes);

  // A new token per run would lose track of a commit: if token A was stored but the reply got
  // lost, a retry holding token B would make saveLanded compare B with A and answer no.
  if (!save->token) save->token = cloud::newAutoId();
  write.put(save->marker,
            cloud::ValueMap{{"updatedAt", cloud::FieldValue::serverTimestamp()}, {"saveToken", *save->token}});
  // An after covers both creating and updating, written as the room's full map; without one the
  // stored room is removed.
  for (const RoomChange& change : save->changes.rooms) {
    if (change.after)
      write.put(rooms.doc(change.after->id), change.after->toMap());
    else
      write.remove(rooms.doc(change.before->id));
  }
  for (const TableChange& change : save->changes.tables) {
    if (change.after)
      write.put(tables.doc(change.after->id), change.after->toMap());
    else
      write.remove(tables.doc(change.before->id));
  }
}

// Whether the marker on the server carries this save's token: an earlier run did commit.
QCoro::Task<bool> TableNotifier::saveLanded(std::shared_ptr<const Save> save) {
  // No token means that no run came as far as its writes, so nothing can have landed and the
  // server need not be asked.
  if (!save->token) co_return false;
  auto read = firestoreServerDoc(save->marker);
  const std::optional<cloud::ValueMap> stored = co_await read;
  if (!stored) co_return false;
  const cloud::Value* token = stored->find("saveToken");
  co_return token && *token == cloud::Value(*save->token);
}

TableRoomsNotifier::~TableRoomsNotifier() {
  if (listening_) listening_->subscription.cancel();
}

// Works like the tables' build, but listens to the shared rooms stream instead of opening a
// listener of its own, and reports to the listener health whether the server answers or refuses.
StoredRoomList TableRoomsNotifier::build(Ref& ref) {
  if (listening_) listening_->subscription.cancel();
  listening_.reset();
  const std::string businessId = ref.watch(currentBusinessIdProvider);
  const std::shared_ptr<SharedLatestStream<StoredRooms>> rooms = ref.watch(roomsStreamProvider);
  const ListenerHealth health = listenerHealth(ref.container(), RefusedListener::rooms);

  auto listening = std::make_shared<Listening>();
  listening_ = listening;
  std::weak_ptr<TableRoomsNotifier> weak = weak_from_this();
  std::weak_ptr<Listening> weakListening = listening;
  const auto current = [weak, weakListening]() -> std::shared_ptr<TableRoomsNotifier> {
    auto self = weak.lock();
    auto listening = weakListening.lock();
    return self && listening && self->listening_ == listening ? self : nullptr;
  };
  listening->subscription = rooms->stream().listen(
      [current, health](const StoredRooms& stored) {
        // A list from the cache does not show that the server accepts the listener, so it does not
        // count as an answer.
        if (!stored.fromCache) health.answered();
        if (auto self = current()) {
          self->listening_->received = true;
          self->listening_->give(*self, StoredRoomList::data(stored.rooms));
        }
      },
      [current, health](const CaughtError& error) {
        // Only a refusal reaches here; the shell's banner lists the rooms as not loaded.
        health.refused(error);
        // A cached list also sets received, so rooms already on show stay there after a refusal.
        auto self = current();
        if (self && !self->listening_->received) self->listening_->give(*self, StoredRoomList::error(error));
      });
  ref.onDispose([weakListening] {
    if (auto listening = weakListening.lock()) listening->subscription.cancel();
  });
  // Without a restaurant the shared stream is empty and gives no list, so loading would last for
  // good.
  return listening->answer(businessId.empty() ? StoredRoomList::data({}) : StoredRoomList::loading());
}

const NotifierProvider<TableNotifier> tableProvider{"tableProvider"};

const Provider<std::shared_ptr<SharedLatestStream<StoredRooms>>> roomsStreamProvider{
    "roomsStreamProvider", [](Ref& ref) {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      // Stays in place when there is no restaurant, so watchers still get a stream object that
      // they can listen to.
      std::function<Stream<StoredRooms>()> source = [] { return Stream<StoredRooms>::empty(); };
      if (!businessId.empty())
        source = [client = ref.watch(cloudClientProvider), businessId] { return watchFirestoreRooms(client, businessId); };
      auto shared = SharedLatestStream<StoredRooms>::create(std::move(source));
      // The callback holds the stream strongly, so it lives at least until it is disposed here.
      ref.onDispose([shared] { shared->dispose(); });
      return shared;
    }};

const NotifierProvider<TableRoomsNotifier> tableRoomsProvider{"tableRoomsProvider"};

const StreamProvider<std::set<std::string>> reservedTablesProvider{"reservedTablesProvider", [](Ref ref) {
  return salesStream(ref.watch(salesRepositoryProvider), [](const SalesRepositoryRef& repository) {
    // Gives one empty set instead of nothing, as the floor below waits for its reservations to be
    // known.
    if (repository->businessId().empty()) return Stream<std::set<std::string>>::value({});
    return repository->watchReservedTables();
  });
}};

const Provider<StoredTables> floorTablesProvider{
    "floorTablesProvider",
    [](Ref& ref) {
      // Nested pairs: first holds the tables, second.first the open visits and second.second the
      // reserved ids. The floor has a value only once all three are known.
      const auto inputs = bothKnown(ref.watch(tableProvider),
                                    bothKnown(ref.watch(tableSessionProvider), ref.watch(reservedTablesProvider)));
      return deriveKnown(inputs, [](const auto& both) {
        return deriveFloorTables(both.second.second, both.second.first, both.first);
      });
    },
    ProviderOptions{.autoDispose = true}};

const ProviderFamily<Provider<AsyncValue<std::optional<TableModel>>>, std::string> tableByIdProvider{
    "tableByIdProvider",
    [](Ref& ref, const std::string& id) -> AsyncValue<std::optional<TableModel>> {
      // Answered before the floor is watched, so takeout is there even while the tables load or
      // have failed.
      if (id == takeoutTableId) return AsyncValue<std::optional<TableModel>>::data(TableModel::takeout());
      // A known value without a table means that the floor has loaded and lacks this id, which
      // differs from loading.
      return deriveKnown(ref.watch(floorTablesProvider), [&](const std::vector<TableModel>& tables) {
        const auto found =
            std::find_if(tables.begin(), tables.end(), [&](const TableModel& table) { return table.id == id; });
        return found == tables.end() ? std::optional<TableModel>() : std::optional<TableModel>(*found);
      });
    },
    ProviderOptions{.autoDispose = true}};

const Provider<AsyncValue<int>> openTablesOnFloorProvider{
    "openTablesOnFloorProvider",
    [](Ref& ref) {
      // Counts the entries grouped by table, not the visits, and does not need the floor plan to
      // be loaded.
      return deriveKnown(ref.watch(tableSessionProvider), [](const std::vector<TableSessionModel>& visits) {
        return static_cast<int>(openSessionsByTable(visits).size());
      });
    },
    ProviderOptions{.autoDispose = true}};

const Provider<TableDeleteRule> tableDeleteRuleProvider{"tableDeleteRuleProvider", [](Ref& ref) {
  // A plain pointer, so the container must outlive each call of the rule, including the time it
  // spends awaiting.
  ProviderContainer* container = &ref.container();
  return TableDeleteRule([container](TableModel table) -> QCoro::Task<std::optional<std::string>> {
    auto active = requireSalesRepository(container->read(salesRepositoryProvider));
    auto real = container->read(realSalesRepositoryProvider);
    return tableDeleteRefusalIn(std::move(active), std::move(real), std::move(table));
  });
}};

void retryFloor(ProviderContainer& container) {
  container.invalidate(tableProvider);
  container.invalidate(tableSessionProvider);
  container.invalidate(reservedTablesProvider);
  // The stream object is shared, so it is made to listen again in place rather than replaced.
  // Without the exists check, the read would create the provider just to retry it.
  if (container.exists(roomsStreamProvider)) container.read(roomsStreamProvider)->resubscribe();
}

TableModel requireTableOnPlan(const Ref& ref, const std::string& tableId) {
  // Reads the stored tables, so the result does not carry the live status that floorTablesProvider
  // derives.
  const std::vector<TableModel> tables = requireKnown(ref.read(tableProvider));
  for (const TableModel& table : tables)
    if (table.id == tableId) return table;
  throw FriendlyMessageException("This table no longer exists.");
}

QCoro::Task<std::string> requireRoomNameOnPlan(Ref ref, TableModel table) {
  if (!table.placement) co_return std::string();
  const StoredRoomList known = ref.read(tableRoomsProvider);
  std::vector<RoomModel> rooms;
  // Known rooms are used at once without suspending; both loading and failed go through
  // awaitKnown.
  if (factState(known) == FactState::known) {
    rooms = known.value();
  } else {
    rooms = co_await awaitKnown(ref, tableRoomsProvider);
  }
  co_return roomNameOf(rooms, table);
}

}  // namespace quorvel
