#pragma once

#include "features/tables/models/table_model.h"
#include "core/sales_domain/table_session_model.h"

#include <set>
#include <string>
#include <vector>

namespace quorvel {

// Each table with its live status: occupied with an open visit, else reserved, else available.
std::vector<TableModel> deriveFloorTables(const std::set<std::string>& reserved,
                                          const std::vector<TableSessionModel>& visits,
                                          const std::vector<TableModel>& tables);

}  // namespace quorvel
