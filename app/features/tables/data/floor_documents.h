#pragma once

// The floor plan's cloud reads: the tables and rooms collections, read tolerantly.

#include "core/data/firestore/document_reference.h"
#include "core/data/firestore/set_up_write.h"
#include "core/providers/stream.h"
#include "features/tables/models/floor_plan.h"
#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

namespace cloud {
class CloudClient;
class QuerySnapshot;
}  // namespace cloud

// One snapshot of the rooms collection, duplicate names left out.
struct StoredRooms {
  std::vector<RoomModel> rooms;
  bool fromCache = false;
};

// The readable tables of a snapshot without "takeout", sorted by name in code-unit order.
std::vector<TableModel> tablesOfSnapshot(const cloud::QuerySnapshot& snapshot);
StoredRooms storedRoomsOf(const cloud::QuerySnapshot& snapshot);

// The rooms in their order without those whose name another room holds; each is reported.
std::vector<RoomModel> roomsWithoutDuplicates(const std::vector<RoomModel>& rooms);

// The live stored tables ("table sync": every error passed on, refusals reported here).
Stream<std::vector<TableModel>> watchFirestoreTables(std::shared_ptr<cloud::CloudClient> client,
                                                     const std::string& businessId);
// The live rooms ("rooms": only a refusal passed on, recorded by the listener health).
Stream<StoredRooms> watchFirestoreRooms(std::shared_ptr<cloud::CloudClient> client, const std::string& businessId);

// settings/tableConfig: the marker every floor-plan save reads and replaces, so that two saves
// collide and a save whose answer was lost can tell whether it landed.
cloud::DocumentReference tableConfigDoc(std::shared_ptr<cloud::CloudClient> client, std::string_view businessId);

// The stored plan as a save reads it from the server: every readable document in stored order,
// unreadable ones skipped and reported; nothing else is filtered.
FloorPlan floorPlanOfRows(const QueriedDocuments& tables, const QueriedDocuments& rooms);

}  // namespace quorvel
