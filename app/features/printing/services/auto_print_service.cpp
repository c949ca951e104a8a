/*
 * Takes the sales file's print jobs from a stream and works through them in one coroutine loop:
 * pick a claimable job, claim it, render it, print it, record the result. Each new list is stored
 * before the loop is started, and a loop already running rereads the stored list on every turn.
 * Timers start work again after the stream ends, after a hold could not be saved, and when a claim
 * pause or a claim's time-out passes. Stream and timer callbacks hold the service weakly, while
 * the running loop owns it until its last line. Disposal is final, as nothing clears its flag.
 */
#include "features/printing/services/auto_print_service.h"

#include "core/data/sales/sales_repository.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/errors/printer_failure.h"
#include "core/platform/clock.h"
#include "core/platform/device_preferences.h"
#include "core/providers/completer.h"
#include "core/providers/process_state.h"
#include "core/providers/stream.h"
#include "features/printing/services/print_jobs_in_flight.h"
#include "features/printing/services/receipt_job_dispatcher.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/data/print_station_providers.h"

#include <algorithm>

namespace quorvel {

// The inputs fixed at creation. The service holds them as const, so a print that is waiting sees
// the same station and layout throughout, and changed settings need a new service.
struct AutoPrintService::Setup {
  std::shared_ptr<SalesRepository> repository;
  PrintStationSettings station;
  BusinessSettings settings;
  std::string businessName;
  ReceiptLayoutSettings layout;
  std::shared_ptr<DevicePreferences> preferences;
  std::shared_ptr<ProcessState> process;
  std::shared_ptr<ReceiptJobDispatcher> dispatcher;
};

namespace {

void reportAutoPrint(const std::exception_ptr& error, const char* context) {
  ErrorReporter::report(error, QString(), QString::fromLatin1(context));
}

// The delay now and the back-off after it: 5 s first, doubling, at most 300 s.
AutoPrintService::Delay takeBackOff(std::optional<AutoPrintService::Delay>& backOff) {
  // Successive calls give 5, 10, 20, 40, 80, 160 and then 300 s, since 320 is cut to the maximum.
  // Resetting the optional starts again at 5 s; an empty one also tells callers that this is the
  // first failure in a row.
  const AutoPrintService::Delay delay = backOff.value_or(AutoPrintService::kFirstBackOff);
  backOff = std::min(delay * 2, AutoPrintService::kMaxBackOff);
  return delay;
}

// A timer is let go from inside its own callback: it is destroyed once the event loop turns.
void retireFiredTimer(std::unique_ptr<ClockTimer>& timer) {
  if (!timer) return;
  // Moving the timer out empties the member at once, so the callback can store a new timer there.
  // The queued lambda's copy then becomes the last owner.
  std::shared_ptr<ClockTimer> fired(std::move(timer));
  QMetaObject::invokeMethod(qApp, [fired] {}, Qt::QueuedConnection);
}

}  // namespace

AutoPrintService::AutoPrintService() = default;
AutoPrintService::~AutoPrintService() = default;

std::shared_ptr<AutoPrintService> AutoPrintService::create(std::shared_ptr<SalesRepository> repository,
                                                           PrintStationSettings station, BusinessSettings settings,
                                                           std::string businessName, ReceiptLayoutSettings layout,
                                                           std::shared_ptr<DevicePreferences> preferences,
                                                           std::shared_ptr<ProcessState> process,
                                                           std::shared_ptr<ReceiptJobDispatcher> dispatcher) {
  if (!process) throw ArgumentError("an auto-print service needs the process state");
  if (!dispatcher) {
    // Process and preferences are copied here, before they are moved into the setup below.
    dispatcher = std::make_shared<ReceiptJobDispatcher>(process, DevicePrinterTransport::forDevice(), preferences);
  }
  // The constructor is protected, out of reach of make_shared. Shared ownership is required,
  // because the callbacks depend on weak_from_this.
  std::shared_ptr<AutoPrintService> service(new AutoPrintService());
  service->setup_ = std::make_shared<const Setup>(Setup{std::move(repository), std::move(station), std::move(settings),
                                                        std::move(businessName), std::move(layout),
                                                        std::move(preferences), std::move(process),
                                                        std::move(dispatcher)});
  return service;
}

std::chrono::microseconds AutoPrintService::staleTimeout() const {
  return std::chrono::seconds(setup_->station.staleTimeoutSeconds);
}

std::string AutoPrintService::deviceId() const { return setup_->station.deviceId; }

PrintedNotRecorded::Entries& AutoPrintService::notRecorded() const {
  return setup_->process->part<PrintedNotRecorded>().of(setup_->repository->businessId(),
                                                        setup_->repository->isTraining());
}

PrintJobsInFlight& AutoPrintService::inFlight() const { return setup_->process->part<PrintJobsInFlight>(); }

bool AutoPrintService::isListening() const { return !subscriptions_.empty(); }

// Clearing first means a second start replaces the subscription and timers instead of doubling
// them.
void AutoPrintService::start() {
  if (!setup_->station.isReady() || !setup_->station.autoPrintKitchenTickets) return;
  cancelAll();
  listen();
  // Entries may come from an earlier service in this process, whose retry timer ended with it.
  // Those not yet held need a timer here.
  const auto& waiting = notRecorded();
  if (std::any_of(waiting.begin(), waiting.end(), [](const auto& entry) { return !entry.second.held; })) {
    scheduleHoldRetry();
  }
}

void AutoPrintService::cancelAll() {
  holdRetryTimer_.reset();
  resubscribeTimer_.reset();
  wakeTimer_.reset();
  // One after another: a cancel may run code that reads the list.
  while (!subscriptions_.empty()) {
    std::unique_ptr<StreamSubscription<Jobs>> subscription = std::move(subscriptions_.back());
    subscriptions_.pop_back();
    subscription->cancel();
  }
}

void AutoPrintService::dispose() {
  // Set before cancelling, so code that a cancel runs finds the service disposed and arms no new
  // timer.
  disposed_ = true;
  cancelAll();
}

void AutoPrintService::listen() {
  // A strong pointer in these callbacks would form a cycle, as the service owns the subscription
  // that owns them.
  std::weak_ptr<AutoPrintService> weak = weak_from_this();
  auto subscription = std::make_unique<StreamSubscription<Jobs>>(setup_->repository->watchPrintJobs().listen(
      [weak](const Jobs& jobs) {
        if (auto self = weak.lock(); self && !self->disposed_) self->onJobs(jobs);
      },
      [](const CaughtError&) {},  // the watch goes on; the next list drains again
      [weak] {
        if (auto self = weak.lock()) self->scheduleResubscribe();
      }));
  subscriptions_.push_back(std::move(subscription));
}

// A delivered list shows that the stream works, so the resubscribe back-off starts over. The list
// must be stored before settled entries are dropped, because that step reads it. Clearing the
// tried ids gives jobs that failed earlier another chance.
void AutoPrintService::onJobs(const Jobs& jobs) {
  resubscribeBackOff_.reset();
  latestJobs_ = jobs;
  forgetSettled();
  triedIds_.clear();
  drain();
}

void AutoPrintService::scheduleResubscribe() {
  if (disposed_) return;
  const Delay delay = takeBackOff(resubscribeBackOff_);
  std::weak_ptr<AutoPrintService> weak = weak_from_this();
  // The ended subscription stays in the list until this timer fires, because the call comes from
  // inside its own end callback.
  resubscribeTimer_ = Clock::current().startTimer(delay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    retireFiredTimer(self->resubscribeTimer_);
    if (self->disposed_) return;
    // The ended subscription is let go before the new one starts.
    self->subscriptions_.clear();
    self->listen();
  });
}

void AutoPrintService::forgetSettled() {
  auto& entries = notRecorded();
  for (auto it = entries.begin(); it != entries.end();) {
    const auto job = std::find_if(latestJobs_.begin(), latestJobs_.end(),
                                  [&](const OrderModel& order) { return order.id == it->first; });
    // An entry bars its order from printing, so it is dropped only when the order has left the
    // list or is pending again. An order listed with another status stays barred.
    const bool settled = job == latestJobs_.end() || job->printStatus == OrderPrintStatus::pending;
    it = settled ? entries.erase(it) : std::next(it);
  }
}

void AutoPrintService::drain() {
  if (draining_) return;  // the running drain reads the latest jobs on its next turn
  draining_ = true;
  // Made before the loop starts: a QCoro task runs at once, and with nothing to claim it completes
  // this before the call below returns.
  drainDone_ = std::make_shared<Completer<bool>>();
  drainTask_.reset();  // the last drain has ended
  drainTask_.emplace(drainLoop(shared_from_this()));
}

// The service stores this task and the frame holds the service, a cycle that keeps both alive
// across awaits until the reset at the end.
QCoro::Task<void> AutoPrintService::drainLoop(std::shared_ptr<AutoPrintService> self) {
  try {
    while (!self->disposed_) {
      // Read again before each job, so switching printing off stops the loop after the current
      // ticket.
      if (!loadPrintingEnabledPreference(*self->setup_->preferences)) break;
      std::optional<OrderModel> job = self->nextClaimable();
      if (!job) break;
      // Marked before the claim. A job that fails may still look claimable in the stored list, and
      // without the mark the loop would pick it again at once.
      self->triedIds_.insert(job->id);
      co_await self->printOne(std::move(*job));
    }
  } catch (...) {
    // Never dropped; the next list or wake drains again.
    reportAutoPrint(std::current_exception(), "auto-print drain");
  }
  self->draining_ = false;
  // A local copy keeps the completer alive through its own completion. The flag is already down by
  // then, so a waiter finds the drain ended.
  std::shared_ptr<Completer<bool>> done = self->drainDone_;
  self->scheduleWake();
  done->complete(true);
  // The service may end with this frame; nothing of it is touched after.
  self.reset();
}

// Returns the first claimable job in list order, skipping those tried in this round, printed but
// unrecorded, or in flight anywhere in the process. The job is copied because a new list may
// replace the stored one during the print.
std::optional<OrderModel> AutoPrintService::nextClaimable() const {
  const Instant now = Clock::current().now();
  const auto& waiting = notRecorded();
  for (const OrderModel& job : latestJobs_) {
    if (triedIds_.contains(job.id) || waiting.contains(job.id) || inFlight().contains(job.id)) continue;
    if (job.isPrintClaimable(now, staleTimeout())) return job;
  }
  return std::nullopt;
}

QCoro::Task<void> AutoPrintService::printOne(OrderModel job) {
  std::shared_ptr<AutoPrintService> self = shared_from_this();
  std::optional<OrderModel> claimed;
  bool claimFailed = false;
  try {
    claimed = co_await setup_->repository->claimPrintJob(job, deviceId(), staleTimeout());
  } catch (...) {
    claimFailed = true;
    // Only the first failure in a row is reported. The check must precede claimThrew, which fills
    // the back-off.
    if (!claimBackOff_) reportAutoPrint(std::current_exception(), "auto-print claim");
  }
  // Handled after the catch block, because C++ does not allow co_await inside a handler.
  if (claimFailed) {
    claimThrew();
    co_await fail(std::move(job), kTicketNotPreparedText);
    co_return;
  }
  claimBackOff_.reset();
  if (!claimed) co_return;  // another print worker has it, or it is no longer claimable
  const std::string id = claimed->id;
  // Marked in the process-wide registry, so a service that replaces this one skips the ticket.
  // Both ways out below remove the mark.
  inFlight().add(id);
  try {
    co_await printClaimed(std::move(*claimed));
  } catch (...) {
    inFlight().remove(id);
    throw;
  }
  inFlight().remove(id);
}

// The pause does not stop the loop; it only sets when the next wake is due. A first failure at
// 12:00:00 pauses until 12:00:05, and the wake follows half a second later unless another claim
// lapses sooner.
void AutoPrintService::claimThrew() {
  const Delay delay = takeBackOff(claimBackOff_);
  claimPausedUntil_ = Clock::current().now().plus(std::chrono::duration_cast<std::chrono::microseconds>(delay));
}

// Each outcome ends in its own store call: a render or printer failure marks the job failed,
// disabled printing releases it, and success completes it. Other exceptions pass through printOne,
// which clears the in-flight mark, to the drain's report.
QCoro::Task<void> AutoPrintService::printClaimed(OrderModel job) {
  const Setup& setup = *setup_;
  std::optional<ReceiptDocument> document;
  try {
    document = ReceiptDocumentBuilder().buildOrderReceipt(setup.businessName, setup.layout, job, setup.settings,
                                                          setup.repository->isTraining());
  } catch (...) {
    reportAutoPrint(std::current_exception(), "auto-print render");
  }
  if (!document) {
    co_await fail(std::move(job), kTicketNotPreparedText);
    co_return;
  }
  std::weak_ptr<AutoPrintService> weak = weak_from_this();
  ReceiptJobDispatcher::CopyCounter onCopy = [weak, job](int printed) -> QCoro::Task<void> {
    return recordCopies(weak.lock(), job, printed);
  };
  std::optional<std::string> failure;
  bool disabled = false;
  try {
    // The copies already done go along so that a job taken over is not printed from the start. The
    // job is copied into the callback, not moved, because the branches below still need it.
    co_await setup.dispatcher->printDocument(setup.station.printCopyCount, std::move(*document), job.id + "-receipt",
                                             setup.station, int(job.printCopiesDone), std::move(onCopy));
  } catch (const PrintingDisabledException&) {
    disabled = true;
  } catch (const PrinterFailure& printerFailure) {
    failure = printerFailure.what();
  }
  if (disabled) {
    co_await release(std::move(job));
    co_return;
  }
  if (failure) {
    co_await fail(std::move(job), *failure);
    co_return;
  }
  // The ticket is on paper from here on, so an error leads to a hold and not to the failed state.
  bool recorded = true;
  try {
    co_await setup.repository->completePrintJob(job, deviceId());
  } catch (...) {
    recorded = false;
    reportAutoPrint(std::current_exception(), "auto-print record");
  }
  if (recorded) co_return;
  // Stored before the hold is awaited, so the order stays barred from printing even if the hold
  // fails too.
  notRecorded()[job.id] = PrintedNotRecordedEntry{false, job};
  co_await hold(std::move(job));
}

QCoro::Task<void> AutoPrintService::recordCopies(std::shared_ptr<AutoPrintService> self, OrderModel job, int printed) {
  // With the service gone the count is skipped, and the print itself goes on.
  if (!self) co_return;
  try {
    co_await self->setup_->repository->recordPrintCopies(std::move(job), printed, self->deviceId());
  } catch (...) {
    // The copy is out; printing goes on.
    reportAutoPrint(std::current_exception(), "auto-print copy count");
  }
}

// A store error is reported and not thrown, so the drain can move on to the next job.
QCoro::Task<void> AutoPrintService::fail(OrderModel job, std::string message) {
  try {
    co_await setup_->repository->failPrintJob(std::move(job), deviceId(), std::move(message));
  } catch (...) {
    reportAutoPrint(std::current_exception(), "auto-print cleanup");
  }
}

QCoro::Task<void> AutoPrintService::release(OrderModel job) {
  try {
    co_await setup_->repository->releasePrintJob(std::move(job), deviceId());
  } catch (...) {
    reportAutoPrint(std::current_exception(), "auto-print cleanup");
  }
}

QCoro::Task<void> AutoPrintService::hold(OrderModel job) {
  // Kept aside because the job is moved into the call below.
  const std::string id = job.id;
  bool held = true;
  try {
    co_await setup_->repository->holdPrintedUnrecorded(std::move(job), deviceId(), kHeldPrintText);
  } catch (...) {
    held = false;
    if (!holdBackOff_) reportAutoPrint(std::current_exception(), "auto-print hold");
  }
  if (!held) {
    scheduleHoldRetry();
    co_return;
  }
  auto& entries = notRecorded();
  // Looked up again after the await, since a new list may have dropped the entry meanwhile.
  // Indexing by id would bring it back.
  if (auto it = entries.find(id); it != entries.end()) it->second.held = true;
}

void AutoPrintService::scheduleHoldRetry() {
  // One timer serves all waiting tickets. When several holds fail in one round, the first arms it
  // and the rest return here, so the back-off grows once per round.
  if (disposed_ || holdRetryTimer_) return;
  const Delay delay = takeBackOff(holdBackOff_);
  std::weak_ptr<AutoPrintService> weak = weak_from_this();
  holdRetryTimer_ = Clock::current().startTimer(delay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    retireFiredTimer(self->holdRetryTimer_);
    if (self->disposed_) return;
    // Finished retries are cleared on the next round, because a coroutine must not destroy its own
    // frame while it runs.
    std::erase_if(self->holdRetries_, [](const QCoro::Task<void>& task) { return task.isReady(); });
    self->holdRetries_.push_back(retryHolds(self));
  });
}

QCoro::Task<void> AutoPrintService::retryHolds(std::shared_ptr<AutoPrintService> self) {
  auto& entries = self->notRecorded();
  // The jobs are copied out first, as the map may change while a hold is awaited.
  std::vector<OrderModel> waiting;
  for (const auto& [id, entry] : entries)
    if (!entry.held) waiting.push_back(entry.job);
  for (OrderModel& job : waiting) co_await self->hold(std::move(job));
  auto& after = self->notRecorded();
  // True for an empty map as well, so the back-off also resets once every entry has been
  // forgotten.
  if (std::all_of(after.begin(), after.end(), [](const auto& entry) { return entry.second.held; })) {
    self->holdBackOff_.reset();
  }
  self.reset();  // the finished frame, kept by the service, must not keep it alive
}

// Sets one timer for the earliest of the claim pause and the claims still running. With a 120 s
// time-out, a job started at 12:00:00 and the time now 12:01:30, the lapse is 30 s away and the
// timer runs 30.5 s.
void AutoPrintService::scheduleWake() {
  wakeTimer_.reset();
  if (disposed_) return;
  const Instant now = Clock::current().now();
  std::optional<Instant> candidate;
  // A pause already over counts as now, giving a wake after the fixed 500 ms.
  if (claimPausedUntil_) candidate = std::max(*claimPausedUntil_, now);
  for (const OrderModel& job : latestJobs_) {
    if (job.printStatus != OrderPrintStatus::printing || job.status == OrderStatus::cancelled ||
        !job.printingStartedAt) {
      continue;
    }
    const Instant lapse = job.printingStartedAt->plus(staleTimeout());
    if (lapse > now && (!candidate || lapse < *candidate)) candidate = lapse;
  }
  if (!candidate) return;
  // The cast drops fractions of a millisecond; the added margin covers them, so the claim has
  // lapsed when the timer fires.
  const auto delay =
      std::chrono::duration_cast<Delay>(candidate->since(now)) + kWakeAfterLapse;
  std::weak_ptr<AutoPrintService> weak = weak_from_this();
  wakeTimer_ = Clock::current().startTimer(delay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    retireFiredTimer(self->wakeTimer_);
    if (self->disposed_) return;
    self->claimPausedUntil_.reset();
    // Without this the loop would skip the very jobs the wake is meant to try again.
    self->triedIds_.clear();
    self->drain();
  });
}

QCoro::Task<void> AutoPrintService::stopAndFinish() {
  dispose();
  if (!draining_ || !drainDone_) co_return;
  // Keeps the service alive while waiting. The drain completes its completer even after an error,
  // as the loop catches everything.
  std::shared_ptr<AutoPrintService> self = shared_from_this();
  std::shared_ptr<Completer<bool>> done = drainDone_;
  co_await done->future();
}

}  // namespace quorvel
