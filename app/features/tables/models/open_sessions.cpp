/*
 * Reduces a list of visits to at most one open visit per table and ranks what decides a table's
 * status. Callers that ask about many tables should build the map once and pass it on, since
 * activeSessionForTable rebuilds it on each call.
 */
#include "features/tables/models/open_sessions.h"

namespace quorvel {

std::map<std::string, TableSessionModel> openSessionsByTable(const std::vector<TableSessionModel>& sessions) {
  std::map<std::string, TableSessionModel> byTable;
  for (const TableSessionModel& session : sessions) {
    if (session.status == TableSessionStatus::closed) continue;
    const auto found = byTable.find(session.tableId);
    if (found == byTable.end()) {
      byTable.emplace(session.tableId, session);
    } else if (session.openedAt > found->second.openedAt) {
      // For one table with opening times 5, 9 and 9, the second replaces the first and the third
      // is dropped.
      found->second = session;
    }
  }
  return byTable;
}

std::optional<TableSessionModel> activeSessionForTable(const std::vector<TableSessionModel>& sessions,
                                                       const std::string& tableId) {
  auto byTable = openSessionsByTable(sessions);
  const auto found = byTable.find(tableId);
  if (found == byTable.end()) return std::nullopt;
  // The map is local and not const, so the visit can be moved out.
  return std::move(found->second);
}

TableStatus liveTableStatus(const std::map<std::string, TableSessionModel>& openSessions,
                            const std::set<std::string>& reservedTableIds, const std::string& tableId) {
  if (openSessions.contains(tableId)) return TableStatus::occupied;
  if (reservedTableIds.contains(tableId)) return TableStatus::reserved;
  return TableStatus::available;
}

}  // namespace quorvel
