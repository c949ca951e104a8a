/*
 * Builds the real and the training repository of the current restaurant, picks between them by
 * training mode, and holds the steps that recover or close their files. A change of restaurant
 * rebuilds both through the watched business id. A reopened file doesn't, because its future is
 * read without watching, so both recovery paths end in reopenAll. At sign-out finishSalesWork
 * comes before closeSalesFiles, so that the print stations are told to stop while the files are
 * still open.
 */
#include "core/data/sales/sales_repository_providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/sales/business_ledger_provider.h"
#include "core/data/sales/local_sales_repository.h"
#include "core/data/sales/sales_error_report.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/data/sales/unusable_sales_file.h"
#include "core/providers/process_state.h"
#include "core/providers/provider_container.h"

namespace quorvel {

namespace {

LedgerFuture ledgerOf(const Ref& ref, const std::string& businessId, bool training) {
  if (businessId.empty()) return LedgerFuture::never();
  return ref.read(businessLedgerProvider({businessId, training}));
}

// The sales files are reopened first, then the repositories rebuilt over them, in that order.
void reopenAll(ProviderContainer& container, const std::string& businessId) {
  // The callback lets reopenSalesFiles invalidate file entries here without being handed the
  // container.
  reopenSalesFiles([&container](const Provider<LedgerFuture>& entry) { container.invalidate(entry); }, businessId);
  container.invalidate(realSalesRepositoryProvider);
  container.invalidate(trainingSalesRepositoryProvider);
}

// closeSalesFiles is not a coroutine itself, so it needs this one to return a task that is already
// finished.
QCoro::Task<void> nothingToClose() { co_return; }

// Takes the shared pointer by value: the coroutine's frame then keeps the registry alive until its
// stations have stopped, even if the container lets go of it meanwhile.
QCoro::Task<void> stopStations(std::shared_ptr<PrintStationRegistry> registry) {
  auto stopping = registry->stopAndFinish();
  co_await std::move(stopping);
}

}  // namespace

SalesRepositoryRef createSalesRepository(const Ref& ref, const std::string& businessId, bool training) {
  LedgerFuture ledger = ledgerOf(ref, businessId, training);
  // A real repository gets the same future twice, a training one its own file's and the real
  // file's. The copy must be made before `ledger` is moved from below.
  LedgerFuture dayLedger = training ? ledgerOf(ref, businessId, false) : ledger;
  return std::make_shared<LocalSalesRepository>(businessId, training, std::move(ledger), std::move(dayLedger));
}

const Provider<SalesRepositoryRef> realSalesRepositoryProvider{"realSalesRepositoryProvider", [](Ref& ref) {
  return createSalesRepository(ref, ref.watch(currentBusinessIdProvider), false);
}};

const Provider<SalesRepositoryRef> trainingSalesRepositoryProvider{"trainingSalesRepositoryProvider", [](Ref& ref) {
  return createSalesRepository(ref, ref.watch(currentBusinessIdProvider), true);
}};

const Provider<AsyncValue<SalesRepositoryRef>> salesRepositoryProvider{"salesRepositoryProvider", [](Ref& ref) {
  const AsyncValue<bool> training = ref.watch(trainingModeProvider);
  switch (factState(training)) {
    case FactState::failed:
      return AsyncValue<SalesRepositoryRef>::error(training.error());
    case FactState::loading:
      return AsyncValue<SalesRepositoryRef>::loading();
    case FactState::known:
      break;
  }
  // Only the repository of the current mode is watched; when training mode changes, this provider
  // runs again and hands out the other one.
  return AsyncValue<SalesRepositoryRef>::data(training.value() ? ref.watch(trainingSalesRepositoryProvider)
                                                               : ref.watch(realSalesRepositoryProvider));
}};

const Provider<SalesFileStarter> newSalesFileStarterProvider{
    "newSalesFileStarterProvider", [](Ref& ref) {
      // The starter captures the process state and not `ref`, so it doesn't depend on `ref` once
      // this function has returned.
      std::shared_ptr<ProcessState> process = ref.read(processStateProvider);
      return SalesFileStarter([process](const std::string& businessId, const std::string& actorName, bool training,
                                        const std::string& actorUid) {
        startNewSalesFile(*process, businessId, actorName, training, actorUid);
      });
    }};

void startNewSalesRecords(ProviderContainer& container, const std::string& actorName, bool training,
                          const std::string& actorUid) {
  const std::string businessId = container.read(currentBusinessIdProvider);
  const SalesFileStarter start = container.read(newSalesFileStarterProvider);
  // If this throws, reopenAll is not reached and the providers keep what they had. The business id
  // is read once above, so the new file and the reopening concern the same restaurant.
  start(businessId, actorName, training, actorUid);
  reopenAll(container, businessId);
}

void retrySalesFiles(ProviderContainer& container) { reopenAll(container, container.read(currentBusinessIdProvider)); }

const NotifierProvider<SalesClosing> salesClosingProvider{"salesClosingProvider"};

const Provider<std::shared_ptr<PrintStationRegistry>> printStationRegistryProvider{
    "printStationRegistryProvider",
    [](Ref& ref) { return std::make_shared<PrintStationRegistry>(ref.read(salesErrorReceiverProvider)); }};

QCoro::Task<void> finishSalesWork(ProviderContainer& container) {
  // Runs during the call itself, as this function is no coroutine: sales are marked as closing
  // before the registry is asked to stop, so that no new station starts behind it.
  container.read(salesClosingProvider.notifier())->begin();
  return stopStations(container.read(printStationRegistryProvider));
}

QCoro::Task<void> closeSalesFiles(ProviderContainer& container, std::string businessId) {
  if (businessId.empty()) return nothingToClose();
  return closeOpenSalesFiles(container, std::move(businessId));
}

}  // namespace quorvel
