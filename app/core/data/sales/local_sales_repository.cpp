/*
 * Builds the repository from its two file futures and a clock without waiting for either file; the
 * default clock asks the platform clock at each call.
 */
#include "core/data/sales/local_sales_repository.h"

#include "core/platform/clock.h"

namespace quorvel {

LocalSalesRepository::LocalSalesRepository(std::string businessId, bool training, LedgerFuture ledger,
                                           LedgerFuture dayLedger, ClockFunction clock)
    : businessId_(std::move(businessId)), training_(training), ledger_(std::move(ledger)),
      dayLedger_(std::move(dayLedger)), clock_(std::move(clock)) {}

Instant LocalSalesRepository::systemNow() { return Clock::current().now(); }

}  // namespace quorvel
