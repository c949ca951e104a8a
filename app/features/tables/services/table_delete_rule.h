#pragma once

#include "features/tables/models/table_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class SalesRepository;

// name + " is reserved. Set it to Available first."
std::string tableReservedRefusal(const std::string& tableName);

// Why the table can't be deleted, or none. Open visits are looked for in the real file and then
// the active one (when it is another, the training file) before any reservation is.
QCoro::Task<std::optional<std::string>> tableDeleteRefusalIn(std::shared_ptr<SalesRepository> active,
                                                             std::shared_ptr<SalesRepository> real, TableModel table);

}  // namespace quorvel
