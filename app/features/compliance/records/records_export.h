#pragma once

// Saving the sales file's day sheets into Documents, the controller that runs those saves one at
// a time, the listing of sheets already saved and the closed days still unsaved.

#include "core/data/sales/records_export_run.h"
#include "core/data/sales/records_export_status.h"
#include "core/platform/downloads_sink_io.h"
#include "core/platform/exported_files.h"
#include "core/providers/async_value.h"
#include "core/providers/future_provider.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/compliance/records/records_save_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class SalesRepository;
class ProviderContainer;

struct RecordsExportOutcome {
  ExportDestination destination;
};

using ExportFileSink = std::function<QCoro::Task<ExportDestination>(std::vector<ExportFile>)>;

// saveExportFiles by default, in the environment of the container's process state.
extern const Provider<ExportFileSink> exportFileSinkProvider;

// The environment of the container's process state, as it stands now.
RunningEnvironment runningEnvironmentOf(const Ref& ref);

// Exports the changed days (or all), hands the sheets to the sink and records the export, also
// when there was no sheet. A sink failure leaves the export unrecorded. The sheets' folders need
// the running environment.
QCoro::Task<RecordsExportOutcome> performRecordsExport(bool allDays, std::shared_ptr<SalesRepository> repository,
                                                       ExportFileSink sink, std::string uid,
                                                       RunningEnvironment running);

// Runs the saves of the real sales file: `save` (changed days, its end kept in the state) and
// `exportAll` (every day); a second call of either joins the one running.
class RecordsSaveController : public Notifier<RecordsSaveState>,
                              public std::enable_shared_from_this<RecordsSaveController> {
 public:
  RecordsSaveState build(Ref& ref) override;
  // None on success, else the text staff read; never throws.
  QCoro::Task<std::optional<QString>> save();
  QCoro::Task<RecordsExportOutcome> exportAll();

  struct Runs;

 private:
  std::shared_ptr<Runs> runs_;
};

extern const NotifierProvider<RecordsSaveController> recordsSaveProvider;
// Calls save and forgets its result (the shell's banner reads the state).
extern const Provider<std::function<void()>> recordsSaveActionProvider;
// The export of every day that screens below this feature run (recordsExportAllProvider):
// exportAll of recordsSaveProvider.
ProviderOverride recordsExportAllOfThisApp();

// Lists Documents/<sales data folder> recursively, files only, links skipped, newest first.
ExportedFiles exportedFilesIn(const QString& documentsPath, const RunningEnvironment& running);
using ExportedFilesReader = std::function<ExportedFiles()>;
// Lists the Documents folder of the container's process state by default.
extern const Provider<ExportedFilesReader> exportedFilesReaderProvider;
// The listing for the current mode: training sheets only in training, the others otherwise.
extern const FutureProvider<ExportedFiles> exportedFilesProvider;
ExportedFiles filesForMode(ExportedFiles listing, bool training, const RunningEnvironment& running);

extern const StreamProvider<RecordsExportStatus> realRecordsExportStatusProvider;
// Days changed since the last export, without the open day, ascending.
extern const Provider<std::vector<std::string>> unsavedClosedDaysProvider;

}  // namespace quorvel
