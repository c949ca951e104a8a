#pragma once

// The one door through which a settled table bill is printed on this device (the payment that
// settles it, and the reprint from the order history); tests put a recorder in its place.

#include "core/providers/provider.h"
#include "core/sales_domain/session_bill_model.h"
#include "features/printing/models/print_station_settings.h"
#include "features/printing/models/receipt_layout_settings.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// Answers whether anything was sent (false: this device has no usable print station). Copies:
// the given number, else the station's.
using SessionBillPrinter =
    std::function<QCoro::Task<bool>(SessionBillModel bill, std::string businessName, ReceiptLayoutSettings layout,
                                    PrintStationSettings station, bool training, std::optional<int> copies)>;
extern const Provider<SessionBillPrinter> sessionBillPrinterProvider;

}  // namespace quorvel
