/*
 * Lays live status over a list of tables. The visits are indexed once, then each table is copied
 * in order with a status worked out from its id alone, whatever status it held before.
 */
#include "features/tables/models/floor_tables.h"

#include "features/tables/models/open_sessions.h"

namespace quorvel {

std::vector<TableModel> deriveFloorTables(const std::set<std::string>& reserved,
                                          const std::vector<TableSessionModel>& visits,
                                          const std::vector<TableModel>& tables) {
  const auto open = openSessionsByTable(visits);
  std::vector<TableModel> floor;
  floor.reserve(tables.size());
  for (const TableModel& table : tables)
    floor.push_back(table.copyWith(std::nullopt, std::nullopt, liveTableStatus(open, reserved, table.id)));
  return floor;
}

}  // namespace quorvel
