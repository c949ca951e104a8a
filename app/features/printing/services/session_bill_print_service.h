#pragma once

#include "core/sales_domain/session_bill_model.h"
#include "features/printing/models/print_station_settings.h"
#include "features/printing/models/receipt_layout_settings.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class ReceiptJobDispatcher;

// A table's final bill, printed at once on this device's print station (not through the sales
// file's print queue).
class SessionBillPrintService {
 public:
  explicit SessionBillPrintService(std::shared_ptr<ReceiptJobDispatcher> dispatcher);

  // False, printing nothing, when the station is not ready; otherwise true once the bill is out.
  // Copies: the given number, else the station's. Fails with the dispatcher's errors.
  QCoro::Task<bool> printBill(SessionBillModel bill, std::string businessName, ReceiptLayoutSettings layout,
                              PrintStationSettings station, bool training,
                              std::optional<int> copies = std::nullopt) const;

 private:
  std::shared_ptr<ReceiptJobDispatcher> dispatcher_;
};

}  // namespace quorvel
