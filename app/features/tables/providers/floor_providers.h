#pragma once

// The restaurant's rooms and tables, live from the cloud, with each table's live status from the
// sales file; one table by id; the rule that keeps tables with an open visit or reservation.

#include "core/data/firestore/shared_latest_stream.h"
#include "core/providers/async_value.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"
#include "features/auth/models/member_model.h"
#include "features/tables/data/floor_documents.h"
#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class ProviderContainer;
class OnlineWriter;
class SetUpWrite;
struct FloorPlanChanges;
namespace cloud {
class CloudClient;
}

using StoredTables = AsyncValue<std::vector<TableModel>>;
using StoredRoomList = AsyncValue<std::vector<RoomModel>>;
// Why a table can't be deleted, or none.
using TableDeleteRule = std::function<QCoro::Task<std::optional<std::string>>(TableModel)>;

class TableNotifier : public Notifier<StoredTables>, public std::enable_shared_from_this<TableNotifier> {
 public:
  ~TableNotifier() override;
  StoredTables build(Ref& ref) override;

  // A fresh automatic document id, made on the device without any read or write.
  std::string newTableId() const;
  std::string newRoomId() const;
  // Throws the delete rule's refusal as a FriendlyMessageException.
  QCoro::Task<void> checkDeletable(TableModel table);
  // Stores every change of a draft in one cloud transaction, online only, after checking them
  // against the plan as the server holds it; fails with the text to show.
  QCoro::Task<void> saveFloorPlan(FloorPlanChanges changes);
  void give(StoredTables state) { setState(std::move(state)); }

 private:
  struct Listening;
  struct Save;
  static QCoro::Task<void> saveBody(std::shared_ptr<TableNotifier> self, std::shared_ptr<const Save> save,
                                    SetUpWrite& write);
  static QCoro::Task<bool> saveLanded(std::shared_ptr<const Save> save);
  MemberValue member() const;

  std::string businessId_;
  std::shared_ptr<OnlineWriter> writer_;
  std::shared_ptr<cloud::CloudClient> client_;
  TableDeleteRule deleteRule_;
  std::shared_ptr<Listening> listening_;
};

class TableRoomsNotifier : public Notifier<StoredRoomList>, public std::enable_shared_from_this<TableRoomsNotifier> {
 public:
  ~TableRoomsNotifier() override;
  StoredRoomList build(Ref& ref) override;
  void give(StoredRoomList state) { setState(std::move(state)); }

 private:
  struct Listening;
  std::shared_ptr<Listening> listening_;
};

extern const NotifierProvider<TableNotifier> tableProvider;
extern const Provider<std::shared_ptr<SharedLatestStream<StoredRooms>>> roomsStreamProvider;
extern const NotifierProvider<TableRoomsNotifier> tableRoomsProvider;
extern const StreamProvider<std::set<std::string>> reservedTablesProvider;
extern const Provider<StoredTables> floorTablesProvider;
extern const ProviderFamily<Provider<AsyncValue<std::optional<TableModel>>>, std::string> tableByIdProvider;
extern const Provider<AsyncValue<int>> openTablesOnFloorProvider;
extern const Provider<TableDeleteRule> tableDeleteRuleProvider;

// Reads the floor again: the tables, the open visits, the reservations and the rooms listener.
void retryFloor(ProviderContainer& container);

// The stored table with that id; "This table no longer exists." when the plan lacks it.
TableModel requireTableOnPlan(const Ref& ref, const std::string& tableId);

// The trimmed name of the table's room, waiting for the rooms while they load; empty when the
// table is not placed or its room is gone.
// Fails with the rooms' load error, or when the provider owning `ref` goes away first.
QCoro::Task<std::string> requireRoomNameOnPlan(Ref ref, TableModel table);

}  // namespace quorvel
