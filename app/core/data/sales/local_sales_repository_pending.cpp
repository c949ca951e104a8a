// Operations whose families are still being built; each throws until its own source file lands.
// Remove an operation here when its family's file defines it.
#include "core/data/sales/local_sales_repository.h"

namespace quorvel {

namespace {
[[noreturn]] void notBuilt() { throw StateError("not built yet"); }
}  // namespace

// Records export and notice.
QCoro::Task<RecordsExport> LocalSalesRepository::exportRecords(bool) { notBuilt(); co_return {}; }
QCoro::Task<void> LocalSalesRepository::recordExport(RecordsExport, std::string) { notBuilt(); co_return; }
Stream<RecordsExportStatus> LocalSalesRepository::watchExportStatus() { notBuilt(); }
QCoro::Task<void> LocalSalesRepository::acceptRecordsNotice(int, std::string) { notBuilt(); co_return; }
Stream<RecordsNotice> LocalSalesRepository::watchRecordsNotice() { notBuilt(); }

}  // namespace quorvel
