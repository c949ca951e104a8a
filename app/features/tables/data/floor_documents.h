#pragma once

// The floor plan's cloud reads: the tables and rooms collections, read tolerantly.

#include "core/providers/stream.h"
#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"

#include <memory>
#include <string>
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

}  // namespace quorvel
