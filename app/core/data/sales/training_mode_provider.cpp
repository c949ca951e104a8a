#include "core/data/sales/training_mode_provider.h"

#include "core/data/sales/sales_repository_providers.h"

namespace quorvel {

namespace {

QCoro::Task<bool> readTrainingModeOf(SalesRepositoryRef repository) {
  if (repository->businessId().empty()) co_return false;
  auto reading = repository->readTrainingMode();
  co_return co_await std::move(reading);
}

}  // namespace

const FutureProvider<bool> trainingModeProvider{"trainingModeProvider", [](Ref ref) {
  return readTrainingModeOf(ref.watch(realSalesRepositoryProvider));
}};

}  // namespace quorvel
