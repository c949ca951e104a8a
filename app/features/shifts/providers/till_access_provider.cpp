/*
 * Decides whether this device may sell for the current restaurant. The census lists the
 * restaurants tied to the device, the future provider compares them with the business id, and the
 * notifier turns that loading, failed or finished check into an access state. A retried check
 * reaches the notifier by itself, because it watches the provider.
 */
#include "features/shifts/providers/till_access_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/sales/sales_file_census.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/reporting/error_reporter.h"
#include "core/platform/folder_roots.h"
#include "core/providers/known.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"

namespace quorvel {

namespace {

QCoro::Task<bool> checkDeviceFor(std::string businessId, DeviceLedgerCensus census) {
  if (businessId.empty()) co_return false;
  try {
    co_return deviceRefusesRestaurant(businessId, census());
  } catch (...) {
    // Reported here and thrown on, so the check counts as failed instead of passing as false.
    ErrorReporter::report(std::current_exception(), {}, QStringLiteral("device restaurant check"));
    throw;
  }
}

}  // namespace

const Provider<DeviceLedgerCensus> deviceLedgerCensusProvider{"deviceLedgerCensusProvider", [](Ref& ref) {
  std::shared_ptr<FolderRoots> roots = ref.read(processStateProvider)->shared<FolderRoots>();
  return DeviceLedgerCensus([roots] {
    return restaurantsTiedToDevice(*roots, [](std::exception_ptr error, const std::string& context) {
      ErrorReporter::report(error, {}, QString::fromStdString(context));
    });
  });
}};

const FutureProvider<bool> deviceSetUpForAnotherRestaurantProvider{
    "deviceSetUpForAnotherRestaurantProvider", [](Ref ref) {
      return checkDeviceFor(ref.watch(currentBusinessIdProvider), ref.watch(deviceLedgerCensusProvider));
    }};

bool deviceRefusesRestaurant(const std::string& businessId, const std::set<std::string>& census) {
  // An empty census ties the device to nobody. With A and B in the census, A and B are accepted
  // and C is refused.
  return !census.empty() && !census.contains(businessId);
}

TillAccess decideTillAccess(const std::string& businessId, const AsyncValue<bool>& deviceCheck) {
  // An empty id must wait here: its device check finishes as false and would otherwise read as an
  // open till.
  if (businessId.empty()) return TillWaiting{};
  switch (factState(deviceCheck)) {
    case FactState::failed:
      return TillCheckFailed{deviceCheck.error()};
    case FactState::loading:
      return TillWaiting{};
    case FactState::known:
      break;
  }
  if (deviceCheck.value()) return TillOnAnotherRestaurantsDevice{};
  return TillOpen{};
}

TillAccess TillAccessNotifier::build(Ref& ref) {
  return decideTillAccess(ref.watch(currentBusinessIdProvider), ref.watch(deviceSetUpForAnotherRestaurantProvider));
}

void TillAccessNotifier::recheck() {
  // Redoes only the decision; retryDeviceCheck is what runs the census again.
  if (mounted()) ref().invalidateSelf();
}

const NotifierProvider<TillAccessNotifier> tillAccessProvider{"tillAccessProvider"};

void retryDeviceCheck(ProviderContainer& container) { container.invalidate(deviceSetUpForAnotherRestaurantProvider); }

}  // namespace quorvel

namespace quorvel {

void retryOpeningSalesRecords(ProviderContainer& container) {
  retryDeviceCheck(container);
  retrySalesFiles(container);
}

}  // namespace quorvel
