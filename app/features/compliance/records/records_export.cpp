/*
 * Writes sales sheets out through a file sink, records the export in the repository and lists the
 * files already saved. performRecordsExport does the work for the repository it is given;
 * RecordsSaveController runs it on the real one and lets callers who ask during a run share its
 * result. A save turns failure into text, while a full export raises it. A run that succeeds also
 * invalidates the file listing, so it is read again. The last providers narrow that listing to the
 * current mode and name the closed days still waiting to be saved.
 */
#include "features/compliance/records/records_export.h"

#include "core/data/sales/sales_file_names.h"
#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/platform/folder_roots.h"
#include "core/platform/app_environment.h"
#include "core/platform/sales_data_folder.h"
#include "core/providers/completer.h"
#include "core/providers/known.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/shifts/providers/business_today_provider.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace quorvel {

namespace {

// Added only to text that is shown. The folder itself is named by salesDataTrainingFolder.
const QString kTrainingSuffix = QStringLiteral(" › TRAINING");

// What a run needs from the container, read before it starts, so the export can finish even if the
// provider is disposed meanwhile.
struct RunInputs {
  std::shared_ptr<SalesRepository> repository;
  ExportFileSink sink;
  std::string uid;
  RunningEnvironment running;
};

RunInputs runInputsOf(const Ref& ref) {
  return {ref.read(realSalesRepositoryProvider), ref.read(exportFileSinkProvider),
          ref.read(currentUidProvider)().value_or(""), runningEnvironmentOf(ref)};
}

// The run behind both entry points: reported once with its context, then raised again.
QCoro::Task<RecordsExportOutcome> runExport(bool allDays, RunInputs inputs) {
  try {
    auto exporting = performRecordsExport(allDays, std::move(inputs.repository), std::move(inputs.sink),
                                          std::move(inputs.uid), inputs.running);
    // Awaited inside the try; handing the task on unawaited would let its failure pass the catch
    // by.
    co_return co_await std::move(exporting);
  } catch (...) {
    ErrorReporter::report(std::current_exception(), QString(),
                          allDays ? QStringLiteral("export records") : QStringLiteral("save day records"));
    throw;
  }
}

}  // namespace

const Provider<ExportFileSink> exportFileSinkProvider{"exportFileSinkProvider", [](Ref& ref) {
  std::shared_ptr<ProcessState> process = ref.read(processStateProvider);
  // The sink holds the process state and not the ref, so it still works after this provider is
  // gone.
  return ExportFileSink([process](std::vector<ExportFile> files) {
    return saveExportFiles(std::move(files), process);
  });
}};

RunningEnvironment runningEnvironmentOf(const Ref& ref) {
  return ref.read(processStateProvider)->part<RunningEnvironment>();
}

// Reads the sheets, writes them, then records the export, in that order: a failed write throws
// before recordExport, so days that never reached the folder aren't recorded as exported. With no
// sheets nothing is written and the general location is shown, but the export is still recorded.
QCoro::Task<RecordsExportOutcome> performRecordsExport(bool allDays, std::shared_ptr<SalesRepository> repository,
                                                       ExportFileSink sink, std::string uid,
                                                       RunningEnvironment running) {
  auto reading = repository->exportRecords(allDays);
  RecordsExport exported = co_await std::move(reading);
  ExportDestination destination;
  if (exported.sheets.empty()) {
    destination.displayText = salesDataLocation(running);
  } else {
    std::vector<ExportFile> files;
    files.reserve(exported.sheets.size());
    for (const DailySalesSheet& sheet : exported.sheets) files.push_back(sheet.exportFile(running));
    auto saving = sink(std::move(files));
    destination = co_await std::move(saving);
  }
  // Read here because exported is moved from on the next line.
  const bool training = exported.training;
  auto recording = repository->recordExport(std::move(exported), uid);
  co_await std::move(recording);
  if (training) destination.displayText += kTrainingSuffix;
  co_return RecordsExportOutcome{destination};
}

// One slot for each kind of run; a filled slot means that run is under way. The coroutines share
// ownership, since they can outlive the controller.
struct RecordsSaveController::Runs {
  std::optional<Completer<std::optional<QString>>> save;
  std::optional<Completer<RecordsExportOutcome>> all;
};

RecordsSaveState RecordsSaveController::build(Ref&) {
  // If build runs again the slots are kept, so a run in progress can still be joined and
  // completed.
  if (!runs_) runs_ = std::make_shared<Runs>();
  return RecordsSaveState{};
}

namespace {

QCoro::Task<void> runSave(std::weak_ptr<RecordsSaveController> weak, std::shared_ptr<RecordsSaveController::Runs> runs,
                          RunInputs inputs, Ref ref, std::function<void(RecordsSaveState)> setState) {
  std::optional<QString> result;
  std::optional<RecordsSaveState> next;
  try {
    auto running = runExport(false, std::move(inputs));
    const RecordsExportOutcome outcome = co_await std::move(running);
    next = RecordsSaveState{false, std::nullopt, outcome.destination.displayText};
  } catch (...) {
    result = friendlyError(std::current_exception(), QStringLiteral("Couldn't save sales."));
    next = RecordsSaveState{false, result, std::nullopt};
  }
  // The slot is emptied and the state set before the completer is completed. Someone who calls
  // save() again on waking then starts a new run instead of joining the finished one, and finds
  // the state up to date.
  Completer<std::optional<QString>> done = *runs->save;
  runs->save.reset();
  // Only the state and the listing depend on the controller still being mounted. The completer is
  // completed either way, or those waiting would hang.
  if (auto self = weak.lock(); self && self->mounted()) {
    setState(*next);
    if (!result) ref.invalidate(exportedFilesProvider);
  }
  done.complete(result);
}

QCoro::Task<void> runAll(std::weak_ptr<RecordsSaveController> weak, std::shared_ptr<RecordsSaveController::Runs> runs,
                         RunInputs inputs, Ref ref) {
  // The copy outlives the slot, which is emptied before completing on both paths, for the same
  // reason as in runSave.
  Completer<RecordsExportOutcome> done = *runs->all;
  try {
    auto running = runExport(true, std::move(inputs));
    RecordsExportOutcome outcome = co_await std::move(running);
    runs->all.reset();
    if (auto self = weak.lock(); self && self->mounted()) ref.invalidate(exportedFilesProvider);
    done.complete(std::move(outcome));
  } catch (...) {
    runs->all.reset();
    done.completeError(CaughtError::current("export records"));
  }
}

}  // namespace

// Gives no value on success and the failure's text otherwise. A call during a run joins that run,
// which may already have read its sheets, so a sale made in between can be left for the next save.
QCoro::Task<std::optional<QString>> RecordsSaveController::save() {
  if (runs_->save) return runs_->save->future();
  runs_->save.emplace();
  // The future must be taken before runSave starts: the coroutine begins at once and, if it never
  // has to wait, empties the slot before this method returns.
  auto future = runs_->save->future();
  try {
    RunInputs inputs = runInputsOf(ref());
    setState(RecordsSaveState{true, std::nullopt, std::nullopt});
    // Held weakly, so a long export doesn't keep the controller alive.
    std::weak_ptr<RecordsSaveController> weak = weak_from_this();
    runSave(weak, runs_, std::move(inputs), ref(), [weak](RecordsSaveState next) {
      if (auto self = weak.lock()) self->setState(std::move(next));
    });
  } catch (...) {
    // Reached when the run couldn't be set up, as runSave handles the export's own failure. The
    // slot has to be emptied, or each later call would join a run that never ends.
    const QString text = friendlyError(std::current_exception(), QStringLiteral("Couldn't save sales."));
    Completer<std::optional<QString>> done = *runs_->save;
    runs_->save.reset();
    setState(RecordsSaveState{false, text, std::nullopt});
    done.complete(text);
  }
  return future;
}

// Unlike save(), this leaves the state alone and completes with the error, so the caller must
// handle it. It has its own slot, so a full export and a save can overlap.
QCoro::Task<RecordsExportOutcome> RecordsSaveController::exportAll() {
  if (runs_->all) return runs_->all->future();
  runs_->all.emplace();
  auto future = runs_->all->future();
  try {
    runAll(weak_from_this(), runs_, runInputsOf(ref()), ref());
  } catch (...) {
    Completer<RecordsExportOutcome> done = *runs_->all;
    runs_->all.reset();
    done.completeError(CaughtError::current("export records"));
  }
  return future;
}

const NotifierProvider<RecordsSaveController> recordsSaveProvider{"recordsSaveProvider"};

namespace {

// Keeps the controller alive until the save ends. The caller drops the task, and a failed save
// shows in the controller's state.
QCoro::Task<void> saveAndForget(std::shared_ptr<RecordsSaveController> controller) {
  auto saving = controller->save();
  co_await std::move(saving);
}

}  // namespace

const Provider<std::function<void()>> recordsSaveActionProvider{
    "recordsSaveActionProvider", [](Ref& ref) {
      return std::function<void()>([ref] {
        // The function may be kept and called after the provider is gone. Nobody waits for this
        // save, so it does nothing then, whereas exportAllAndWait throws to tell its caller.
        if (!ref.mounted()) return;
        saveAndForget(ref.read(recordsSaveProvider.notifier()));
      });
    }};

namespace {

// A free coroutine with its arguments by value: the caller's function object may be gone before
// the export ends.
QCoro::Task<void> exportAllAndWait(Ref ref) {
  if (!ref.mounted()) throw StateError("The sales records were exported after their container was disposed.");
  std::shared_ptr<RecordsSaveController> records = ref.read(recordsSaveProvider.notifier());
  auto exporting = records->exportAll();
  co_await std::move(exporting);
}

}  // namespace

ProviderOverride recordsExportAllOfThisApp() {
  return recordsExportAllProvider.overrideWith(
      [](Ref& ref) { return RecordsExportAll([ref] { return exportAllAndWait(ref); }); });
}

ExportedFiles exportedFilesIn(const QString& documentsPath, const RunningEnvironment& running) {
  const QDir documents(documentsPath);
  const QString root = documents.filePath(salesDataRootFolder(running, false));
  ExportedFiles listing;
  listing.location = QDir::toNativeSeparators(root);
  // The location is already filled in, so a folder that doesn't exist yet gives its place and an
  // empty list.
  if (!QFileInfo(root).isDir()) return listing;
  // Links are skipped, not followed: a link could point the listing anywhere on the device.
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    if (info.isSymLink() || !info.isFile()) continue;
    // The folder is kept relative to Documents with forward slashes, the form filesForMode
    // compares.
    listing.files.push_back(ExportedFile{info.fileName(), documents.relativeFilePath(info.path()), info.size(),
                                         info.lastModified()});
  }
  // Newest first. Files with the same time keep the order in which they were found.
  std::stable_sort(listing.files.begin(), listing.files.end(),
                   [](const ExportedFile& a, const ExportedFile& b) { return a.modified > b.modified; });
  return listing;
}

const Provider<ExportedFilesReader> exportedFilesReaderProvider{
    "exportedFilesReaderProvider",
    [](Ref& ref) {
      std::shared_ptr<ProcessState> process = ref.read(processStateProvider);
      return ExportedFilesReader(
          [process] {
            return exportedFilesIn(process->part<FolderRoots>().documents(), process->part<RunningEnvironment>());
          });
    }};

ExportedFiles filesForMode(ExportedFiles listing, bool training, const RunningEnvironment& running) {
  const QString folder = salesDataTrainingFolder(running);
  // The slash keeps out a neighbour whose name merely begins the same: for a training folder
  // "A/T", "A/T/x" is below it and "A/T2" is not.
  const QString below = folder + QLatin1Char('/');
  std::vector<ExportedFile> kept;
  for (ExportedFile& file : listing.files) {
    const bool isTraining = file.relativeFolder == folder || file.relativeFolder.startsWith(below);
    if (isTraining == training) kept.push_back(std::move(file));
  }
  listing.files = std::move(kept);
  if (training) listing.location += kTrainingSuffix;
  return listing;
}

const FutureProvider<ExportedFiles> exportedFilesProvider{
    "exportedFilesProvider", [](Ref ref) -> QCoro::Task<ExportedFiles> {
      // The mode is awaited before anything is listed, since a guess could show the other mode's
      // files. The folder isn't watched: the listing is read again when a run invalidates it, or
      // when it is next needed after being disposed.
      auto waiting = awaitKnown(ref, trainingModeProvider);
      const bool training = co_await std::move(waiting);
      const ExportedFilesReader reader = ref.read(exportedFilesReaderProvider);
      co_return filesForMode(reader(), training, runningEnvironmentOf(ref));
    },
    ProviderOptions{.autoDispose = true}};

const StreamProvider<RecordsExportStatus> realRecordsExportStatusProvider{
    "realRecordsExportStatusProvider", [](Ref ref) {
      const SalesRepositoryRef repository = ref.watch(realSalesRepositoryProvider);
      // Without a business id the stream gives no value, so unsavedClosedDaysProvider has no
      // status to work from.
      if (repository->businessId().empty()) return Stream<RecordsExportStatus>::never();
      return repository->watchExportStatus();
    }};

const Provider<std::vector<std::string>> unsavedClosedDaysProvider{
    "unsavedClosedDaysProvider", [](Ref& ref) {
      const auto status = ref.watch(realRecordsExportStatusProvider);
      const std::optional<std::string> openDay = ref.watch(openDayIdProvider);
      std::vector<std::string> days;
      // An unknown status gives an empty list, which looks the same as having nothing left to
      // save.
      if (factState(status) != FactState::known) return days;
      // The open day is left out because it is still changing. Changed days c, a and b with b open
      // give a, c. With no open day the comparison differs for every day, so all of them are kept.
      for (const std::string& day : status.value().changedDays)
        if (day != openDay) days.push_back(day);
      std::sort(days.begin(), days.end());
      return days;
    }};

}  // namespace quorvel
