#include "features/compliance/providers/training_close_out.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/platform/device_id.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/completer.h"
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
  if (billable.empty()) {
    auto awaited16 = closeOut.training->closeSessionById(visit.id);
    co_await std::move(awaited16);
    co_return;
  }
  SessionBillService service(closeOut.training, closeOut.uid, closeOut.actorName, closeOut.member,
                             visit.shiftId.value_or(""));
  const BillTable table{visit.tableId, billable.front().tableLocation, billable.front().tableName};
  auto awaited17 = service.createOrUpdateBill(billable, visit, closeOut.settings(), table);
  const SessionBillModel bill = co_await std::move(awaited17);
  auto awaited18 = service.markBillPaidAndClose(bill, std::nullopt, billable, PaymentMethod::cash, visit);
  co_await std::move(awaited18);
}

QCoro::Task<void> settleTables(TrainingCloseOut closeOut) {
  auto awaited19 = closeOut.training->openSessions();
  const std::vector<TableSessionModel> open = co_await std::move(awaited19);
  for (const TableSessionModel& visit : open) {
    auto awaited20 = guardedStep("settle " + visit.id, [closeOut, visit]() { return settleVisit(closeOut, visit); });
    co_await std::move(awaited20);
  }
}

QCoro::Task<void> collectTicket(TrainingCloseOut closeOut, OrderModel ticket) {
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

QCoro::Task<void> saveTrainingRecords(TrainingCloseOut closeOut) {
  auto awaited26 = performRecordsExport(false, closeOut.training, closeOut.sink, closeOut.uid().value_or(""));
  co_await std::move(awaited26);
}

}  // namespace

QCoro::Task<void> TrainingCloseOut::run() const {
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

QCoro::Task<void> runCloseOut(TrainingCloseOut closeOut) { auto awaited31 = closeOut.run(); co_await std::move(awaited31); }

}  // namespace

const Provider<TrainingCloseOutRun> trainingCloseOutProvider{
    "trainingCloseOutProvider", [](Ref& ref) {
      return TrainingCloseOutRun([ref]() -> QCoro::Task<void> {
        TrainingCloseOut closeOut{
            ref.read(trainingSalesRepositoryProvider),
            [ref] { return requireBusinessSettings(ref.read(knownBusinessSettingsProvider)); },
            ref.read(currentUidProvider),
            ref.read(currentActorNameProvider),
            [ref] { return ref.read(currentMemberProvider); },
            ref.read(exportFileSinkProvider),
        };
        return runCloseOut(std::move(closeOut));
      });
    }};

struct TrainingModeSwitch::Pending {
  std::optional<Completer<bool>> current;
  std::uint64_t generation = 0;
};

TrainingModeSwitch::TrainingModeSwitch(Ref ref) : ref_(std::move(ref)), pending_(std::make_shared<Pending>()) {}

namespace {

QCoro::Task<void> switchOff(Ref ref) {
  if (ref.read(currentBusinessIdProvider).empty())
    throw FriendlyMessageException("No restaurant is signed in on this device.");
  auto awaited32 = awaitKnown(ref, trainingModeProvider);
  const bool training = co_await std::move(awaited32);
  if (!training) co_return;
  const std::string uid = ref.read(currentUidProvider)().value_or("");
  if (uid.empty()) throw FriendlyMessageException("You are signed out. Sign in again to change training mode.");
  const TrainingCloseOutRun closeOut = ref.read(trainingCloseOutProvider);
  auto awaited33 = closeOut();
  co_await std::move(awaited33);
  if (!ref.mounted()) co_return;
  try {
    const std::string deviceId = loadOrCreateDeviceId(*ref.read(devicePreferencesProvider));
    const SalesRepositoryRef real = ref.read(realSalesRepositoryProvider);
    auto awaited34 = real->recordTrainingSwitch(deviceId, false, uid);
    co_await std::move(awaited34);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    ErrorReporter::reportUnexpected(error, QString(), QStringLiteral("training ledger event"));
    try {
      std::rethrow_exception(error);
    } catch (const FriendlyMessageException&) {
      throw;
    } catch (...) {
      throw FriendlyMessageException("Couldn't change training mode. Try again.");
    }
  }
  if (ref.mounted()) ref.invalidate(trainingModeProvider);
}

QCoro::Task<void> oneSwitchAtATime(std::shared_ptr<TrainingModeSwitch::Pending> pending, Ref ref) {
  while (pending->current) {
    try {
      auto awaited35 = pending->current->future();
      co_await std::move(awaited35);
    } catch (...) {
      // That switch's outcome is its caller's; this one looks again.
    }
  }
  Completer<bool> mine;
  pending->current = mine;
  const std::uint64_t generation = ++pending->generation;
  std::exception_ptr failure;
  try {
    auto awaited36 = switchOff(ref);
    co_await std::move(awaited36);
  } catch (...) {
    failure = std::current_exception();
  }
  if (pending->generation == generation) pending->current.reset();
  mine.complete(failure == nullptr);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

QCoro::Task<void> TrainingModeSwitch::setEnabled() { return oneSwitchAtATime(pending_, ref_); }

const Provider<std::shared_ptr<TrainingModeSwitch>> trainingModeSwitchProvider{
    "trainingModeSwitchProvider", [](Ref& ref) { return std::make_shared<TrainingModeSwitch>(ref); }};

QCoro::Task<void> leaveTrainingModeNow(Ref ref) {
  const std::shared_ptr<TrainingModeSwitch> trainingSwitch = ref.read(trainingModeSwitchProvider);
  auto awaited37 = trainingSwitch->setEnabled();
  co_await std::move(awaited37);
}

}  // namespace quorvel
