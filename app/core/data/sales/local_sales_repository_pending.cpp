// Operations whose families are still being built; each throws until its own source file lands.
// Remove an operation here when its family's file defines it.
#include "core/data/sales/local_sales_repository.h"

namespace quorvel {

namespace {
// Shared by every stub below. Being marked noreturn, it lets the stream operations end without a
// return statement, and it leaves the co_return after each call in the task operations unreached
// at run time.
[[noreturn]] void notBuilt() { throw StateError("not built yet"); }
}  // namespace

// Takeout.
QCoro::Task<OrderModel> LocalSalesRepository::writeTakeoutOrder(OrderModel) { notBuilt(); co_return {}; }
// The co_return is never reached, but its presence makes the function a coroutine. The StateError
// is therefore stored in the returned task and comes out when the caller awaits it, not at the
// call itself. Without the co_return this would be a plain function that throws before any task
// exists.
QCoro::Task<void> LocalSalesRepository::setTakeoutFulfilment(OrderModel, Fulfilment) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::setTakeoutFulfilmentById(std::string, Fulfilment) { notBuilt(); co_return; }
QCoro::Task<std::vector<OrderModel>> LocalSalesRepository::uncollectedTakeout() { notBuilt(); co_return {}; }
// Holds no co_ keyword, so it is an ordinary function: the StateError leaves the call itself and
// the caller never receives a stream to listen to. A handler placed only on the stream's own
// errors would not see it.
Stream<std::vector<OrderModel>> LocalSalesRepository::watchUncollectedTakeout(std::string) { notBuilt(); }

// Print queue.
QCoro::Task<void> LocalSalesRepository::requestPrint(std::vector<OrderModel>, std::chrono::microseconds) { notBuilt(); co_return; }
QCoro::Task<std::optional<OrderModel>> LocalSalesRepository::claimPrintJob(OrderModel, std::string, std::chrono::microseconds) { notBuilt(); co_return {}; }
QCoro::Task<void> LocalSalesRepository::recordPrintCopies(OrderModel, std::int64_t, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::completePrintJob(OrderModel, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::releasePrintJob(OrderModel, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::failPrintJob(OrderModel, std::string, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::holdPrintedUnrecorded(OrderModel, std::string, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::markPrintCompleted(OrderModel, std::string) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::clearPrintState(OrderModel) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::cancelPrintJobs(std::vector<OrderModel>) { notBuilt(); co_return; }
QCoro::Task<void> LocalSalesRepository::cancelPendingPrintJobs() { notBuilt(); co_return; }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchPrintJobs() { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchExpiredPrintJobs() { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchFailedPrintJobs() { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchHeldPrintJobs() { notBuilt(); }
Stream<std::vector<OrderModel>> LocalSalesRepository::watchPrintQueue(std::optional<std::string>) { notBuilt(); }

}  // namespace quorvel
