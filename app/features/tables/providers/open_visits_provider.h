#pragma once

// The open table visits as the floor has them, for the pages that show them beside other things
// (the home page, the shell). Tests override it to drive those pages without sales files.

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/sales_domain/table_session_model.h"

#include <vector>

namespace quorvel {

extern const Provider<AsyncValue<std::vector<TableSessionModel>>> openVisitsProvider;

}  // namespace quorvel
