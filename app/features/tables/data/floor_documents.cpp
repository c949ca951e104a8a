/*
 * Reads the stored tables and rooms into models along two paths. The watch functions follow a
 * collection live: a resilient stream of snapshots goes through a parser that also filters, so
 * tables lose takeout and gain an order, and rooms lose repeated names. floorPlanOfRows serves a
 * save instead and hands over the parsed rows unfiltered and unsorted. On both paths the document
 * id is put into the data under "id" before fromMap reads it, because the models take their id
 * from that map.
 */
#include "features/tables/data/floor_documents.h"

#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "features/tables/models/table_names.h"

#include <algorithm>

namespace quorvel {

std::vector<TableModel> tablesOfSnapshot(const cloud::QuerySnapshot& snapshot) {
  std::vector<TableModel> tables = cloud::parseSnapshotDocs(
      snapshot,
      [](const std::string& id, const cloud::ValueMap& data) { return TableModel::fromMap(data.with("id", id)); },
      "table sync");
  std::erase_if(tables, [](const TableModel& table) { return table.isTakeout(); });
  // Stable, so tables with equal names keep the order the snapshot gave them.
  std::stable_sort(tables.begin(), tables.end(),
                   [](const TableModel& a, const TableModel& b) { return codeUnitLess(a.name, b.name); });
  return tables;
}

std::vector<RoomModel> roomsWithoutDuplicates(const std::vector<RoomModel>& rooms) {
  // The pairs are worked out from the untouched argument while this copy shrinks, so one removal
  // can't change which rooms the later pairs name.
  std::vector<RoomModel> kept = rooms;
  for (const DuplicateRoom& pair : duplicateRooms(rooms)) {
    const std::string message = "room \"" + pair.duplicate.name + "\" has the name of room " + pair.kept.id + " (\"" +
                                pair.kept.name + "\")";
    ErrorReporter::report(std::make_exception_ptr(StateError(message)), QString(),
                          QString::fromStdString("rooms: skipped duplicate room " + pair.duplicate.id));
    // Matches by id, not by name: the room that keeps the name would otherwise go too.
    std::erase_if(kept, [&](const RoomModel& room) { return room.id == pair.duplicate.id; });
  }
  return kept;
}

StoredRooms storedRoomsOf(const cloud::QuerySnapshot& snapshot) {
  std::vector<RoomModel> rooms = cloud::parseSnapshotDocs(
      snapshot,
      [](const std::string& id, const cloud::ValueMap& data) { return RoomModel::fromMap(data.with("id", id)); },
      "rooms");
  // fromCache goes along with the rooms, so a listener can tell a locally cached list from one the
  // server has confirmed.
  return StoredRooms{roomsWithoutDuplicates(rooms), snapshot.metadata().fromCache};
}

Stream<std::vector<TableModel>> watchFirestoreTables(std::shared_ptr<cloud::CloudClient> client,
                                                     const std::string& businessId) {
  const cloud::Query query = cloud::FirestoreBusinessPaths(std::move(client)).tables(businessId);
  // The lambda owns a copy of the query, as it can be called after this function has returned.
  return resilientStream<cloud::QuerySnapshot>([query] { return snapshotsOf(query); }, "table sync")
      .map(&tablesOfSnapshot);
}

Stream<StoredRooms> watchFirestoreRooms(std::shared_ptr<cloud::CloudClient> client, const std::string& businessId) {
  const cloud::Query query = cloud::FirestoreBusinessPaths(std::move(client)).rooms(businessId);
  // With metadata changes included, a snapshot also arrives when nothing but its cache state
  // changed. Without them, fromCache could stay true after the server confirmed an unchanged list.
  return resilientStream<cloud::QuerySnapshot>([query] { return snapshotsOf(query, cloud::MetadataChanges::include); },
                                               "rooms", {.forwardErrors = false, .refusalReport = RefusalReport::byRecord})
      .map(&storedRoomsOf);
}

cloud::DocumentReference tableConfigDoc(std::shared_ptr<cloud::CloudClient> client, std::string_view businessId) {
  return cloud::FirestoreBusinessPaths(std::move(client)).settings(businessId).doc("tableConfig");
}

// Duplicate room names and takeout stay in this plan, so it can differ from what the live streams
// show.
FloorPlan floorPlanOfRows(const QueriedDocuments& tables, const QueriedDocuments& rooms) {
  const auto entries = [](const QueriedDocuments& rows) {
    std::vector<cloud::DocumentEntry> out;
    out.reserve(rows.size());
    for (const auto& [data, id] : rows) out.push_back(cloud::DocumentEntry{data, id});
    return out;
  };
  FloorPlan plan;
  plan.tables = cloud::parseEach(
      entries(tables),
      [](const std::string& id, const cloud::ValueMap& data) { return TableModel::fromMap(data.with("id", id)); },
      "table sync");
  plan.rooms = cloud::parseEach(
      entries(rooms),
      [](const std::string& id, const cloud::ValueMap& data) { return RoomModel::fromMap(data.with("id", id)); },
      "rooms");
  return plan;
}

}  // namespace quorvel
