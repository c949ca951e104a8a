/*
 * Runs the sales providers in a container over ledger files in temporary folders, with the
 * restaurant and the file opener under the test's control. A repository read from the container
 * asks the ledger provider for its file, which calls scriptedOpen, which goes on to the real
 * openBusinessLedger unless told to fail. The fixture and the opener share one OpenerScript, so a
 * test can change how later opens behave without building a new container. Provider changes and
 * coroutines run on the Qt event loop, so a test must call settle or wait with runTask before it
 * checks their effects.
 */
#include "sales_test_support.h"

#include "core/data/business/business_scope.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/sales/business_ledger_provider.h"
#include "core/data/sales/local_sales_repository.h"
#include "core/data/sales/sales_file_exceptions.h"
#include "core/data/sales/sales_file_names.h"
#include "core/data/sales/sales_file_notice.h"
#include "core/data/sales/sales_error_report.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/error_types.h"
#include "core/ledger/training_switch.h"
#include "core/platform/clock.h"
#include "core/platform/folder_roots.h"
#include "core/providers/providers.h"
#include "support/run_task.h"
#include "support/started_process.h"
#include "support/temporary_folders.h"
#include "support/training_mode_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

// One pass is not enough, because a resumed coroutine or a rebuilt provider can post further
// events. It returns as soon as the passes are done and does not wait for time to go by.
void settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// The restaurant of the test, switchable as a new sign-in would switch it.
class TestRestaurant : public Notifier<std::string> {
 public:
  std::string build(Ref&) override { return "biz_1"; }
  void set(std::string id) { setState(std::move(id)); }
};
const NotifierProvider<TestRestaurant> testRestaurantProvider{"testRestaurantProvider"};

// Training mode as the test sets it.
class TestTraining : public Notifier<AsyncValue<bool>> {
 public:
  // Starts with a value and not as loading, so a provider that reads through this one can take
  // value() from the first build.
  AsyncValue<bool> build(Ref&) override { return AsyncValue<bool>::data(false); }
  void set(AsyncValue<bool> value) { setState(std::move(value)); }
};
const NotifierProvider<TestTraining> testTrainingProvider{"testTrainingProvider"};

// What the opener was asked, and how it should answer.
struct OpenerScript {
  // Filled before the notice, the failure and the gate, so an open that fails or is still waiting
  // is counted too.
  std::vector<std::pair<std::string, bool>> opens;
  // Counts down with each open: with 1, the next open throws and the one after it reaches the real
  // opener.
  int failuresLeft = 0;
  // Told on each open while set, even on one that then fails.
  std::optional<QString> notice;
  std::shared_ptr<Completer<bool>> gate;  // holds every open until completed
  std::shared_ptr<ProcessState> process;   // whose folders the files are in
};

// The order of the steps matters to the tests: record, tell the notice, fail, wait at the gate,
// then open for real. An open scripted to fail has therefore already told its notice and has
// touched no file. The parameters are taken by value because the coroutine can be suspended long
// after its caller's arguments are gone.
QCoro::Task<std::shared_ptr<LedgerDatabase>> scriptedOpen(std::shared_ptr<OpenerScript> script, std::string businessId,
                                                          bool training, TellStaff tell,
                                                          DamagedFileSetAside afterSetAside) {
  script->opens.emplace_back(businessId, training);
  if (script->notice) tell(*script->notice);
  if (script->failuresLeft > 0) {
    --script->failuresLeft;
    throw FileSystemException("The disk is not there");
  }
  // The local copy keeps the gate alive while this open waits on it, even if the test puts another
  // gate in the script. The wait comes before the real open, so nothing is on disk for this file
  // until the gate is completed.
  if (auto gate = script->gate) {
    auto waiting = gate->future();
    co_await std::move(waiting);
  }
  auto opening =
      openBusinessLedger(businessId, training, tell, script->process, std::move(afterSetAside));
  co_return co_await std::move(opening);
}

// Asking for the ledger is what starts the open if nothing has opened the file yet, so tests also
// call this just to make the file exist. With dayFile it takes the file the repository reads its
// day from, which for a training repository is the real one. An open that fails throws from here.
std::shared_ptr<LedgerDatabase> databaseOf(const SalesRepositoryRef& repository, bool dayFile = false) {
  auto local = std::dynamic_pointer_cast<LocalSalesRepository>(repository);
  return testing::runTask((dayFile ? local->dayLedger() : local->ledger()).get());
}

// Turns a throw into its message, so a test can compare failures as text. It catches what derives
// from std::exception; anything else goes through to gtest.
std::string failureOf(const std::function<void()>& call) {
  try {
    call();
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Real sales files in a fresh application support folder, the restaurant switchable, and the
// opener scripted around the real one.
class SalesProvidersTest : public ::testing::Test {
 protected:
  SalesProvidersTest() { makeContainer(); }
  // The subscriptions go first, while the container they listen to still exists.
  ~SalesProvidersTest() override {
    subscriptions_.clear();
    container_.reset();
  }

  // Can be called again inside a test: the old container is dropped before the new one is made, so
  // two never hold the same files. The folders, the process state and the script carry over, and
  // so do the opens already recorded.
  void makeContainer(std::vector<ProviderOverride> extra = {}) {
    subscriptions_.clear();
    container_.reset();
    script_->process = process_;
    std::vector<ProviderOverride> overrides{
        processStateProvider.overrideWithValue(process_),
        currentBusinessIdProvider.overrideWith([](Ref& ref) { return ref.watch(testRestaurantProvider); }),
        ledgerOpenerProvider.overrideWithValue(
            [script = script_](std::string businessId, bool training, TellStaff tell, DamagedFileSetAside afterSetAside) {
              // The lambda holds the script by shared pointer, so an open still under way can use
              // it, and changes a test makes later are seen by the next open.
              return scriptedOpen(script, std::move(businessId), training, std::move(tell), std::move(afterSetAside));
            }),
    };
    for (auto& o : extra) overrides.push_back(std::move(o));
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
  }
  template <class P>
  void watch(const P& provider) {
    // The listener does nothing with the values. The subscription keeps the provider listened to,
    // as a screen would, until the next makeContainer or the end of the test.
    subscriptions_.push_back(container_->listen(provider, [](const auto&) {}));
  }
  // Spelled out here and not asked of the code under test, so a change in where files are kept
  // fails these tests.
  QString fileOf(const std::string& businessId, bool training) const {
    return roots_.applicationSupport() + "/quorvel/" + QString::fromStdString(businessId) +
           (training ? "/training-ledger.sqlite" : "/ledger.sqlite");
  }

  // Members are built in this order and destroyed in reverse: the process state needs the folders
  // at once, and the folders must outlast the container that has files open in them.
  quorvel::testing::TemporaryFolders roots_;
  std::shared_ptr<ProcessState> process_ = roots_.startedState();
  std::shared_ptr<OpenerScript> script_ = std::make_shared<OpenerScript>();
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> subscriptions_;
};

TEST_F(SalesProvidersTest, RepositoriesOpenTheirFilesLazilyAndTrainingKeepsTheRealFileOpen) {
  auto real = container_->read(realSalesRepositoryProvider);
  auto training = container_->read(trainingSalesRepositoryProvider);
  EXPECT_EQ(real->businessId(), "biz_1");
  EXPECT_FALSE(real->isTraining());
  EXPECT_TRUE(training->isTraining());

  auto trainingFile = databaseOf(training);
  // A training repository uses two files, its own for training sales and the real one for the day.
  auto dayFile = databaseOf(training, true);
  EXPECT_NE(trainingFile, dayFile);
  // The same object, not just the same path: both repositories get the database from one provider
  // entry.
  EXPECT_EQ(dayFile, databaseOf(real));
  EXPECT_TRUE(QFileInfo::exists(fileOf("biz_1", false)));
  EXPECT_TRUE(QFileInfo::exists(fileOf("biz_1", true)));
  // Each file opened once, however many repositories use it.
  std::sort(script_->opens.begin(), script_->opens.end());
  // The opens were sorted because their order is not part of the check; false sorts before true,
  // so the real file comes first.
  EXPECT_EQ(script_->opens, (std::vector<std::pair<std::string, bool>>{{"biz_1", false}, {"biz_1", true}}));
}

TEST_F(SalesProvidersTest, AChangeOfRestaurantMakesNewRepositoriesOverThatRestaurantsFiles) {
  watch(realSalesRepositoryProvider);
  watch(trainingSalesRepositoryProvider);
  auto first = container_->read(realSalesRepositoryProvider);
  auto firstTraining = container_->read(trainingSalesRepositoryProvider);
  // Opens the first restaurant's file, so that the change happens with a file in use.
  databaseOf(first);

  container_->read(testRestaurantProvider.notifier())->set("biz_2");
  auto second = container_->read(realSalesRepositoryProvider);
  auto secondTraining = container_->read(trainingSalesRepositoryProvider);
  EXPECT_NE(second, first);
  EXPECT_NE(secondTraining, firstTraining);
  EXPECT_EQ(second->businessId(), "biz_2");
  EXPECT_EQ(secondTraining->businessId(), "biz_2");
  // Making a repository creates no file; the file checked next exists only because this waits for
  // the open.
  databaseOf(second);
  EXPECT_TRUE(QFileInfo::exists(fileOf("biz_2", false)));
}

TEST_F(SalesProvidersTest, WithoutARestaurantNothingOpensAndTrainingModeIsOff) {
  container_->read(testRestaurantProvider.notifier())->set("");
  auto real = container_->read(realSalesRepositoryProvider);
  EXPECT_EQ(real->businessId(), "");
  // The future stays pending and does not fail, so whoever waits on it sees no error.
  EXPECT_FALSE(std::dynamic_pointer_cast<LocalSalesRepository>(real)->ledger().isCompleted());
  watch(salesRepositoryProvider);
  settle();
  // Training mode must settle on off here without reading a file; if it stayed loading,
  // requireSalesRepository would throw.
  EXPECT_EQ(requireSalesRepository(container_->read(salesRepositoryProvider)), real);
  // scriptedOpen records a call before it does anything else, so an empty list shows that the
  // opener was not called at all.
  EXPECT_TRUE(script_->opens.empty());
  EXPECT_FALSE(QDir(roots_.applicationSupport() + "/quorvel").exists());
}

TEST_F(SalesProvidersTest, TrainingModeReadsTheRealFilesNewestSwitch) {
  watch(salesRepositoryProvider);
  settle();
  const auto real = container_->read(realSalesRepositoryProvider);
  const auto training = container_->read(trainingSalesRepositoryProvider);
  EXPECT_EQ(requireSalesRepository(container_->read(salesRepositoryProvider)), real);

  // Written straight into the real file and not through a provider, so the invalidate that follows
  // is what has training mode read the file again.
  recordTrainingSwitch(*databaseOf(real), "device_1", true, "u1");
  container_->invalidate(trainingModeProvider);
  settle();
  EXPECT_EQ(requireSalesRepository(container_->read(salesRepositoryProvider)), training);
}

// What a screen's live query over salesRepositoryProvider gives: its values, its errors, and
// "open" while it has not ended.
std::vector<std::string> streamedFrom(const AsyncValue<SalesRepositoryRef>& repository) {
  // Each repository becomes a stream of a single value, so the result names the repository that
  // was used and then ends.
  auto stream = salesStream(repository, [](const SalesRepositoryRef& r) {
    return Stream<std::string>::value(r->isTraining() ? "training" : "real");
  });
  std::vector<std::string> got;
  bool done = false;
  // The callbacks write to the locals above by reference. The subscription is declared after them
  // and so is destroyed before them.
  auto subscription = stream.listen([&](const std::string& v) { got.push_back(v); },
                                    [&](const CaughtError& e) { got.push_back("error: " + e.message()); },
                                    [&] { done = true; });
  settle();
  if (!done) got.push_back("open");
  return got;
}

TEST_F(SalesProvidersTest, TheScreensRepositoryFollowsEachStateOfTrainingMode) {
  struct Case {
    const char* name;
    AsyncValue<bool> training;
    std::string required;  // the repository's mode, or the refusal
    // An empty list means the stream ended without a value, which is what a loading repository
    // gives. A stream that hung would show up as "open" and fail the case.
    std::vector<std::string> streamed;
  };
  const Case cases[] = {
      {"off", AsyncValue<bool>::data(false), "real", {"real"}},
      {"on", AsyncValue<bool>::data(true), "training", {"training"}},
      {"loading", AsyncValue<bool>::loading(), "Still loading. Try again.", {}},
      {"failed", AsyncValue<bool>::error(CaughtError::of(FileSystemException("The disk is not there"))),
       "The disk is not there", {"error: The disk is not there"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The override fixes training mode for the life of a container, so each case needs its own.
    makeContainer({quorvel::testing::trainingModeIs(c.training)});
    watch(salesRepositoryProvider);
    const auto repository = container_->read(salesRepositoryProvider);
    std::string required;
    // Folds both outcomes into one string: the mode if a repository is given, the message if it is
    // refused.
    try {
      required = requireSalesRepository(repository)->isTraining() ? "training" : "real";
    } catch (const std::exception& error) {
      required = error.what();
    }
    EXPECT_EQ(required, c.required);
    EXPECT_EQ(streamedFrom(repository), c.streamed);
  }
}

TEST_F(SalesProvidersTest, SwitchingTrainingModeSwitchesTheScreensRepository) {
  // Goes through ref.watch, so each set on the test's provider rebuilds training mode, and with it
  // the screen's repository.
  makeContainer({quorvel::testing::trainingModeFrom([](Ref& ref) { return AsyncValue<bool>::data(ref.watch(testTrainingProvider).value()); })});
  watch(salesRepositoryProvider);
  const auto real = container_->read(realSalesRepositoryProvider);
  const auto training = container_->read(trainingSalesRepositoryProvider);
  settle();
  EXPECT_EQ(requireSalesRepository(container_->read(salesRepositoryProvider)), real);
  // Goes back to training a second time to show that switching picks between the same two
  // repositories and does not make new ones: the pointers compared were read before the loop.
  for (const bool on : {true, false, true}) {
    container_->read(testTrainingProvider.notifier())->set(AsyncValue<bool>::data(on));
    settle();
    EXPECT_EQ(requireSalesRepository(container_->read(salesRepositoryProvider)), on ? training : real);
  }
}

TEST_F(SalesProvidersTest, AFailedOpenFailsEveryWaiterAndIsReportedUntilTheFilesAreRetried) {
  testing::ScopedRecordingSink reports;
  // Spent by the open that training mode starts when it reads the real file's switch.
  script_->failuresLeft = 1;
  watch(salesRepositoryProvider);
  settle();
  const auto first = container_->read(realSalesRepositoryProvider);
  EXPECT_EQ(failureOf([&] { testing::runTask(first->readTrainingMode()); }), "The disk is not there");
  EXPECT_EQ(failureOf([&] { requireSalesRepository(container_->read(salesRepositoryProvider)); }),
            "The disk is not there");
  // Several waiters saw the failure, but there was one open and so one report.
  EXPECT_EQ(std::count(reports.contexts().begin(), reports.contexts().end(), QStringLiteral("ledger open")), 1);
  // Not retried by itself.
  settle();
  // Neither the later reads nor the extra settle called the opener again.
  EXPECT_EQ(script_->opens.size(), 1u);

  retrySalesFiles(*container_);
  settle();
  const auto second = container_->read(realSalesRepositoryProvider);
  EXPECT_NE(second, first);
  // The script has no failures left, so this open succeeds, and a new file has no training switch
  // recorded, which reads as off.
  EXPECT_FALSE(testing::runTask(second->readTrainingMode()));
  EXPECT_EQ(requireSalesRepository(container_->read(salesRepositoryProvider)), second);
}

TEST_F(SalesProvidersTest, ReopeningInvalidatesTheRealFileThenTheTrainingFile) {
  std::vector<std::string> invalidated;
  // The invalidation is passed in as a function, so the order can be recorded without a container
  // or any file.
  reopenSalesFiles([&](const Provider<LedgerFuture>& entry) { invalidated.push_back(entry.name()); }, "biz_1");
  EXPECT_EQ(invalidated, (std::vector<std::string>{"businessLedgerProvider(biz_1, false)",
                                                  "businessLedgerProvider(biz_1, true)"}));
}

TEST_F(SalesProvidersTest, RetryClosesTheOldFilesBeforeTheRepositoriesOpenNewOnes) {
  // The test's own pointers keep the old databases alive after the container lets go of them, so
  // they can still be asked whether they were disposed.
  const auto oldReal = databaseOf(container_->read(realSalesRepositoryProvider));
  const auto oldTraining = databaseOf(container_->read(trainingSalesRepositoryProvider));
  retrySalesFiles(*container_);
  const auto newReal = databaseOf(container_->read(realSalesRepositoryProvider));
  const auto newTraining = databaseOf(container_->read(trainingSalesRepositoryProvider));
  EXPECT_TRUE(oldReal->isDisposed());
  EXPECT_TRUE(oldTraining->isDisposed());
  EXPECT_NE(newReal, oldReal);
  EXPECT_FALSE(newReal->isDisposed());
  EXPECT_FALSE(newTraining->isDisposed());
}

TEST_F(SalesProvidersTest, NoticesOfAnOpenReachStaffOnceWhenItSucceeds) {
  const QString notice = QStringLiteral("Sales from the older version were saved to Documents.");
  script_->notice = notice;
  watch(salesFileNoticesProvider);
  const auto real = container_->read(realSalesRepositoryProvider);
  const auto training = container_->read(trainingSalesRepositoryProvider);
  databaseOf(real);
  databaseOf(training);
  settle();
  // One notice per file opened: the real file (read by both repositories) and the training file.
  EXPECT_EQ(container_->read(salesFileNoticesProvider), (QStringList{notice, notice}));
  // One call clears both entries, because they carry the same text.
  container_->read(salesFileNoticesProvider.notifier())->shown(notice);
  EXPECT_TRUE(container_->read(salesFileNoticesProvider).isEmpty());

  // This open tells its notice before it throws, so the empty list below shows that the notice of
  // a failed open is dropped.
  script_->failuresLeft = 1;
  retrySalesFiles(*container_);
  EXPECT_FALSE(failureOf([&] { databaseOf(container_->read(realSalesRepositoryProvider)); }).empty());
  settle();
  EXPECT_TRUE(container_->read(salesFileNoticesProvider).isEmpty());
}

TEST_F(SalesProvidersTest, FilesCloseWhenTheContainerIsDisposedEvenWhileStillOpening) {
  const auto real = databaseOf(container_->read(realSalesRepositoryProvider));
  // Set after the real file is open, so only the training file's open is held back.
  script_->gate = std::make_shared<Completer<bool>>();
  auto training = container_->read(trainingSalesRepositoryProvider);
  auto local = std::dynamic_pointer_cast<LocalSalesRepository>(training);
  const LedgerFuture pending = local->ledger();
  settle();
  EXPECT_FALSE(pending.isCompleted());

  // The container goes while the training open is still at the gate. The real file must close
  // right away; the other does not exist yet.
  container_->dispose();
  EXPECT_TRUE(real->isDisposed());
  // Lets the opener run on and open the file for a container that is already gone.
  script_->gate->complete(true);
  settle();
  // The waiter still gets a database and no error, but one that has already been closed, so no
  // file is left open.
  const auto late = testing::runTask(pending.get());
  EXPECT_TRUE(late->isDisposed());
}

TEST_F(SalesProvidersTest, SignOutMarksSalesClosingStopsStationsAndClosesTheFiles) {
  std::vector<std::string> stopped;
  auto registry = container_->read(printStationRegistryProvider);
  // The registry tells stations apart by address; the numbers themselves are not used.
  int stationA = 0, stationB = 0;
  registry->add(&stationA, [&stopped]() -> QCoro::Task<void> {
    stopped.push_back("a");
    co_return;
  });
  registry->add(&stationB, [&stopped]() -> QCoro::Task<void> {
    stopped.push_back("b");
    co_return;
  });
  watch(salesClosingProvider);
  EXPECT_FALSE(container_->read(salesClosingProvider));
  const auto real = databaseOf(container_->read(realSalesRepositoryProvider));
  const auto training = databaseOf(container_->read(trainingSalesRepositoryProvider));

  // Marks sales as closing and stops the stations in the order they were added, taking them off
  // the registry. The files stay open, so work that ends late can still be written.
  testing::runTask(finishSalesWork(*container_));
  EXPECT_TRUE(container_->read(salesClosingProvider));
  EXPECT_EQ(stopped, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(registry->isEmpty());

  testing::runTask(closeSalesFiles(*container_, ""));
  EXPECT_FALSE(real->isDisposed());
  // One call with the restaurant's id closes both its real and its training file.
  testing::runTask(closeSalesFiles(*container_, "biz_1"));
  EXPECT_TRUE(real->isDisposed());
  EXPECT_TRUE(training->isDisposed());
}

// What the container's files and print stations report goes to its receiver, and without one given
// to the app's error reporter; a file opened anew keeps reporting there.
TEST_F(SalesProvidersTest, TheContainersFilesAndStationsReportToItsReceiver) {
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "receiver given" : "default receiver");
    testing::ScopedRecordingSink sink;
    std::vector<std::string> received;
    std::vector<ProviderOverride> extra;
    if (given) {
      // Keeps only the context of each report, which is enough to tell the sources apart and check
      // their order.
      extra.push_back(salesErrorReceiverProvider.overrideWithValue(
          [&received](const std::exception_ptr&, const std::string&, const std::string& context) {
            received.push_back(context);
          }));
    }
    makeContainer(std::move(extra));
    const auto damage = std::make_exception_ptr(FormatException("a damaged row"));
    reportSalesError(*databaseOf(container_->read(realSalesRepositoryProvider)), damage, "", "real file");
    reportSalesError(*databaseOf(container_->read(trainingSalesRepositoryProvider)), damage, "", "training file");
    retrySalesFiles(*container_);
    settle();
    // The retry made a new database object, which has to be given the receiver again.
    reportSalesError(*databaseOf(container_->read(realSalesRepositoryProvider)), damage, "", "reopened file");

    // In place before the stop begins, so that the wait for a busy station runs on virtual time.
    ScopedVirtualClock clock;
    auto registry = container_->read(printStationRegistryProvider);
    // Stands for a ticket that does not finish printing: the station's stop waits on it until
    // sign-out gives up.
    Completer<int> never;
    int station = 0;
    registry->add(&station, [never]() -> QCoro::Task<void> { co_await never.future(); });
    // A QCoro task starts at once and runs to its first wait. It is kept and not awaited here,
    // because the clock has to be moved past the limit before it can finish.
    auto stopping = finishSalesWork(*container_);
    clock->advance(PrintStationRegistry::kStopWait);
    settle();
    testing::runTask(std::move(stopping));

    const std::vector<std::string> expected{"real file", "training file", "reopened file",
                                            "sign out: a ticket was still printing"};
    std::vector<std::string> reported;
    for (const QString& context : sink.contexts()) reported.push_back(context.toStdString());
    // One side gets the four reports in order and the other gets none, so nothing is sent twice.
    EXPECT_EQ(received, given ? expected : std::vector<std::string>{});
    EXPECT_EQ(reported, given ? std::vector<std::string>{} : expected);
    // Lets the station's coroutine, still suspended on this future, run to its end before the next
    // round.
    never.complete(0);
  }
}

TEST_F(SalesProvidersTest, ClosingSkipsAFailedOpenAndFilesNeverOpened) {
  // Used up by the real file's open, which leaves a ledger entry holding an error and no database
  // to close.
  script_->failuresLeft = 1;
  const auto real = container_->read(realSalesRepositoryProvider);
  EXPECT_FALSE(failureOf([&] { testing::runTask(real->readTrainingMode()); }).empty());
  testing::runTask(closeSalesFiles(*container_, "biz_1"));
  // Asks without creating: had the close read the training entry in order to close it, the entry
  // would now exist.
  EXPECT_FALSE(container_->exists(businessLedgerProvider({"biz_1", true})));
}

TEST_F(SalesProvidersTest, StartingNewSalesRecordsReplacesTheHeldFileAndReopens) {
  // A file in the held folder is what blocks the next open. The name is made by the same function
  // the code uses, here for a real file set aside on 1 March 2025 at 09:30.
  const QString held = roots_.applicationSupport() + "/quorvel/biz_1/unreadable/held/" +
                       setAsideFileName(QDateTime(QDate(2025, 3, 1), QTime(9, 30)), false);
  QDir().mkpath(QFileInfo(held).path());
  // Leaves a proper ledger file on disk and closes it at once, so that it can be moved later.
  LedgerDatabase::open(held, "1.0+1", "biz_1", "device_1", false)->dispose();

  const auto blocked = container_->read(realSalesRepositoryProvider);
  try {
    testing::runTask(blocked->readTrainingMode());
    // Reached only if the read did not throw.
    ADD_FAILURE() << "a held file did not block the open";
  } catch (const SalesFileSetAsideException& error) {
    EXPECT_FALSE(error.training());
  }

  startNewSalesRecords(*container_, "Sam Owner", false, "u1");
  const auto replaced = container_->read(realSalesRepositoryProvider);
  EXPECT_NE(replaced, blocked);
  EXPECT_FALSE(testing::runTask(replaced->readTrainingMode()));
  EXPECT_FALSE(QFileInfo::exists(held));
  // The file is kept, not deleted: it moves up from held to unreadable under the same name, and no
  // longer blocks the open.
  EXPECT_TRUE(QFileInfo::exists(roots_.applicationSupport() + "/quorvel/biz_1/unreadable/" + QFileInfo(held).fileName()));
}

// A write that finds the file corrupt, even a lone statement outside a sale (reserving a table),
// goes the damaged road: the file is set aside and held, and the sales files are reopened and the
// repositories rebuilt by themselves, so every screen meets the held file at once and offers to
// start new records, with no restart.
TEST_F(SalesProvidersTest, AFileFoundCorruptByAWriteIsHeldAndTheRepositoriesRebuiltAtOnce) {
  const auto before = container_->read(realSalesRepositoryProvider);
  const auto db = databaseOf(before);
  // SQLite gives this name to the index it makes itself for a key of table_reservations. Reserving
  // a table has to use that index, so the next write is the one that meets the damage.
  testing::pointIndexAtShiftsPage(fileOf("biz_1", false), "sqlite_autoindex_table_reservations_1");
  EXPECT_EQ(failureOf([&] { testing::runTask(before->setTableReserved("table_4", true)); }), "The sales file is damaged.");
  EXPECT_TRUE(db->isDamaged());

  const QString heldFolder = roots_.applicationSupport() + "/quorvel/biz_1/unreadable/held";
  QElapsedTimer waited;
  waited.start();
  // The rebuild comes by itself at no fixed moment, so this polls until the provider gives another
  // repository. After 20 seconds it stops, and the assertion below fails instead of the test
  // hanging.
  while (container_->read(realSalesRepositoryProvider) == before && waited.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
  const auto after = container_->read(realSalesRepositoryProvider);
  ASSERT_NE(after, before);
  // Counts only names ending in .sqlite, so files that SQLite keeps beside a database do not add
  // to the number.
  EXPECT_EQ(QDir(heldFolder).entryList({"*.sqlite"}, QDir::Files).size(), 1);
  try {
    testing::runTask(after->readTrainingMode());
    ADD_FAILURE() << "the held file did not block the reopened repository";
  } catch (const SalesFileSetAsideException& error) {
    EXPECT_FALSE(error.training());
  }
}

}  // namespace
}  // namespace quorvel
