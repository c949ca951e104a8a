#pragma once

// Whether this device may hold the current restaurant's sales: a device whose sales folder
// already holds another restaurant's records is refused, so one till never mixes two
// restaurants' fiscal records.

#include "core/providers/future_provider.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"
#include "features/shifts/models/till_access.h"

#include <functional>
#include <set>
#include <string>

namespace quorvel {

class ProviderContainer;

// The restaurants whose sales records tie this device to them.
using DeviceLedgerCensus = std::function<std::set<std::string>()>;
extern const Provider<DeviceLedgerCensus> deviceLedgerCensusProvider;

// Whether the device holds another restaurant's records, once per business id (false for an
// empty one); a failed census is reported ("device restaurant check") and fails it.
extern const FutureProvider<bool> deviceSetUpForAnotherRestaurantProvider;

bool deviceRefusesRestaurant(const std::string& businessId, const std::set<std::string>& census);
TillAccess decideTillAccess(const std::string& businessId, const AsyncValue<bool>& deviceCheck);

class TillAccessNotifier : public Notifier<TillAccess> {
 public:
  TillAccess build(Ref& ref) override;
  void recheck();
};
extern const NotifierProvider<TillAccessNotifier> tillAccessProvider;

// The shell's retry of a failed check: runs the device check again.
void retryDeviceCheck(ProviderContainer& container);
// The shell's retry while the answer is slow to come: the device check again, and the sales
// files reopened.
void retryOpeningSalesRecords(ProviderContainer& container);

}  // namespace quorvel
