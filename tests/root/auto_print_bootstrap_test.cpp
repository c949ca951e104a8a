/*
 * Checks when the bootstrap starts, replaces, stops or merely forgets the automatic printing
 * services. Test-controlled providers stand in for the till, the kitchen station, training mode
 * and the sales repositories, and the bootstrap reacts when one of them changes. Fake services
 * write their start and end to a shared log, which the tests compare with the expected order. A
 * last test checks that the bootstrap tells the crash sink which restaurant it is working for.
 */
#include "core/data/business/business_scope.h"
#include "core/data/sales/print_station_registry.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/providers/process_state.h"
#include "core/reporting/error_reporter.h"
#include "core/data/firebase/firestore_crash_sink.h"
#include "core/platform/folder_roots.h"
#include "support/temporary_folders.h"
#include "features/printing/services/auto_print_service.h"
#include "features/printing/providers/kitchen_station_provider.h"
#include "features/shell/providers/neighbour_defaults.h"
#include "root/auto_print_bootstrap.h"
#include "tests/features/shell/shell_fixture.h"
#include "support/training_mode_fixtures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using quorvel::testing::Knob;
using quorvel::testing::settle;

// Writes each lifecycle call to the fixture's log in the order it happens. The log is held by
// plain pointer, so it has to outlive the service.
class FakeService : public AutoPrintService {
 public:
  explicit FakeService(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void start() override { log_->push_back("start " + name_); }
  void dispose() override { log_->push_back("dispose " + name_); }
  QCoro::Task<void> stopAndFinish() override {
    log_->push_back("finish " + name_);
    co_return;
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// Repositories stand in by identity only: the bootstrap never calls them.
std::shared_ptr<SalesRepository> fakeRepository(int tag) {
  // The address is made up and must not be dereferenced; the empty deleter keeps the shared
  // pointer from freeing it. Equal tags give equal addresses: tag 1 is 0x1000 and tag 2 is 0x2000.
  return std::shared_ptr<SalesRepository>(reinterpret_cast<SalesRepository*>(std::uintptr_t(0x1000 * tag)),
                                          [](SalesRepository*) {});
}

class BootstrapTest : public ::testing::Test {
 protected:
  NotifierProvider<Knob<TillAccess>> till{"test till"};
  NotifierProvider<Knob<KitchenStation>> station{"test station"};
  NotifierProvider<Knob<bool>> training{"test training"};
  NotifierProvider<Knob<int>> realFile{"test real file"};
  std::vector<std::string> log;
  std::map<const SalesRepository*, std::string> names;
  // Shared by the containers that one test makes, so state kept per process carries over from one
  // container to the next.
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();

  // Builds a container whose inputs come from the knobs above. The knob realFile is added to 1 to
  // form the repository's tag, so setting it from 0 to 1 yields a different repository, as
  // reopening the files would.
  std::unique_ptr<ProviderContainer> make(std::string businessId = "biz_1") {
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        processStateProvider.overrideWithValue(process_),
        currentBusinessIdProvider.overrideWithValue(std::move(businessId)),
        shellTillAccessProvider.overrideWith([this](Ref& ref) { return ref.watch(till); }),
        kitchenStationProvider.overrideWith([this](Ref& ref) { return ref.watch(station); }),
        quorvel::testing::trainingModeFrom([this](Ref& ref) { return AsyncValue<bool>::data(ref.watch(training)); }),
        realSalesRepositoryProvider.overrideWith([this](Ref& ref) { return fakeRepository(1 + ref.watch(realFile)); }),
        trainingSalesRepositoryProvider.overrideWith([](Ref&) { return fakeRepository(99); }),
        autoPrintServiceFactoryProvider.overrideWith([this](Ref&) {
          return AutoPrintServiceFactory([this](const std::shared_ptr<SalesRepository>& repository,
                                                const KitchenStationRunning&) {
            // The repository's address tells which service is being made: tag 99 is the training
            // one, any other counts as real.
            const std::string name = repository.get() == fakeRepository(99).get() ? "training" : "real";
            return std::make_shared<FakeService>(&log, name);
          });
        }),
    });
    // The station already runs, so the waiting till is all that holds the service back at the
    // start of a test.
    container->read(till.notifier())->set(TillWaiting{});
    container->read(station.notifier())->set(KitchenStationRunning{});
    return container;
  }

  template <class K, class T>
  void set(ProviderContainer& c, const K& knob, T value) {
    // The log is read right after this helper, so the change has to be worked through by settle
    // first.
    c.read(knob.notifier())->set(std::move(value));
    settle();
  }
};

TEST_F(BootstrapTest, StartsReplacesKeepsAndStopsServices) {
  auto container = make();
  // The bootstrap is given the container by reference. Being declared later, it is destroyed
  // first.
  auto bootstrap = std::make_unique<AutoPrintBootstrap>(*container);
  settle();
  EXPECT_TRUE(log.empty());  // no open till, no service

  set(*container, till, TillAccess(TillOpen{}));
  EXPECT_EQ(log, (std::vector<std::string>{"start real"}));
  EXPECT_FALSE(container->read(printStationRegistryProvider)->isEmpty());

  set(*container, training, true);
  EXPECT_EQ(log.back(), "start training");
  set(*container, training, false);
  // The last entry is the end of the training service, with no new start after it: the real one is
  // still there from before.
  EXPECT_EQ(log.back(), "dispose training");
  ASSERT_NE(bootstrap->service(false), nullptr);

  // Nothing that the service depends on changed: it keeps running.
  const auto before = log.size();
  set(*container, station, KitchenStation(KitchenStationRunning{}));
  // An equal value is set again, so the log must not grow.
  EXPECT_EQ(log.size(), before);

  // The sales files were reopened: a new repository instance gets a new service.
  set(*container, realFile, 1);
  // The order counts: the old service is disposed before its replacement starts.
  EXPECT_EQ((std::vector<std::string>(log.end() - 2, log.end())), (std::vector<std::string>{"dispose real", "start real"}));

  // The kitchen station stopped: every service stops.
  set(*container, station, KitchenStation(KitchenStationIdle{KitchenStationIdleReason::noPrinter}));
  EXPECT_EQ(log.back(), "dispose real");
  EXPECT_EQ(bootstrap->service(false), nullptr);
  EXPECT_TRUE(container->read(printStationRegistryProvider)->isEmpty());
}

TEST_F(BootstrapTest, ClosingSalesForgetsServicesWithoutStoppingThem) {
  auto container = make();
  auto bootstrap = std::make_unique<AutoPrintBootstrap>(*container);
  set(*container, till, TillAccess(TillOpen{}));
  ASSERT_EQ(log, (std::vector<std::string>{"start real"}));
  container->read(salesClosingProvider.notifier())->begin();
  settle();
  EXPECT_EQ(bootstrap->service(false), nullptr);
  // The bootstrap goes while closing is under way. Its destructor must leave the forgotten service
  // alone, so the log stays as it was.
  bootstrap.reset();
  // Forgotten, not disposed: sign-out stops it through the registry.
  EXPECT_EQ(log, (std::vector<std::string>{"start real"}));
  EXPECT_FALSE(container->read(printStationRegistryProvider)->isEmpty());
}

TEST_F(BootstrapTest, ClosingTheViewStopsItsServices) {
  auto container = make();
  auto bootstrap = std::make_unique<AutoPrintBootstrap>(*container);
  set(*container, till, TillAccess(TillOpen{}));
  // No closing has begun here, so this time the destructor does dispose the service.
  bootstrap.reset();
  EXPECT_EQ(log.back(), "dispose real");
}

// The crash sink learns the restaurant from the bootstrap: reports kept for the next start are
// filed under it, and without a restaurant none are kept.
TEST_F(BootstrapTest, HandsTheRestaurantToTheCrashSink) {
  // The sink's device preferences in a folder of this test program's own.
  static const quorvel::testing::TemporaryFolders roots;
  process_->part<FolderRoots>() = roots.roots();
  // The callback gives no cloud app, so reports can't be sent and their number in the queue can be
  // checked.
  FirestoreCrashSink::install(*process_, [] { return std::shared_ptr<cloud::CloudApp>(); });
  const auto sink = FirestoreCrashSink::installed(*process_);
  ASSERT_NE(sink, nullptr);
  const auto kept = [&] { return sink->queue().size(); };
  const auto lastKeptFor = [&] { return sink->queue().back()["businessId"].get<std::string>(); };
  const auto crash = [&] {
    sink->submitBeforeExit(std::make_exception_ptr(std::runtime_error("printer thread died")), {}, "auto print");
  };

  struct Step {
    const char* businessId;
    std::optional<std::string> filedUnder;  // none: nothing kept
  };
  // The empty id comes between two restaurants on purpose: a sink that held on to "biz_1" would
  // keep a report in the second step and fail the test.
  const Step steps[] = {{"biz_1", "biz_1"}, {"", std::nullopt}, {"biz_2", "biz_2"}};
  for (const Step& step : steps) {
    // A new container for each step, but the same process state, so one sink sees all three
    // restaurants in turn.
    auto container = make(step.businessId);
    auto bootstrap = std::make_unique<AutoPrintBootstrap>(*container);
    settle();
    // The queue keeps its reports from step to step, so each step compares with the size just
    // before its own crash.
    const auto before = kept();
    crash();
    if (step.filedUnder) {
      ASSERT_EQ(kept(), before + 1) << step.businessId;
      EXPECT_EQ(lastKeptFor(), *step.filedUnder);
    } else {
      EXPECT_EQ(kept(), before) << "a report was kept without a restaurant";
    }
  }
}

}  // namespace
}  // namespace quorvel
