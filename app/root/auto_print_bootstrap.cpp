/*
 * Keeps the running print services in step with the providers it listens to. A change leads to
 * update(), which reads the current values afresh and decides per file whether to call keep() or
 * stop(). keep() compares an identity key to tell whether the running service still fits, and
 * registers new services so that the registry can finish them. The running_ map, with training as
 * its key, holds at most one service for each file.
 */
#include "root/auto_print_bootstrap.h"

#include "core/data/business/business_scope.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/data/firebase/firestore_crash_sink.h"
#include "core/providers/known.h"
#include "core/providers/process_state.h"
#include "features/printing/services/auto_print_service.h"
#include "features/printing/providers/kitchen_station_provider.h"
#include "features/shell/providers/neighbour_defaults.h"

namespace quorvel {

namespace {

QCoro::Task<void> stopAndFinishService(std::weak_ptr<AutoPrintService> weak) {
  // The locked pointer keeps the service alive until it has finished; if it is already gone there
  // is nothing to do.
  if (auto running = weak.lock()) co_await running->stopAndFinish();
}

}  // namespace

AutoPrintBootstrap::AutoPrintBootstrap(ProviderContainer& container)
    : container_(container), registry_(container.read(printStationRegistryProvider)) {
  auto changed = [this](const auto&...) { update(); };
  std::shared_ptr<ProcessState> process = container.read(processStateProvider);
  subscriptions_.push_back(container.listen(
      currentBusinessIdProvider,
      [process](const std::string& id) {
        // An empty id means no current restaurant and is passed on as nullopt. The lambda holds
        // the process state itself and doesn't use this object.
        FirestoreCrashSink::businessId(*process, id.empty() ? std::nullopt : std::optional<std::string>(id));
      },
      /*fireImmediately=*/true));
  subscriptions_.push_back(container.listen(salesClosingProvider, changed));
  subscriptions_.push_back(container.listen(shellTillAccessProvider, changed));
  subscriptions_.push_back(container.listen(kitchenStationProvider, changed));
  subscriptions_.push_back(container.listen(trainingModeProvider, changed));
  subscriptions_.push_back(container.listen(autoPrintServiceFactoryProvider, changed));
  subscriptions_.push_back(container.listen(realSalesRepositoryProvider, changed));
  update();
}

AutoPrintBootstrap::~AutoPrintBootstrap() {
  // Listeners go first, so that stopping a service can't call update() on an object being
  // destroyed.
  subscriptions_.clear();
  stopAll();
}

// The pointer is borrowed: a later update() may replace or stop the service, so don't store it.
AutoPrintService* AutoPrintBootstrap::service(bool training) const {
  auto it = running_.find(training);
  return it == running_.end() ? nullptr : it->second.service.get();
}

void AutoPrintBootstrap::update() {
  // A service's start may change what is watched; finish this pass, then run once more.
  if (updating_) {
    again_ = true;
    return;
  }
  updating_ = true;
  do {
    again_ = false;
    if (container_.isDisposed()) break;
    if (container_.read(salesClosingProvider)) {
      running_.clear();  // sign-out stops them through the registry
      // In a do-while loop, continue goes to the condition, so a pass requested meanwhile still
      // runs.
      continue;
    }
    const TillAccess till = container_.read(shellTillAccessProvider);
    const KitchenStation station = container_.read(kitchenStationProvider);
    const auto* running = std::get_if<KitchenStationRunning>(&station);
    if (!std::holds_alternative<TillOpen>(till) || !running) {
      stopAll();
      continue;
    }
    keep(false, container_.read(realSalesRepositoryProvider), *running);
    const auto training = container_.read(trainingModeProvider);
    // Training mode that is still loading or has failed counts as off, and its service is stopped.
    if (factState(training) == FactState::known && training.value()) {
      keep(true, container_.read(trainingSalesRepositoryProvider), *running);
    } else {
      stop(true);
    }
  } while (again_);
  updating_ = false;
}

void AutoPrintBootstrap::keep(bool training, const std::shared_ptr<SalesRepository>& repository,
                              const KitchenStationRunning& running) {
  const std::string key = autoPrintIdentity(repository.get(), container_.read(currentBusinessIdProvider), running);
  auto it = running_.find(training);
  if (it != running_.end() && it->second.key == key) return;
  // The old service is stopped before the new one starts, so two never run from this map for the
  // same file.
  stop(training);
  const AutoPrintServiceFactory factory = container_.read(autoPrintServiceFactoryProvider);
  std::shared_ptr<AutoPrintService> service = factory && repository ? factory(repository, running) : nullptr;
  // Without a factory or repository no entry is stored, so the next pass tries again.
  if (!service) return;
  service->start();
  std::weak_ptr<AutoPrintService> weak = service;
  if (registry_) {
    // The registry's callback holds only a weak pointer and so doesn't extend the service's life.
    registry_->add(service.get(), [weak] { return stopAndFinishService(weak); });
  }
  running_[training] = Running{key, std::move(service)};
}

void AutoPrintBootstrap::stop(bool training) {
  auto it = running_.find(training);
  if (it == running_.end()) return;
  // Taken out of the map before disposal, so service() no longer hands it out; the local pointer
  // keeps it alive until dispose() returns.
  std::shared_ptr<AutoPrintService> service = std::move(it->second.service);
  running_.erase(it);
  if (!service) return;
  if (registry_) registry_->remove(service.get());
  service->dispose();
}

void AutoPrintBootstrap::stopAll() {
  stop(false);
  stop(true);
}

}  // namespace quorvel
