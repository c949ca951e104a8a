#include "features/shell/providers/neighbour_defaults.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/providers/known.h"
#include "features/tables/providers/table_session_provider.h"

namespace quorvel {

const Provider<TillAccess> shellTillAccessProvider{"shellTillAccessProvider",
                                                   [](Ref& ref) { return ref.watch(tillAccessProvider); }};

const Provider<ShellToday> shellTodayProvider{"shellTodayProvider", [](Ref& ref) {
                                                const BusinessToday today = ref.watch(businessTodayProvider);
                                                return ShellToday{today.openDayId, today.cashOut()};
                                              }};

const Provider<AsyncValue<std::vector<TableSessionModel>>> openVisitsProvider{
    "openVisitsProvider", [](Ref& ref) { return ref.watch(tableSessionProvider); }};

}  // namespace quorvel
