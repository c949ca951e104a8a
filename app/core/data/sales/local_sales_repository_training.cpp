/*
 * Offers the free training-mode functions as repository tasks: each waits for the ledger file to
 * open, then reads or records the switch in it.
 */
#include "core/data/sales/local_sales_repository.h"

#include "core/ledger/training_switch.h"

namespace quorvel {

QCoro::Task<bool> LocalSalesRepository::readTrainingMode() {
  auto db = co_await ledger_.get();
  co_return quorvel::readTrainingMode(*db);
}

QCoro::Task<void> LocalSalesRepository::recordTrainingSwitch(std::string deviceId, bool on, std::string uid) {
  auto db = co_await ledger_.get();
  quorvel::recordTrainingSwitch(*db, deviceId, on, uid);
}

}  // namespace quorvel
