/*
 * Runs the cash-out, records export, closing ticks, records notice and training close-out against
 * sales files, with providers overridden around them. A fixture owns the files and builds a
 * container over them; the test acts through the providers or the repository, lets queued work
 * settle, and then reads provider state, changed days or ledger events. The files outlive a
 * container, so a day opened before a start is still open after it. Export sinks are mostly
 * replaced by recorders that write no files, except in the whole-day test, which saves a real
 * sheet. Failures are switched on by flags or by a repository that refuses.
 */
#include "core/data/business/business_scope.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/sales_test_support.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/platform/folder_roots.h"
#include "core/providers/completer.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/compliance/closing_tasks/closing_tasks_providers.h"
#include "features/compliance/providers/cash_out_action.h"
#include "features/compliance/providers/training_close_out.h"
#include "core/data/business/business_settings_provider.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "features/compliance/records/records_export.h"
#include "features/compliance/records/records_notice_provider.h"
#include "shared/widgets/recording_sink.h"
#include "support/started_process.h"
#include "support/forwarding_sales_repository.h"
#include "support/member_fixtures.h"
#include "support/training_mode_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

using testing::outcomeOf;

// The ticks in memory, with a switch that makes writes fail.
struct MemoryTicks {
  // Lives outside the container, so ticks put here by a test or an earlier container are found
  // again after a restart.
  std::map<std::string, std::vector<std::string>> stored;
  bool failWrites = false;
  // The four functions hold a pointer to this object, so it must stay in place for as long as a
  // container may use the store.
  ClosingTicksStore store() {
    return ClosingTicksStore{
        [this](const std::string& key) -> std::optional<std::vector<std::string>> {
          // A key without an entry gives nullopt, which is distinct from a stored empty list.
          if (auto it = stored.find(key); it != stored.end()) return it->second;
          return std::nullopt;
        },
        [this](const std::string& key, const std::vector<std::string>& ids) {
          // Thrown before the assignment, so a failed write leaves the earlier ticks for the key
          // as they were.
          if (failWrites) throw std::runtime_error("disk full");
          stored[key] = ids;
        },
        [this] {
          std::vector<std::string> keys;
          for (const auto& [key, ids] : stored) keys.push_back(key);
          return keys;
        },
        [this](const std::string& key) { stored.erase(key); }};
  }
};

// The defaults describe a till that may cash out: training off, an active member who isn't the
// owner, and no closing jobs. A test names just the fields that differ.
struct Conditions {
  AsyncValue<bool> training = AsyncValue<bool>::data(false);
  AsyncValue<MaybeMember> member = testing::knownMember(false, "active");
  std::vector<ClosingTask> jobs;
  bool jobsMissingFromCache = false;
  bool realSink = false;
  std::shared_ptr<ProcessState> process;  // a started one of its own when none
};

class ComplianceTest : public ::testing::Test {
 protected:
  // The container goes first, while the files, the ticks and the sink's fields that its providers
  // point to are still alive.
  ~ComplianceTest() override {
    if (container_) container_->dispose();
  }

  // Can be called again within a test. The old container is disposed and a new one built, while
  // files_, ticks_, sinkCalls_ and sunk_ carry over, so counts run on across restarts.
  void start(Conditions setup = {}) {
    if (container_) container_->dispose();
    // One flag sets two fields: jobs missing from the cache means exists is false and fromCache is
    // true. By default it is the reverse, an existing document whose empty list clears the closing
    // jobs rule.
    ClosingTasksSnapshot snapshot{!setup.jobsMissingFromCache, setup.jobs, setup.jobsMissingFromCache};
    std::vector<ProviderOverride> overrides{
        files_.reportsHere(),
        setup.process ? processStateProvider.overrideWithValue(setup.process) : testing::startedProcess(),
        currentBusinessIdProvider.overrideWithValue("biz_1"),
        realSalesRepositoryProvider.overrideWithValue(std::static_pointer_cast<SalesRepository>(files_.repo)),
        trainingSalesRepositoryProvider.overrideWithValue(std::static_pointer_cast<SalesRepository>(files_.trainingRepo)),
        quorvel::testing::trainingModeIs(setup.training),
        currentMemberProvider.overrideWithValue(setup.member),
        currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("uid_sam"); })),
        currentActorNameProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("Sam"); })),
        closingTasksProvider.overrideWith([snapshot](Ref) { return Stream<ClosingTasksSnapshot>::value(snapshot); }),
        closingTicksStoreProvider.overrideWith([this](Ref&) { return ticks_.store(); }),
        exportedFilesReaderProvider.overrideWithValue(ExportedFilesReader([] { return ExportedFiles{}; })),
        recordsExportAllOfThisApp(),
    };
    // With realSink the app's own sink stays in place and writes files, so the test must also pass
    // a process whose folder roots point somewhere it may write.
    if (!setup.realSink) {
      // This lambda isn't a coroutine itself; it passes `this` on as an argument. A coroutine
      // lambda would read its captures from the lambda object after suspending, and that object
      // might be gone by then.
      overrides.push_back(exportFileSinkProvider.overrideWithValue(
          ExportFileSink([this](std::vector<ExportFile> files) -> QCoro::Task<ExportDestination> {
            return recordingSink(this, std::move(files));
          })));
    }
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    // The subscriptions are kept in keep_, so these three providers stay listened to between the
    // reads a test makes.
    keep_.push_back(container_->listen(closingTaskTicksProvider, [](const auto&) {}));
    keep_.push_back(container_->listen(realRecordsExportStatusProvider, [](const auto&) {}));
    keep_.push_back(container_->listen(unsavedClosedDaysProvider, [](const auto&) {}));
    settle();
  }

  // Static with everything passed as parameters, because a coroutine keeps its parameters in its
  // own frame across the wait.
  static QCoro::Task<ExportDestination> recordingSink(ComplianceTest* self, std::vector<ExportFile> files) {
    // Counted and noted before the wait and before a failure, so sinkCalls_ and sunk_ hold
    // attempts, not successful saves.
    ++self->sinkCalls_;
    for (const auto& file : files) self->sunk_.push_back(file.fileName);
    // With a gate the save stays suspended here until the test completes it, which gives time to
    // look at the saving state or start a second save.
    if (self->gate_) {
      auto waiting = self->gate_->future();
      co_await std::move(waiting);
    }
    // Read after the wait, so a test can still decide the result while the sink is held at the
    // gate.
    if (self->sinkFails_) throw FriendlyMessageException("Documents is full.");
    co_return ExportDestination{QStringLiteral("Documents \u203A Quorvel Sales Data")};
  }

  // Work finished in one round can queue more for the next, for instance a file change that
  // updates a provider, so a single pass may stop too early. Tests call this before reading state
  // that follows from a write.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      files_.settle();
      QCoreApplication::processEvents();
    }
  }
  // A failed ASSERT leaves just this helper, not the calling test, which runs on with the failure
  // recorded. The same holds for the other helpers that assert.
  void cashIn(const std::string& day) {
    ASSERT_TRUE(outcomeOf(files_.repo->cashIn(day, "Sam", "uid_sam")).ok());
    settle();
  }
  void sellFries(const std::string& id) {
    ASSERT_TRUE(outcomeOf(files_.repo->writeTakeoutOrder(testing::takeoutTicket(id, {{"Fries", 1, 3.0}}))).ok());
    settle();
  }
  // Goes straight to the repository, past the cash-out action with its checks and its save, so the
  // day ends closed but unsaved.
  void cashOutDirect(const std::string& day) {
    ASSERT_TRUE(outcomeOf(files_.repo->cashOut(day, "Sam", "uid_sam")).ok());
    settle();
  }
  // Subscribes afresh, waits, and takes the newest value. The result is empty both when no day has
  // changed and when the stream has sent nothing yet.
  std::vector<std::string> changedDays() {
    auto status = testing::collect(files_.repo->watchExportStatus());
    settle();
    return status->values.empty() ? std::vector<std::string>{} : status->values.back().changedDays;
  }
  std::shared_ptr<RecordsSaveController> records() { return container_->read(recordsSaveProvider.notifier()); }

  // Declared before the container and so destroyed after it; the overrides hand out repositories
  // that belong to these files.
  testing::SalesFiles files_;
  MemoryTicks ticks_;
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> keep_;
  int sinkCalls_ = 0;
  bool sinkFails_ = false;
  std::optional<Completer<bool>> gate_;  // when set, the sink waits for it
  std::vector<QString> sunk_;
};

TEST_F(ComplianceTest, TwoSavesJoinAndLeaveNoDayChanged) {
  start();
  cashIn("2025-03-08");
  sellFries("order_1");
  // Set before the first save, which would otherwise be able to finish before the second one
  // starts, and then nothing would be joined.
  gate_.emplace();
  auto first = records()->save();
  auto second = records()->save();
  EXPECT_TRUE(container_->read(recordsSaveProvider).saving);
  // Has to come before the waits: waiting on a save held at the gate would not end.
  gate_->complete(true);
  const auto a = QCoro::waitFor(std::move(first));
  const auto b = QCoro::waitFor(std::move(second));
  // nullopt means no error. Both callers get the result of the one sink call.
  EXPECT_EQ(a, std::nullopt);
  EXPECT_EQ(b, std::nullopt);
  EXPECT_EQ(sinkCalls_, 1);
  ASSERT_EQ(sunk_.size(), 1u);
  EXPECT_TRUE(sunk_[0].startsWith("2025-03-08-sales-"));
  const RecordsSaveState state = container_->read(recordsSaveProvider);
  EXPECT_FALSE(state.saving);
  EXPECT_EQ(state.outcomeDestination, QStringLiteral("Documents \u203A Quorvel Sales Data"));
  EXPECT_TRUE(changedDays().empty());
}

TEST_F(ComplianceTest, NothingChangedWritesNothingButRecordsTheExport) {
  start();
  // No day was cashed in, so there is nothing to hand to the sink. The export event is written all
  // the same, and the folder text can't have come from the sink, which wasn't called.
  const auto exported =
      QCoro::waitFor(performRecordsExport(false, files_.repo, container_->read(exportFileSinkProvider), "uid_sam",
                                          testing::runningInProduction()));
  EXPECT_EQ(exported.destination.displayText, QStringLiteral("Documents \u203A Quorvel Sales Data"));
  EXPECT_EQ(sinkCalls_, 0);
  EXPECT_EQ(testing::countRows(*files_.real, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind = 'export'"), 1);
}

TEST_F(ComplianceTest, ASinkFailureLeavesTheDaysUnsavedAndTheErrorInTheState) {
  testing::InstalledRecordingSink reports;
  start();
  // Two days with different standing: the 7th is cashed out, the 8th is still open with a sale on
  // it. Both count as changed, but just the closed one belongs in unsavedClosedDaysProvider.
  cashIn("2025-03-07");
  cashOutDirect("2025-03-07");
  cashIn("2025-03-08");
  sellFries("order_1");
  sinkFails_ = true;
  // save() hands the failure back as text and keeps it in the state, where exportAll() below
  // raises it.
  EXPECT_EQ(QCoro::waitFor(records()->save()), std::optional<QString>("Documents is full."));
  settle();
  EXPECT_EQ(container_->read(recordsSaveProvider).errorText, std::optional<QString>("Documents is full."));
  EXPECT_EQ(changedDays(), (std::vector<std::string>{"2025-03-07", "2025-03-08"}));
  // The open day is never among the unsaved closed days.
  EXPECT_EQ(container_->read(unsavedClosedDaysProvider), (std::vector<std::string>{"2025-03-07"}));
  EXPECT_TRUE(reports->contexts.contains("save day records"));
  // Export Records raises instead, reported once as its own.
  const auto all = outcomeOf(records()->exportAll());
  EXPECT_EQ(all.message, std::optional<std::string>("Documents is full."));
  EXPECT_TRUE(reports->contexts.contains("export records"));
}

// The export of every day that the update gate runs through the sales files' seam: every day,
// also those saved before, and its failure raised with the controller's report.
TEST_F(ComplianceTest, TheAppsExportOfEveryDaySavesAllDays) {
  testing::InstalledRecordingSink reports;
  start();
  cashIn("2025-03-07");
  cashOutDirect("2025-03-07");
  cashIn("2025-03-08");
  sellFries("order_1");
  // This first save leaves both days unchanged, so the two sheets that follow can't be explained
  // by unsaved changes: 2 here plus 2 from the full export make 4.
  ASSERT_EQ(QCoro::waitFor(records()->save()), std::nullopt);
  ASSERT_EQ(sunk_.size(), 2u);
  const RecordsExportAll exportAll = container_->read(recordsExportAllProvider);
  EXPECT_TRUE(outcomeOf(exportAll()).ok());
  EXPECT_EQ(sunk_.size(), 4u) << "both days again, though saved";
  EXPECT_TRUE(changedDays().empty());
  // The callable read above asks the sink again on each call, so the same one can now fail.
  sinkFails_ = true;
  EXPECT_EQ(outcomeOf(exportAll()).message, std::optional<std::string>("Documents is full."));
  EXPECT_TRUE(reports->contexts.contains("export records"));
}

TEST_F(ComplianceTest, TrainingExportsLandUnderTraining) {
  start();
  // The day is opened in the real file while the order goes into the training file. No training
  // day is cashed in separately.
  OrderModel ticket = testing::takeoutTicket("order_1", {{"Fries", 1, 3.0}});
  cashIn("2025-03-08");
  ASSERT_TRUE(outcomeOf(files_.trainingRepo->writeTakeoutOrder(ticket)).ok());
  const auto exported = QCoro::waitFor(
      performRecordsExport(false, files_.trainingRepo, container_->read(exportFileSinkProvider), "uid_sam",
                           testing::runningInProduction()));
  // The recording sink's own text ends at "Quorvel Sales Data", so the TRAINING part is added by
  // the export.
  EXPECT_EQ(exported.destination.displayText, QStringLiteral("Documents \u203A Quorvel Sales Data \u203A TRAINING"));
  ASSERT_EQ(sunk_.size(), 1u);
  EXPECT_TRUE(sunk_[0].startsWith("TRAINING-2025-03-08-sales-"));
}

TEST(ExportedFilesListing, ListsByModeNewestFirstAndSkipsLinks) {
  QTemporaryDir documents;
  const QDir root(documents.path());
  const RunningEnvironment running = testing::runningInProduction();
  // Asked before anything is written, while the records folder doesn't exist.
  EXPECT_TRUE(exportedFilesIn(root.path(), running).isEmpty()) << "a missing folder lists nothing";
  // Creates the folders on the way and sets the modification time to `age` seconds ago, so the
  // newest-first order doesn't depend on how fast the files are written.
  auto write = [&](const QString& relative, const QByteArray& bytes, int age) {
    const QString path = root.filePath(relative);
    root.mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes first; a later flush would set the modification time to now again.
    // The file is then reopened because setFileTime needs an open file, and with ReadWrite because
    // WriteOnly alone would empty it.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime);
  };
  write("Quorvel Sales Data/2025/03 March/2025-03-07-sales-aaaaaaaa.csv", "abc", 100);
  write("Quorvel Sales Data/2025/03 March/2025-03-08-sales-aaaaaaaa.csv", QByteArray(2048, 'x'), 10);
  write("Quorvel Sales Data/TRAINING/2025/03 March/TRAINING-2025-03-08-sales-bbbbbbbb.csv", "t", 5);
  write("Elsewhere/secret.txt", "s", 1);
  // The link lies inside the listed folder and points to a file outside it. The count of 3 below
  // shows that neither the link nor its target is listed.
  QFile::link(root.filePath("Elsewhere/secret.txt"), root.filePath("Quorvel Sales Data/link.csv"));

  const ExportedFiles all = exportedFilesIn(root.path(), running);
  ASSERT_EQ(all.files.size(), 3u);
  // The ages are 5, 10 and 100 seconds, so the training file comes first although its folder sorts
  // after 2025.
  EXPECT_EQ(all.files[0].name, "TRAINING-2025-03-08-sales-bbbbbbbb.csv");
  EXPECT_EQ(all.files[1].relativeFolder, "Quorvel Sales Data/2025/03 March");
  EXPECT_EQ(all.files[1].sizeBytes, 2048);
  // 2048 / 1024 = 2.0, so sizes are counted in units of 1024 bytes.
  EXPECT_EQ(all.files[1].readableSize(), "2.0 KB");
  EXPECT_EQ(all.location, QDir::toNativeSeparators(root.filePath("Quorvel Sales Data")));

  // The filter works on the listing already made and keeps its order: without the training file,
  // the sheet of the 8th moves to the front.
  const ExportedFiles normal = filesForMode(all, false, running);
  ASSERT_EQ(normal.files.size(), 2u);
  EXPECT_EQ(normal.files[0].name, "2025-03-08-sales-aaaaaaaa.csv");
  const ExportedFiles training = filesForMode(all, true, running);
  ASSERT_EQ(training.files.size(), 1u);
  EXPECT_TRUE(training.location.endsWith(QStringLiteral(" \u203A TRAINING")));
}

TEST_F(ComplianceTest, CashOutChecksInOrderAndWritesNothingWhenOneFails) {
  const std::vector<ClosingTask> twoJobs = {{"job_1", "Drain the fryer", 0}, {"job_2", "Mop", 1}};
  struct Case {
    const char* what;
    Conditions setup;
    std::string message;
  };
  // Two rows are wrong in two ways and so fix the order: training mode is named before the
  // inactive account, and the inactive account before the unticked jobs.
  const Case cases[] = {
      {"training on and inactive", {.training = AsyncValue<bool>::data(true), .member = testing::knownMember(false, "inactive")},
       "Leave training mode to cash out."},
      {"training loading", {.training = AsyncValue<bool>::loading()}, "Still loading. Try again."},
      {"inactive with jobs", {.member = testing::knownMember(false, "inactive"), .jobs = twoJobs},
       "Can't cash out: your account is not active in this restaurant. Ask the owner."},
      {"two jobs unticked", {.jobs = twoJobs}, "2 closing jobs not ticked. Tick them to cash out."},
  };
  // Opened once, ahead of the loop. Each start() makes a new container over the same files, so a
  // case that did cash out would spoil the ones after it.
  cashIn("2025-03-08");
  for (const Case& c : cases) {
    start(c.setup);
    auto action = container_->read(cashOutProvider);
    ASSERT_TRUE(action) << c.what;
    EXPECT_EQ(outcomeOf((*action)("2025-03-08")).message, std::optional<std::string>(c.message)) << c.what;
  }
  // One job left uses the singular wording, "1 closing job ... Tick it".
  start({.jobs = {twoJobs[0]}});
  EXPECT_EQ(outcomeOf((*container_->read(cashOutProvider))("2025-03-08")).message,
            std::optional<std::string>("1 closing job not ticked. Tick it to cash out."));
  // The sales file's own refusals: another day asked.
  ticks_.stored[closingTicksKey("biz_1", "2025-03-08")] = {"job_1"};
  // Started again so that the new container reads the tick just stored. With job_1 ticked the jobs
  // no longer stand in the way, and the question about the wrong day gets through to the sales
  // file.
  start({.jobs = {twoJobs[0]}});
  EXPECT_EQ(outcomeOf((*container_->read(cashOutProvider))("2025-03-07")).message,
            std::optional<std::string>("The open day is Sat 8 Mar, not Fri 7 Mar. Try again."));
  // The counter runs across all the starts above, so this covers each refused attempt.
  EXPECT_EQ(sinkCalls_, 0);
}

TEST_F(ComplianceTest, UncheckedJobsGoAheadAndAFailedSaveLeavesTheDayCashedOut) {
  cashIn("2025-03-08");
  start({.jobsMissingFromCache = true});
  // Set after the start and before the cash-out, so it is the save following the cash-out that
  // fails.
  sinkFails_ = true;
  CashOutOutcome outcome;
  // The lambda has a name because its coroutine uses the captured references while it runs. The
  // outcome is stored outside so that it can be examined after outcomeOf has taken the task.
  auto run = [&]() -> QCoro::Task<void> { outcome = co_await (*container_->read(cashOutProvider))("2025-03-08"); };
  ASSERT_TRUE(outcomeOf(run()).ok());
  EXPECT_TRUE(std::holds_alternative<ClosingJobsUnchecked>(outcome.closingJobs));
  // The cash-out was already ok. This lets the save come to its end, so that its error is in the
  // state.
  settle();
  EXPECT_EQ(container_->read(recordsSaveProvider).errorText, std::optional<QString>("Documents is full."));
  EXPECT_EQ(changedDays(), (std::vector<std::string>{"2025-03-08"}));
  // Try Again runs only the save.
  sinkFails_ = false;
  EXPECT_EQ(QCoro::waitFor(records()->save()), std::nullopt);
  EXPECT_TRUE(changedDays().empty());
  // Still one event after the second save, so trying again didn't cash out the day twice.
  EXPECT_EQ(testing::countRows(*files_.real, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind = 'day_cashed_out'"), 1);
}

TEST_F(ComplianceTest, ClosingTicksToggleStorePruneAndTakeBackAFailedStore) {
  start();
  // toggle() throws directly instead of returning a task. Wrapping it in a coroutine turns the
  // exception into a task result, which outcomeOf can read as a message.
  EXPECT_EQ(outcomeOf([&]() -> QCoro::Task<void> {
              container_->read(closingTaskTicksProvider.notifier())->toggle("job_1");
              co_return;
            }()).message,
            std::optional<std::string>("No business day open."));
  // With 2024-05-02 as the open day, these are an earlier day, a later day and an earlier day of
  // another business. Only the first is pruned; the other two show that neither a later date nor a
  // foreign business id is touched.
  ticks_.stored[closingTicksKey("biz_1", "2024-05-01")] = {"job_old"};
  ticks_.stored[closingTicksKey("biz_1", "2024-05-03")] = {"job_later"};
  ticks_.stored[closingTicksKey("biz_2", "2024-04-01")] = {"job_other"};
  cashIn("2024-05-02");
  auto ticker = container_->read(closingTaskTicksProvider.notifier());
  ticker->toggle("job_1");
  // The read follows the toggle with no settling between them, so the new tick must be in the
  // state at once.
  EXPECT_EQ(container_->read(closingTaskTicksProvider).value(), ClosingTicks{"job_1"});
  EXPECT_EQ(ticks_.stored.count(closingTicksKey("biz_1", "2024-05-01")), 0u);
  EXPECT_EQ(ticks_.stored.count(closingTicksKey("biz_1", "2024-05-03")), 1u);
  EXPECT_EQ(ticks_.stored.count(closingTicksKey("biz_2", "2024-04-01")), 1u);
  EXPECT_EQ(ticks_.stored[closingTicksKey("biz_1", "2024-05-02")], std::vector<std::string>{"job_1"});

  ticks_.failWrites = true;
  // The store's exception reaches the caller, and the state must match the stored ticks again
  // afterwards, or the screen would show a tick that is lost on restart.
  EXPECT_THROW(ticker->toggle("job_2"), std::runtime_error);
  EXPECT_EQ(container_->read(closingTaskTicksProvider).value(), ClosingTicks{"job_1"}) << "the failed tick is taken back";
  ticks_.failWrites = false;
  // A second toggle of a ticked job takes the tick away.
  ticker->toggle("job_1");
  EXPECT_TRUE(container_->read(closingTaskTicksProvider).value().empty());
}

TEST_F(ComplianceTest, RecordsNoticeAcceptedOnceAndOnlyByTheOwner) {
  start();
  EXPECT_EQ(container_->read(recordsNoticeProvider).value(), RecordsNotice::required);
  // The last argument is the uid. "uid_sam" is refused and "biz_1" accepted, so the owner is the
  // one whose uid equals the business id.
  EXPECT_EQ(outcomeOf(acceptRecordsNoticeAs(files_.repo, "biz_1", "uid_sam")).message,
            std::optional<std::string>("Only the owner can accept this notice."));
  EXPECT_TRUE(outcomeOf(acceptRecordsNoticeAs(files_.repo, "biz_1", "biz_1")).ok());
  // Accepting again succeeds without a second event: the count at the end is 1 after two accepted
  // calls.
  EXPECT_TRUE(outcomeOf(acceptRecordsNoticeAs(files_.repo, "biz_1", "biz_1")).ok());
  settle();
  EXPECT_EQ(container_->read(recordsNoticeProvider).value(), RecordsNotice::accepted);
  EXPECT_EQ(testing::countRows(*files_.real, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind = 'acceptance'"), 1);
}

// The whole day through the actions, into a Documents folder kept for a look afterwards.
TEST_F(ComplianceTest, CashInOrdersCashOutSavesTheSheetIntoDocuments) {
  // The output folder can be set through the environment; otherwise the system's temporary folder
  // is used.
  const QString output = qEnvironmentVariable("QUORVEL_TEST_OUTPUT", QDir::tempPath());
  const QString documents = QDir(output).filePath("cash-out-documents");
  // The folder survives the test, so what an earlier run left has to go first. Old sheets of the
  // same day would otherwise be counted in the check for exactly one.
  QDir(documents).removeRecursively();
  QTemporaryDir support;
  auto process = testing::startedProcessState();
  // Replaced before start(), which hands this process to the container, so the real sink finds its
  // Documents folder here.
  process->part<FolderRoots>() = FolderRoots(documents, support.path());
  start({.realSink = true, .process = process});
  cashIn("2025-03-08");
  OrderModel ticket = testing::takeoutTicket("order_1", {{"Fries", 2, 3.10}});
  ASSERT_TRUE(outcomeOf(files_.repo->writeTakeoutOrder(ticket)).ok());
  ASSERT_TRUE(outcomeOf(files_.repo->setTakeoutFulfilment(ticket, Fulfilment::ready)).ok());
  ASSERT_TRUE(outcomeOf(files_.repo->setTakeoutFulfilment(ticket, Fulfilment::collected)).ok());
  settle();
  ASSERT_TRUE(outcomeOf((*container_->read(cashOutProvider))("2025-03-08")).ok());
  // The save belongs to the records controller, so its state is read after queued work has had its
  // turn.
  settle();
  const RecordsSaveState state = container_->read(recordsSaveProvider);
  EXPECT_EQ(state.errorText, std::nullopt);
  EXPECT_EQ(state.outcomeDestination, QStringLiteral("Documents \u203A Quorvel Sales Data"));
  const QDir month(QDir(documents).filePath("Quorvel Sales Data/2025/03 March"));
  // The wildcard stands for the varying end of the file name; day, kind and month folder are
  // fixed.
  const QStringList sheets = month.entryList({"2025-03-08-sales-*.csv"}, QDir::Files);
  ASSERT_EQ(sheets.size(), 1);
  QFile sheet(month.filePath(sheets[0]));
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  // These three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
  // encoding.
  EXPECT_TRUE(sheet.read(3) == QByteArray("\xEF\xBB\xBF"));
  EXPECT_TRUE(changedDays().empty());
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Leaving training mode over a training file with open work.
class TrainingLeaveTest : public ::testing::Test {
 protected:
  // `real` stands in for the real file when given; without the app's steps nothing can leave.
  void start(AsyncValue<MaybeMember> member, std::shared_ptr<SalesRepository> real = nullptr, bool appSteps = true) {
    // Lets a test put a refusing repository in front while the events still land in files_.repo.
    if (!real) real = files_.repo;
    std::vector<ProviderOverride> overrides{
        files_.reportsHere(),
        testing::startedProcess(),
        currentBusinessIdProvider.overrideWithValue("biz_1"),
        realSalesRepositoryProvider.overrideWithValue(real),
        trainingSalesRepositoryProvider.overrideWithValue(std::static_pointer_cast<SalesRepository>(files_.trainingRepo)),
        currentMemberProvider.overrideWithValue(member),
        currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("uid_sam"); })),
        currentActorNameProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("Sam"); })),
        knownBusinessSettingsProvider.overrideWith([](Ref&) {
          BusinessSettings settings;
          settings.currencySymbol = "\u00A3";
          settings.currencyCode = "GBP";
          return AsyncValue<BusinessSettings>::data(settings);
        }),
        devicePreferencesProvider.overrideWithValue(
            std::make_shared<DevicePreferences>(files_.path(QStringLiteral("prefs.json")))),
        exportFileSinkProvider.overrideWithValue(ExportFileSink([](std::vector<ExportFile>) -> QCoro::Task<ExportDestination> {
          co_return ExportDestination{QStringLiteral("Documents \u203A Quorvel Sales Data")};
        })),
    };
    // Left out on request, so a test can see what leaving does when no close-out steps are
    // registered.
    if (appSteps) overrides.push_back(trainingLeaveStepsOfThisApp());
    // Neither settles nor disposes an earlier container, unlike the fixture above. Callers settle
    // before reading the mode, and a test that starts twice has to release the first container
    // itself.
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    // keep_ holds one subscription, so the training mode stays listened to while the test waits
    // and reads.
    keep_ = container_->listen(trainingModeProvider, [](const auto&) {});
  }
  ~TrainingLeaveTest() override {
    if (container_) container_->dispose();
  }
  void settle() {
    for (int i = 0; i < 4; ++i) {
      files_.settle();
      QCoreApplication::processEvents();
    }
  }
  // Training on, a day open, a table with one order and a ticket on the counter.
  void practise() {
    // The switch and the open day go into the real file, the order and the ticket into the
    // training file. Tests run this before start(), so the container finds training already on.
    ASSERT_TRUE(outcomeOf(files_.repo->recordTrainingSwitch("device_1", true, "uid_sam")).ok());
    ASSERT_TRUE(outcomeOf(files_.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
    ASSERT_TRUE(outcomeOf(files_.trainingRepo->attachOrder(testing::dineInOrder("order_1", "T4", {{"Soup", 2, 4.5}}),
                                                           testing::newVisit("session_1", "table_4")))
                    .ok());
    ASSERT_TRUE(outcomeOf(files_.trainingRepo->writeTakeoutOrder(testing::takeoutTicket("order_2", {{"Fries", 1, 3.0}}))).ok());
    settle();
  }
  // Takes the database as an argument because one leave writes to both files: training_off to the
  // real one, export and bill_paid to the training one.
  std::int64_t count(LedgerDatabase& db, const std::string& kind) {
    return testing::countRows(db, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind = '" + kind + "'");
  }

  testing::SalesFiles files_;
  std::unique_ptr<ProviderContainer> container_;
  ProviderSubscription keep_;
};

TEST_F(TrainingLeaveTest, ClosesOutOnceThenRecordsTheSwitch) {
  testing::InstalledRecordingSink reports;
  practise();
  start(testing::knownMember(false, "active"));
  settle();
  ASSERT_TRUE(container_->read(trainingModeProvider).value());
  // The banner and a panel pressed together: one close-out.
  auto leaving = container_->read(trainingModeProvider.notifier());
  // Both calls are made before either is waited for, so the second arrives while the first is
  // under way and has to join it.
  auto first = leaving->setEnabled();
  auto second = leaving->setEnabled();
  EXPECT_TRUE(outcomeOf(std::move(first)).ok());
  EXPECT_TRUE(outcomeOf(std::move(second)).ok());
  settle();
  // The counts show one run, not two: one switch event, one export, and one payment for the single
  // table session.
  EXPECT_EQ(count(*files_.real, "training_off"), 1);
  EXPECT_EQ(count(*files_.training, "export"), 1);
  EXPECT_EQ(count(*files_.training, "bill_paid"), 1);
  EXPECT_TRUE(QCoro::waitFor(files_.trainingRepo->openSessions()).empty());
  EXPECT_TRUE(QCoro::waitFor(files_.trainingRepo->uncollectedTakeout()).empty());
  EXPECT_FALSE(container_->read(trainingModeProvider).value());
  EXPECT_TRUE(reports->contexts.isEmpty()) << reports->contexts.join(", ").toStdString();
}

TEST_F(TrainingLeaveTest, AFailingSettleIsReportedAndSkipped) {
  testing::InstalledRecordingSink reports;
  practise();
  // The inactive account is what makes settling the table fail; the open work is the same as in
  // the test before.
  start(testing::knownMember(false, "inactive"));
  settle();
  EXPECT_TRUE(outcomeOf(container_->read(trainingModeProvider.notifier())->setEnabled()).ok());
  settle();
  // The report names the session, so a skipped table can be traced. With no bill paid the session
  // stays unsettled, yet leaving still succeeds and the switch is recorded.
  EXPECT_TRUE(reports->contexts.contains("training close-out: settle session_1"));
  EXPECT_EQ(count(*files_.training, "bill_paid"), 0);
  EXPECT_TRUE(QCoro::waitFor(files_.trainingRepo->uncollectedTakeout()).empty()) << "the other steps still ran";
  EXPECT_EQ(count(*files_.real, "training_off"), 1);
}

// The real file refuses the switch: the close-out stays done, training stays on.
class RefusingSwitchRepository : public testing::ForwardingSalesRepository {
 public:
  RefusingSwitchRepository(std::shared_ptr<SalesRepository> real, std::exception_ptr refusal)
      : ForwardingSalesRepository(std::move(real)), refusal_(std::move(refusal)) {}
  // Only the switch is overridden; the other calls are forwarded to the real file. The co_return
  // after the throw makes this a coroutine, so the exception sits in the task and appears when it
  // is awaited, as a failed write would.
  QCoro::Task<void> recordTrainingSwitch(std::string, bool, std::string) override {
    std::rethrow_exception(refusal_);
    co_return;
  }

 private:
  // An exception_ptr keeps the exact type, and the caller tells friendly refusals from the rest by
  // it.
  std::exception_ptr refusal_;
};

TEST_F(TrainingLeaveTest, AFailedRecordKeepsTrainingOn) {
  struct Case {
    const char* what;
    std::exception_ptr refusal;
    const char* shown;
    bool reported;  // an unexpected failure only
  };
  const Case cases[] = {
      {"a friendly refusal as it is", std::make_exception_ptr(FriendlyMessageException("The sales file is locked.")),
       "The sales file is locked.", false},
      {"anything else in plain words", std::make_exception_ptr(std::runtime_error("disk I/O error")),
       "Couldn't change training mode. Try again.", true},
  };
  // Done once for both cases. The first pass settles the open work and the refusal leaves training
  // on, so the second starts with nothing left to settle.
  practise();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each case, so a report from one can't count for the next.
    testing::InstalledRecordingSink reports;
    start(testing::knownMember(false, "active"), std::make_shared<RefusingSwitchRepository>(files_.repo, c.refusal));
    settle();
    ASSERT_TRUE(container_->read(trainingModeProvider).value());
    EXPECT_EQ(outcomeOf(container_->read(trainingModeProvider.notifier())->setEnabled()).message,
              std::optional<std::string>(c.shown));
    settle();
    // A friendly refusal is shown as it stands and not reported; an unexpected error is replaced
    // by plain words and reported.
    EXPECT_EQ(reports->contexts.contains("training ledger event"), c.reported);
    EXPECT_TRUE(container_->read(trainingModeProvider).value()) << "training stays on";
    EXPECT_EQ(count(*files_.real, "training_off"), 0);
    EXPECT_TRUE(QCoro::waitFor(files_.trainingRepo->openSessions()).empty()) << "the close-out stays done";
    // The subscription is dropped first, then its container disposed and released, so that the
    // next start() begins from nothing.
    keep_ = ProviderSubscription();
    container_->dispose();
    container_.reset();
  }
}

TEST_F(TrainingLeaveTest, WithoutTheAppsCloseOutTrainingStaysOn) {
  practise();
  start(testing::knownMember(false, "active"), nullptr, false);
  settle();
  // The attempt fails before anything changes: the one open session is still there and no switch
  // is recorded.
  EXPECT_FALSE(outcomeOf(container_->read(trainingModeProvider.notifier())->setEnabled()).ok());
  settle();
  EXPECT_EQ(count(*files_.real, "training_off"), 0);
  EXPECT_EQ(QCoro::waitFor(files_.trainingRepo->openSessions()).size(), 1u) << "nothing was settled";
  EXPECT_TRUE(container_->read(trainingModeProvider).value());
}

TEST_F(TrainingLeaveTest, AFileAlreadyOffStillClosesOutAndAppendsNothing) {
  practise();
  start(testing::knownMember(false, "active"));
  settle();
  ASSERT_TRUE(container_->read(trainingModeProvider).value());
  // Another till left training mode after this one read the flag.
  ASSERT_TRUE(outcomeOf(files_.repo->recordTrainingSwitch("device_2", false, "uid_sam")).ok());
  settle();
  EXPECT_TRUE(outcomeOf(container_->read(trainingModeProvider.notifier())->setEnabled()).ok());
  settle();
  // The one event is device_2's. Leaving here adds no second one, though it still settles the
  // training file's open session.
  EXPECT_EQ(count(*files_.real, "training_off"), 1);
  EXPECT_TRUE(QCoro::waitFor(files_.trainingRepo->openSessions()).empty());
  EXPECT_FALSE(container_->read(trainingModeProvider).value());
}

TEST_F(TrainingLeaveTest, RefusesWithoutARestaurantOrAUid) {
  practise();
  start(testing::knownMember(false, "active"));
  // The first container is given up and replaced by one with an empty business id and no uid
  // override, so the missing restaurant has to be noticed before the user is asked for.
  container_->dispose();
  container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      files_.reportsHere(),
      testing::startedProcess(),
      currentBusinessIdProvider.overrideWithValue(""),
  });
  EXPECT_EQ(outcomeOf(container_->read(trainingModeProvider.notifier())->setEnabled()).message,
            std::optional<std::string>("No restaurant is signed in on this device."));
  container_->dispose();
  // The restaurant, the real file and the close-out steps are there this time, which leaves the
  // absent uid as the reason for the refusal.
  container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      files_.reportsHere(),
      testing::startedProcess(),
      currentBusinessIdProvider.overrideWithValue("biz_1"),
      realSalesRepositoryProvider.overrideWithValue(std::static_pointer_cast<SalesRepository>(files_.repo)),
      currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>(); })),
      trainingLeaveStepsOfThisApp(),
  });
  EXPECT_EQ(outcomeOf(container_->read(trainingModeProvider.notifier())->setEnabled()).message,
            std::optional<std::string>("You are signed out. Sign in again to change training mode."));
  // Neither refusal reached the ledger, although training was on in the file the whole time.
  EXPECT_EQ(count(*files_.real, "training_off"), 0);
}

}  // namespace
}  // namespace quorvel
