/*
 * Passes the floor's open visits through unchanged, under a provider that can be overridden by
 * itself.
 */
#include "features/tables/providers/open_visits_provider.h"

#include "features/tables/providers/table_session_provider.h"

namespace quorvel {

const Provider<AsyncValue<std::vector<TableSessionModel>>> openVisitsProvider{
    "openVisitsProvider", [](Ref& ref) { return ref.watch(tableSessionProvider); }};

}  // namespace quorvel
