#pragma once

// Stand-ins for this device's print station and its bill printing, read by paying a table until
// the printers feature lands. They carry that feature's names, in their own namespace and only
// here, so the real ones replace them by deleting this file and the `stand_in::` qualifiers.

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/orders/models/session_bill_model.h"
#include "features/settings/models/receipt_layout_settings.h"

#include <QCoro/QCoroTask>

#include <string>

namespace quorvel::stand_in {

// This device's print station; the stand-in knows none, so no station is ever ready.
struct PrintStationSettings {
  bool operator==(const PrintStationSettings&) const = default;
};

inline const Provider<AsyncValue<PrintStationSettings>> printStationSettingsProvider{
    "printStationSettingsProvider", [](Ref&) { return AsyncValue<PrintStationSettings>::data({}); }};

// SessionBillPrintService.printBill for a station that is not ready: prints nothing, answers no.
inline QCoro::Task<bool> printBill(SessionBillModel, std::string, ReceiptLayoutSettings, PrintStationSettings, bool) {
  co_return false;
}

}  // namespace quorvel::stand_in
