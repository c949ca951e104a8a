/*
 * Passes the till check and the business day on to the shell by watching their own providers, so a
 * change there recomputes the value here.
 */
#include "features/shell/providers/neighbour_defaults.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/providers/known.h"

namespace quorvel {

const Provider<TillAccess> shellTillAccessProvider{"shellTillAccessProvider",
                                                   [](Ref& ref) { return ref.watch(tillAccessProvider); }};

const Provider<ShellToday> shellTodayProvider{"shellTodayProvider", [](Ref& ref) {
                                                const BusinessToday today = ref.watch(businessTodayProvider);
                                                // The cash-out phase is judged at the time held in
                                                // `today`, so it moves on only with a new value from
                                                // businessTodayProvider.
                                                return ShellToday{today.openDayId, today.cashOut()};
                                              }};

}  // namespace quorvel
