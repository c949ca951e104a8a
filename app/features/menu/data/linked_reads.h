#pragma once

// What the menu's transaction readers share: reading a set of documents through the
// transaction, all requested before the first is awaited.

#include "core/data/firestore/set_up_write.h"

#include <QCoroTask>

#include <string>
#include <utility>
#include <vector>

namespace quorvel::menu_reads {

// Each id's stored document, in the order of `ids`.
QCoro::Task<std::vector<std::pair<std::string, StoredDocument>>> readAll(SetUpWrite& write,
                                                                         cloud::CollectionReference collection,
                                                                         std::vector<std::string> ids);

// The ids without repeats, first occurrence kept.
std::vector<std::string> withoutRepeats(const std::vector<std::string>& ids);

}  // namespace quorvel::menu_reads
