/*
 * Builds the function that prints a settled bill: each call makes a fresh dispatcher and print
 * service, then returns the service's task. What the calls share is the process state, read once
 * when the provider is built and held by the function.
 */
#include "features/printing/services/session_bill_printer.h"

#include "core/platform/device_preferences.h"
#include "core/providers/process_state.h"
#include "features/printing/services/receipt_job_dispatcher.h"
#include "features/printing/services/session_bill_print_service.h"

namespace quorvel {

const Provider<SessionBillPrinter> sessionBillPrinterProvider{
    "sessionBillPrinterProvider", [](Ref& ref) {
      // Captured as a shared pointer, so the printer function keeps the state alive and does not
      // need ref after this builder returns.
      std::shared_ptr<ProcessState> process = ref.read(processStateProvider);
      return SessionBillPrinter([process](SessionBillModel bill, std::string businessName, ReceiptLayoutSettings layout,
                                          PrintStationSettings station, bool training, std::optional<int> copies) {
        // Over the process state: a bill waits for the printer's other jobs, whichever container sent them.
        const SessionBillPrintService service(std::make_shared<ReceiptJobDispatcher>(
            process, DevicePrinterTransport::forDevice(), DevicePreferences::forDevice(*process)));
        // The service is a local that is gone once this returns, while the task may still be
        // running. That works because printBill hands its coroutine a share of the dispatcher; a
        // coroutine member reading the service's fields would break here.
        return service.printBill(std::move(bill), std::move(businessName), std::move(layout), std::move(station),
                                 training, copies);
      });
    }};

}  // namespace quorvel
