#pragma once

// This device's kitchen station: whether it prints kitchen tickets by itself now and, when not,
// why (switched off, no printer, kitchen tickets off) or what it still waits for.

#include "core/data/business/business_settings.h"
#include "core/providers/async_value.h"
#include "features/printing/models/print_station_settings.h"
#include "features/printing/models/receipt_layout_settings.h"

#include <QString>

#include <optional>
#include <string>
#include <variant>

namespace quorvel {

class SalesRepository;

// What the station needs loaded before it can print, in the order it is checked.
enum class KitchenStationNeed { printing, settings, businessName, receiptLayout };
enum class KitchenStationIdleReason { printingOff, noPrinter, kitchenTicketsOff };

struct KitchenStationRunning {
  PrintStationSettings station;
  BusinessSettings settings;
  std::string businessName;
  ReceiptLayoutSettings layout;
  bool operator==(const KitchenStationRunning&) const = default;
};
struct KitchenStationWaiting {
  KitchenStationNeed need;
  bool operator==(const KitchenStationWaiting&) const = default;
};
struct KitchenStationUnreadable {
  KitchenStationNeed need;
  bool operator==(const KitchenStationUnreadable&) const = default;
};
struct KitchenStationIdle {
  KitchenStationIdleReason reason;
  bool operator==(const KitchenStationIdle&) const = default;
};
using KitchenStation =
    std::variant<KitchenStationRunning, KitchenStationWaiting, KitchenStationUnreadable, KitchenStationIdle>;

// The need's name ("printing"), used in alert ids.
QString kitchenStationNeedName(KitchenStationNeed need);
// The phrase shown after "Still loading " and "Couldn't load " ("the printer settings").
QString kitchenStationNeedLabel(KitchenStationNeed need);

// Switch off, then a station that is not ready, then kitchen tickets off; none when it may print.
std::optional<KitchenStationIdleReason> whyKitchenStationIdle(bool printingEnabled, const PrintStationSettings& station);

// The switch and the station first (need printing), then the idle reasons, then the business
// settings, the restaurant's name and the layout: the first still loading waits, the first that
// failed is unreadable.
KitchenStation decideKitchenStation(const AsyncValue<bool>& printingEnabled,
                                    const AsyncValue<PrintStationSettings>& station,
                                    const AsyncValue<BusinessSettings>& settings,
                                    const AsyncValue<std::string>& businessName,
                                    const AsyncValue<ReceiptLayoutSettings>& layout);

// The set-up a running auto-print service was made for; a different text needs a new service.
std::string autoPrintIdentity(const SalesRepository* repository, const std::string& businessId,
                              const KitchenStationRunning& running);

}  // namespace quorvel
