#include "features/printing/services/session_bill_printer.h"

#include "features/printing/services/session_bill_print_service.h"

namespace quorvel {

const Provider<SessionBillPrinter> sessionBillPrinterProvider{
    "sessionBillPrinterProvider", [](Ref&) {
      return SessionBillPrinter([](SessionBillModel bill, std::string businessName, ReceiptLayoutSettings layout,
                                   PrintStationSettings station, bool training, std::optional<int> copies) {
        return SessionBillPrintService().printBill(std::move(bill), std::move(businessName), std::move(layout),
                                                   std::move(station), training, copies);
      });
    }};

}  // namespace quorvel
