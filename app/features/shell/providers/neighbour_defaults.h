#pragma once

// The one place where the shell reads neighbours that are built in their own features: the
// business day and cash, opening hours and the open table visits. Tests override them to drive
// every gate, banner and alert.

#include "features/orders/providers/order_providers.h"
#include "features/compliance/records/records_export.h"
#include "features/compliance/records/records_notice_provider.h"
#include "features/compliance/takings/takings_providers.h"
#include "core/data/sales/open_day.h"
#include "core/data/sales/records_notice.h"
#include "core/data/sales/sales_repository.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/alerts/models/app_alert.h"
#include "core/sales_domain/order_model.h"
#include "features/shell/models/neighbour_states.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/shifts/providers/opening_hours_provider.h"
#include "features/shifts/providers/till_access_provider.h"
#include "features/tables/providers/open_visits_provider.h"
#include "core/sales_domain/table_session_model.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Business day and cash: the till check, the opening hours, the open day and the business day
// now are the business day's own (features/shifts); the shell reads the till and the day through
// these two, so tests can drive them without sales files.
extern const Provider<TillAccess> shellTillAccessProvider;
extern const Provider<ShellToday> shellTodayProvider;
// The records notice, the unsaved closed days, the records save (recordsSaveProvider,
// recordsSaveActionProvider) and today's takings (todayTakingsProvider) are the compliance
// feature's own.

// The open table visits: openVisitsProvider of the tables feature.
// The order flow's confirmed orders: confirmedOrdersProvider of the orders feature.

}  // namespace quorvel
