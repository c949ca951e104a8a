/*
 * Closes the training sales file out in four steps, run one after another. Saving comes last so
 * that the sheets include the bills and tickets the earlier steps changed. The provider gathers
 * the repository, the readers and the file sink when a run starts, and the steps pass them along
 * as copies of one struct. Each step, visit and ticket runs inside guardedStep, so one that fails
 * doesn't stop those after it.
 */
#include "features/compliance/providers/training_close_out.h"

#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/reporting/error_reporter.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/orders/services/session_bill_service.h"

namespace quorvel {

namespace {

using StepBody = std::function<QCoro::Task<void>()>;

// Runs one step; its failure is reported with the step's name and goes no further.
QCoro::Task<void> guardedStep(std::string name, StepBody body) {
  // Making the task and awaiting it both happen inside the try, so a throw from either is caught.
  // The body is a parameter of this coroutine, which keeps its captures alive until the step ends.
  try {
    auto awaited14 = body();
    co_await std::move(awaited14);
  } catch (...) {
    ErrorReporter::report(std::current_exception(), QString(),
                          QStringLiteral("training close-out: ") + QString::fromStdString(name));
  }
}

QCoro::Task<void> settleVisit(TrainingCloseOut closeOut, TableSessionModel visit) {
  auto awaited15 = closeOut.training->ordersForSession(visit.id);
  const std::vector<OrderModel> orders = co_await std::move(awaited15);
  const std::vector<OrderModel> billable = SessionBillService::billableOrders(orders);
  // With nothing to bill the session is only closed. This return also guards the front() calls
  // below, which are undefined on an empty vector.
  if (billable.empty()) {
    auto awaited16 = closeOut.training->closeSessionById(visit.id);
    co_await std::move(awaited16);
    co_return;
  }
  SessionBillService service(closeOut.training, closeOut.uid, closeOut.actorName, closeOut.member,
                             visit.shiftId.value_or(""));
  // The table's id comes from the visit, its location and name from the first billable order.
  const BillTable table{visit.tableId, billable.front().tableLocation, billable.front().tableName};
  auto awaited17 = service.createOrUpdateBill(billable, visit, closeOut.settings(), table);
  const SessionBillModel bill = co_await std::move(awaited17);
  // The bill must exist before it can be marked paid, and the same orders go to both calls so that
  // what is paid is what was billed.
  auto awaited18 = service.markBillPaidAndClose(bill, std::nullopt, billable, PaymentMethod::cash, visit);
  co_await std::move(awaited18);
}

QCoro::Task<void> settleTables(TrainingCloseOut closeOut) {
  auto awaited19 = closeOut.training->openSessions();
  const std::vector<TableSessionModel> open = co_await std::move(awaited19);
  // The open visits are read in full before the loop, so closing one doesn't disturb the
  // iteration.
  for (const TableSessionModel& visit : open) {
    // The lambda is no coroutine itself: it passes copies to settleVisit, whose own frame then
    // holds them across its waits.
    auto awaited20 = guardedStep("settle " + visit.id, [closeOut, visit]() { return settleVisit(closeOut, visit); });
    co_await std::move(awaited20);
  }
}

QCoro::Task<void> collectTicket(TrainingCloseOut closeOut, OrderModel ticket) {
  // A placed ticket is first made ready and then collected; a ticket in another state goes
  // straight to collected. Both calls get the same ticket value, which still carries its old
  // state.
  if (ticket.effectiveFulfilment() == Fulfilment::placed) {
    auto awaited21 = closeOut.training->setTakeoutFulfilment(ticket, Fulfilment::ready);
    co_await std::move(awaited21);
  }
  auto awaited22 = closeOut.training->setTakeoutFulfilment(ticket, Fulfilment::collected);
  co_await std::move(awaited22);
}

QCoro::Task<void> collectTakeout(TrainingCloseOut closeOut) {
  auto awaited23 = closeOut.training->uncollectedTakeout();
  const std::vector<OrderModel> waiting = co_await std::move(awaited23);
  for (const OrderModel& ticket : waiting) {
    auto awaited24 = guardedStep("collect " + ticket.id, [closeOut, ticket]() { return collectTicket(closeOut, ticket); });
    co_await std::move(awaited24);
  }
}

QCoro::Task<void> cancelPrintJobs(TrainingCloseOut closeOut) { auto awaited25 = closeOut.training->cancelPendingPrintJobs(); co_await std::move(awaited25); }

// Calls performRecordsExport directly, because RecordsSaveController works on the real sales
// repository. A missing uid is passed as an empty string.
QCoro::Task<void> saveTrainingRecords(TrainingCloseOut closeOut) {
  auto awaited26 =
      performRecordsExport(false, closeOut.training, closeOut.sink, closeOut.uid().value_or(""), closeOut.running);
  co_await std::move(awaited26);
}

}  // namespace

QCoro::Task<void> TrainingCloseOut::run() const {
  // The caller's object may be gone after the first wait, so the steps work from a copy held in
  // this coroutine's frame.
  const TrainingCloseOut self = *this;
  auto awaited27 = guardedStep("settle tables", [self]() { return settleTables(self); });
  co_await std::move(awaited27);
  auto awaited28 = guardedStep("collect takeout", [self]() { return collectTakeout(self); });
  co_await std::move(awaited28);
  auto awaited29 = guardedStep("cancel print jobs", [self]() { return cancelPrintJobs(self); });
  co_await std::move(awaited29);
  auto awaited30 = guardedStep("save training records", [self]() { return saveTrainingRecords(self); });
  co_await std::move(awaited30);
}

namespace {

// Holds the struct for the whole run. The provider's function returns while the run is still
// going, and its own local is gone by then.
QCoro::Task<void> runCloseOut(TrainingCloseOut closeOut) { auto awaited31 = closeOut.run(); co_await std::move(awaited31); }

}  // namespace

const Provider<TrainingCloseOutRun> trainingCloseOutProvider{
    "trainingCloseOutProvider", [](Ref& ref) {
      return TrainingCloseOutRun([ref]() -> QCoro::Task<void> {
        // The settings and the member are read anew each time a step asks for them, while the
        // repository, sink and environment stay fixed for the run.
        TrainingCloseOut closeOut{
            ref.read(trainingSalesRepositoryProvider),
            [ref] { return requireBusinessSettings(ref.read(knownBusinessSettingsProvider)); },
            ref.read(currentUidProvider),
            ref.read(currentActorNameProvider),
            [ref] { return ref.read(currentMemberProvider); },
            ref.read(exportFileSinkProvider),
            runningEnvironmentOf(ref),
        };
        return runCloseOut(std::move(closeOut));
      });
    }};

ProviderOverride trainingLeaveStepsOfThisApp() {
  return trainingLeaveStepsProvider.overrideWith([](Ref& ref) {
    return TrainingLeaveSteps{ref.read(currentUidProvider), ref.read(trainingCloseOutProvider)};
  });
}

}  // namespace quorvel
