#pragma once

// The providers that create and share the sales repositories, the sign-out steps that close
// sales work, and the entry points that reopen the sales files after a recovery.
//
// One repository exists per restaurant and training flag. The real and training repositories
// live as long as the container, or until the restaurant changes or the files are reopened;
// screens use salesRepositoryProvider, which follows training mode.

#include "core/data/sales/print_station_registry.h"
#include "core/data/sales/sales_closing.h"
#include "core/data/sales/sales_repository.h"
#include "core/providers/async_value.h"
#include "core/providers/known.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace quorvel {

class ProviderContainer;

using SalesRepositoryRef = std::shared_ptr<SalesRepository>;

// A new repository over the container's entries of businessLedgerProvider, read without
// watching them. The training repository keeps the real file open too: every sale is filed under
// the real file's open day. With an empty business id every operation waits forever.
SalesRepositoryRef createSalesRepository(const Ref& ref, const std::string& businessId, bool training);

extern const Provider<SalesRepositoryRef> realSalesRepositoryProvider;
extern const Provider<SalesRepositoryRef> trainingSalesRepositoryProvider;

// The repository screens use: training or real by training mode; loading or failed while
// training mode is.
extern const Provider<AsyncValue<SalesRepositoryRef>> salesRepositoryProvider;

// The repository, or "Still loading. Try again.", or the failure itself.
inline SalesRepositoryRef requireSalesRepository(const AsyncValue<SalesRepositoryRef>& repository) {
  return requireKnown(repository);
}

// build(repository) when known; an empty broadcast stream while loading; the failure as a stream
// error when failed.
template <class F>
auto salesStream(const AsyncValue<SalesRepositoryRef>& repository, F build)
    -> std::invoke_result_t<F, const SalesRepositoryRef&> {
  using S = std::invoke_result_t<F, const SalesRepositoryRef&>;
  switch (factState(repository)) {
    case FactState::known:
      return build(repository.value());
    case FactState::failed:
      return S::error(repository.error());
    case FactState::loading:
      break;
  }
  return S::empty();
}

// Starts new sales records in place of a held file: (business id, actor name, training, actor uid).
using SalesFileStarter = std::function<void(const std::string& businessId, const std::string& actorName,
                                            bool training, const std::string& actorUid)>;
extern const Provider<SalesFileStarter> newSalesFileStarterProvider;

// Starts a new file that names the held one it replaces, for the current restaurant, then
// reopens the sales files and rebuilds both repositories.
void startNewSalesRecords(ProviderContainer& container, const std::string& actorName, bool training,
                          const std::string& actorUid);

// Reopens the current restaurant's sales files (a failed open is tried again) and rebuilds both
// repositories.
void retrySalesFiles(ProviderContainer& container);

// True once sign-out has begun to finish sales work; the auto-print bootstrap then starts nothing.
extern const NotifierProvider<SalesClosing> salesClosingProvider;
extern const Provider<std::shared_ptr<PrintStationRegistry>> printStationRegistryProvider;

// Sign-out, before leaving the cloud: marks sales as closing and stops every print station,
// waiting at most 15 seconds for the tickets they print.
QCoro::Task<void> finishSalesWork(ProviderContainer& container);

// Sign-out, after leaving the cloud: closes the restaurant's open sales files (nothing for an
// empty id).
QCoro::Task<void> closeSalesFiles(ProviderContainer& container, std::string businessId);

}  // namespace quorvel
