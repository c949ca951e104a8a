#pragma once

#include "core/sales_domain/table_session_model.h"
#include "features/tables/models/table_status.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// Table id -> that table's open visit: the one with the latest opening time; on equal times the
// one listed first. Closed visits are skipped.
std::map<std::string, TableSessionModel> openSessionsByTable(const std::vector<TableSessionModel>& sessions);

std::optional<TableSessionModel> activeSessionForTable(const std::vector<TableSessionModel>& sessions,
                                                       const std::string& tableId);

// Occupied with an open visit, else reserved, else available: an open visit wins over a reservation.
TableStatus liveTableStatus(const std::map<std::string, TableSessionModel>& openSessions,
                            const std::set<std::string>& reservedTableIds, const std::string& tableId);

}  // namespace quorvel
