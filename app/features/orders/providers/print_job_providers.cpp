/*
 * Watches the failed and held print jobs of the real and the training sales repository and turns
 * them into one list of alerts. Four stream providers feed the alert provider, which gives each
 * group its own id and its own retry. Real jobs are watched during training as well, while
 * training jobs are an empty list unless training is known to be on.
 */
#include "features/orders/providers/print_job_providers.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/providers/known.h"
#include "features/alerts/models/print_failure_alerts.h"

namespace quorvel {

namespace {

using Jobs = std::vector<OrderModel>;

// A training mode that is still loading or has failed counts as off. The state is tested first, so
// value() is read just when there is one.
bool printTrainingIsOn(Ref& ref) {
  const auto training = ref.watch(trainingModeProvider);
  return factState(training) == FactState::known && training.value();
}

// The query comes as a member pointer, so one guard serves both kinds of job. Without a repository
// or business id the stream stays silent instead of reporting that there are no jobs.
Stream<Jobs> jobsOf(const SalesRepositoryRef& repository, Stream<Jobs> (SalesRepository::*query)()) {
  if (!repository || repository->businessId().empty()) return Stream<Jobs>::never();
  return (repository.get()->*query)();
}

Stream<Jobs> trainingJobsOf(Ref& ref, Stream<Jobs> (SalesRepository::*query)()) {
  // With training off, an empty list answers at once and the training repository is not watched.
  if (!printTrainingIsOn(ref)) return Stream<Jobs>::value({});
  return jobsOf(ref.watch(trainingSalesRepositoryProvider), query);
}

// A retry from a tap, later: nothing once the build that made it has ended.
template <class P>
std::function<void()> rebuildPrintJobsLater(Ref& ref, const P& provider) {
  // The ref is copied because the callback outlives the build. The provider is captured by
  // reference, so it must be one of the namespace-level constants and not a temporary.
  return [ref, &provider] {
    if (ref.mounted()) ref.invalidate(provider);
  };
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

const Provider<AppAlerts> printFailureAlertsProvider{"printFailureAlertsProvider", [](Ref& ref) {
  const bool training = printTrainingIsOn(ref);
  AppAlerts all;
  // Groups appear in the order of these calls: held before failed, and real before training within
  // each.
  auto add = [&all](AppAlerts group) { all.insert(all.end(), group.begin(), group.end()); };
  add(alertsFrom(ref.watch(heldPrintJobsProvider), QStringLiteral("tickets printed but not recorded"),
                 QStringLiteral("print-held"), rebuildPrintJobsLater(ref, heldPrintJobsProvider),
                 [training](const Jobs& jobs) { return heldPrintAlerts(jobs, training); }));
  add(alertsFrom(ref.watch(trainingHeldPrintJobsProvider), QStringLiteral("training tickets printed but not recorded"),
                 QStringLiteral("print-held-training"), rebuildPrintJobsLater(ref, trainingHeldPrintJobsProvider),
                 [](const Jobs& jobs) { return trainingHeldPrintAlerts(jobs); }));
  add(alertsFrom(ref.watch(failedPrintJobsProvider), QStringLiteral("failed kitchen tickets"),
                 QStringLiteral("print-failed"), rebuildPrintJobsLater(ref, failedPrintJobsProvider),
                 [training](const Jobs& jobs) { return failedPrintAlerts(jobs, training); }));
  add(alertsFrom(ref.watch(trainingFailedPrintJobsProvider), QStringLiteral("failed training tickets"),
                 QStringLiteral("print-failed-training"), rebuildPrintJobsLater(ref, trainingFailedPrintJobsProvider),
                 [](const Jobs& jobs) { return trainingFailedPrintAlerts(jobs); }));
  return all;
}};

}  // namespace quorvel
