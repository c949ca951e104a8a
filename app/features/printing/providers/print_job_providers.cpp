/*
 * Offers print jobs as live streams from two repositories, the real one and the training one. Each
 * provider picks a repository and passes its query as a member pointer, and the shared helpers
 * decide whether that query runs.
 */
#include "features/printing/providers/print_job_providers.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/providers/known.h"

namespace quorvel {

namespace {

using Jobs = std::vector<OrderModel>;

// In any state but known the answer is no, and value() is read only after that check.
bool printTrainingIsOn(Ref& ref) {
  const auto training = ref.watch(trainingModeProvider);
  return factState(training) == FactState::known && training.value();
}

// The stream that never emits keeps a provider loading, where an empty list would claim that there
// are no jobs.
Stream<Jobs> jobsOf(const SalesRepositoryRef& repository, Stream<Jobs> (SalesRepository::*query)()) {
  if (!repository || repository->businessId().empty()) return Stream<Jobs>::never();
  return (repository.get()->*query)();
}

Stream<Jobs> trainingJobsOf(Ref& ref, Stream<Jobs> (SalesRepository::*query)()) {
  // Checked before the training repository is watched, so while the mode is off the provider does
  // not depend on it.
  if (!printTrainingIsOn(ref)) return Stream<Jobs>::value({});
  return jobsOf(ref.watch(trainingSalesRepositoryProvider), query);
}

}  // namespace

const StreamProvider<Jobs> failedPrintJobsProvider{"failedPrintJobsProvider", [](Ref ref) {
  return jobsOf(ref.watch(realSalesRepositoryProvider), &SalesRepository::watchFailedPrintJobs);
}};

const StreamProvider<Jobs> heldPrintJobsProvider{"heldPrintJobsProvider", [](Ref ref) {
  return jobsOf(ref.watch(realSalesRepositoryProvider), &SalesRepository::watchHeldPrintJobs);
}};

const StreamProvider<Jobs> trainingFailedPrintJobsProvider{"trainingFailedPrintJobsProvider", [](Ref ref) {
  return trainingJobsOf(ref, &SalesRepository::watchFailedPrintJobs);
}};

const StreamProvider<Jobs> trainingHeldPrintJobsProvider{"trainingHeldPrintJobsProvider", [](Ref ref) {
  return trainingJobsOf(ref, &SalesRepository::watchHeldPrintJobs);
}};

}  // namespace quorvel
