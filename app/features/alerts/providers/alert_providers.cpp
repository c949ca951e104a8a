/*
 * Connects the print job lists, the kitchen station and training mode to the alert builders. Each
 * ticket source watches its inputs and passes its list through alertsFrom, so a list still loading
 * stays silent and a failed read becomes an error whose retry invalidates the provider that
 * failed. appAlertsProvider merges the sources into one sorted list, and the top severity is
 * worked out from that list.
 */
#include "features/alerts/providers/alert_providers.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/providers/known.h"
#include "features/alerts/models/print_failure_alerts.h"
#include "features/alerts/models/ticket_alerts.h"
#include "features/printing/providers/kitchen_station_provider.h"
#include "features/printing/providers/print_job_providers.h"

namespace quorvel {

namespace {

// Loading and failed both count as off, so until the mode is known the alerts take their normal
// wording and buttons.
bool trainingIsOn(Ref& ref) {
  const auto training = ref.watch(trainingModeProvider);
  return factState(training) == FactState::known && training.value();
}

// A retry that runs later, from a tap: it does nothing once the build that made it has ended
// (a newer build's alert carries its own retry).
template <class P>
std::function<void()> rebuildLater(Ref& ref, const P& provider) {
  // The Ref is copied because the callback outlives the build that made it. The provider is held
  // by reference, so pass only providers that live as long as the program, such as the
  // namespace-level constants used here; a local one would dangle.
  return [ref, &provider] {
    if (ref.mounted()) ref.invalidate(provider);
  };
}

}  // namespace

// Adds the groups in the order held, training held, failed, training failed. Equal severities keep
// this order when merged, so real held tickets come before real failed ones, and the training
// warnings follow both.
const Provider<AppAlerts> printFailureAlertsProvider{"printFailureAlertsProvider", [](Ref& ref) {
  const bool training = trainingIsOn(ref);
  AppAlerts all;
  auto add = [&all](AppAlerts group) { all.insert(all.end(), group.begin(), group.end()); };
  // The id is the base for a failed read: that gives "print-held-unreadable", while a known list
  // gives "print-held", so the two are separate rows.
  add(alertsFrom(ref.watch(heldPrintJobsProvider), QStringLiteral("tickets printed but not recorded"),
                 QStringLiteral("print-held"), rebuildLater(ref, heldPrintJobsProvider),
                 [training](const std::vector<OrderModel>& jobs) { return heldPrintAlerts(jobs, training); }));
  // The training builders take no mode flag; their alerts depend only on what the training job
  // lists hold.
  add(alertsFrom(ref.watch(trainingHeldPrintJobsProvider), QStringLiteral("training tickets printed but not recorded"),
                 QStringLiteral("print-held-training"), rebuildLater(ref, trainingHeldPrintJobsProvider),
                 [](const std::vector<OrderModel>& jobs) { return trainingHeldPrintAlerts(jobs); }));
  add(alertsFrom(ref.watch(failedPrintJobsProvider), QStringLiteral("failed kitchen tickets"),
                 QStringLiteral("print-failed"), rebuildLater(ref, failedPrintJobsProvider),
                 [training](const std::vector<OrderModel>& jobs) { return failedPrintAlerts(jobs, training); }));
  add(alertsFrom(ref.watch(trainingFailedPrintJobsProvider), QStringLiteral("failed training tickets"),
                 QStringLiteral("print-failed-training"), rebuildLater(ref, trainingFailedPrintJobsProvider),
                 [](const std::vector<OrderModel>& jobs) { return trainingFailedPrintAlerts(jobs); }));
  return all;
}};

const StreamProvider<std::vector<OrderModel>> waitingKitchenTicketsProvider{
    "waitingKitchenTicketsProvider", [](Ref ref) {
      const SalesRepositoryRef repository = ref.watch(realSalesRepositoryProvider);
      // Tests for a repository before asking it for the business id. Without either there is
      // nothing to read, and an empty stream avoids raising a failed-read alert.
      if (!repository || repository->businessId().empty()) return Stream<std::vector<OrderModel>>::empty();
      return repository->watchPrintJobs();
    }};

const StreamProvider<std::vector<OrderModel>> expiredKitchenTicketsProvider{
    "expiredKitchenTicketsProvider", [](Ref ref) {
      const SalesRepositoryRef repository = ref.watch(realSalesRepositoryProvider);
      // The same guard as for the waiting tickets, so both lists fall silent together.
      if (!repository || repository->businessId().empty()) return Stream<std::vector<OrderModel>>::empty();
      return repository->watchExpiredPrintJobs();
    }};

const Provider<AppAlerts> waitingTicketAlertsProvider{"waitingTicketAlertsProvider", [](Ref& ref) {
  const auto tickets = ref.watch(waitingKitchenTicketsProvider);
  // Station and mode are watched before alertsFrom looks at the list, so they are dependencies of
  // every build, even one where the list is loading or empty.
  const KitchenStation station = ref.watch(kitchenStationProvider);
  const bool training = trainingIsOn(ref);
  return alertsFrom(tickets, QStringLiteral("waiting kitchen tickets"), QStringLiteral("tickets-waiting"),
                    rebuildLater(ref, waitingKitchenTicketsProvider), [&](const std::vector<OrderModel>& list) {
                      // The outer lambda may capture by reference because alertsFrom calls it
                      // before returning. This inner one is stored in the alert as its retry and
                      // runs later, so it takes its own copy of ref.
                      return waitingTicketAlerts(list, station, training, [ref](KitchenStationNeed need) {
                        retryKitchenStationNeed(ref, need);
                      });
                    });
}};

const Provider<AppAlerts> expiredTicketAlertsProvider{"expiredTicketAlertsProvider", [](Ref& ref) {
  const auto tickets = ref.watch(expiredKitchenTicketsProvider);
  const bool training = trainingIsOn(ref);
  return alertsFrom(tickets, QStringLiteral("old kitchen tickets"), QStringLiteral("tickets-not-printed"),
                    rebuildLater(ref, expiredKitchenTicketsProvider),
                    [&](const std::vector<OrderModel>& list) { return expiredTicketAlerts(list, training); });
}};

// A constant empty list that watches nothing; it fills its place in the merge without adding a
// row.
const Provider<AppAlerts> usbPermissionAlertsProvider{"usbPermissionAlertsProvider", [](Ref&) { return AppAlerts{}; }};

// The order of the list settles ties: among equal severities print failures come first, then
// waiting tickets, then expired ones. A waiting-ticket error still goes above a training print
// warning.
const Provider<AppAlerts> appAlertsProvider{"appAlertsProvider", [](Ref& ref) {
  return mergeAlerts({ref.watch(printFailureAlertsProvider), ref.watch(waitingTicketAlertsProvider),
                      ref.watch(expiredTicketAlertsProvider), ref.watch(usbPermissionAlertsProvider)});
}};

// Derived from the merged list, so it can't disagree with the rows the panel shows.
const Provider<std::optional<AppAlertSeverity>> appAlertsTopSeverityProvider{
    "appAlertsTopSeverityProvider", [](Ref& ref) { return topSeverity(ref.watch(appAlertsProvider)); }};

}  // namespace quorvel
