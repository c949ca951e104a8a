/*
 * Supplies the provider's default export, which reports a StateError and raises it.
 */
#include "core/data/sales/records_export_run.h"

#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"

namespace quorvel {

namespace {

QCoro::Task<void> noRecordsExport() {
  const std::exception_ptr error =
      std::make_exception_ptr(StateError("Exporting the sales records needs the app's records export."));
  ErrorReporter::reportUnexpected(error, QString(), QStringLiteral("export records"));
  std::rethrow_exception(error);
  // Never reached, but its presence makes the function a coroutine, so the exception is kept in
  // the task and raised where it is awaited.
  co_return;
}

}  // namespace

const Provider<RecordsExportAll> recordsExportAllProvider{"recordsExportAllProvider",
                                                          [](Ref&) { return RecordsExportAll(noRecordsExport); }};

}  // namespace quorvel
