#pragma once

// Prints this device's kitchen tickets by itself: watches the sales file's print jobs, claims one
// job at a time with this device's id, prints it on the print station, records each copy and
// marks the job printed or failed. A claim lapses after the station's stale time-out, so a job
// left by a print worker that stopped is taken over, printing only the copies still missing. A
// ticket that printed but could not be recorded is held, never printed again without a person.

#include "core/data/business/business_settings.h"
#include "core/sales_domain/order_model.h"
#include "features/printing/models/print_station_settings.h"
#include "features/printing/models/receipt_layout_settings.h"
#include "features/printing/services/print_jobs_in_flight.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class ClockTimer;
class DevicePreferences;
class ProcessState;
class ReceiptJobDispatcher;
class SalesRepository;
template <class T>
class Completer;
template <class T>
class StreamSubscription;

inline constexpr const char* kHeldPrintText =
    "Printed, but couldn't be recorded. Check the ticket, then tap Mark Printed.";
inline constexpr const char* kTicketNotPreparedText = "Couldn't prepare the ticket. Try again.";

class AutoPrintService : public std::enable_shared_from_this<AutoPrintService> {
 public:
  using Delay = std::chrono::milliseconds;
  static constexpr Delay kFirstBackOff{5'000};
  static constexpr Delay kMaxBackOff{300'000};
  static constexpr Delay kWakeAfterLapse{500};

  // The dispatcher is made over a new device transport (30 s per send) unless one is given. The
  // tickets in flight and those printed but not recorded are kept in `process`, so a service that
  // replaces this one after a restart of the container sees them.
  static std::shared_ptr<AutoPrintService> create(std::shared_ptr<SalesRepository> repository,
                                                  PrintStationSettings station, BusinessSettings settings,
                                                  std::string businessName, ReceiptLayoutSettings layout,
                                                  std::shared_ptr<DevicePreferences> preferences,
                                                  std::shared_ptr<ProcessState> process,
                                                  std::shared_ptr<ReceiptJobDispatcher> dispatcher = nullptr);
  virtual ~AutoPrintService();
  AutoPrintService(const AutoPrintService&) = delete;
  AutoPrintService& operator=(const AutoPrintService&) = delete;

  // Begins watching and printing; nothing at all when the station is not ready or kitchen tickets
  // are off.
  virtual void start();
  // Stops timers and subscriptions; a drain in progress finishes its job and claims no other.
  virtual void dispose();
  // Disposes, then waits for the running drain to end.
  virtual QCoro::Task<void> stopAndFinish();

  // For tests: what the service is doing.
  bool isDraining() const { return draining_; }
  bool isListening() const;
  std::optional<Delay> resubscribeBackOff() const { return resubscribeBackOff_; }
  std::optional<Delay> claimBackOff() const { return claimBackOff_; }
  std::optional<Delay> holdBackOff() const { return holdBackOff_; }

 protected:
  AutoPrintService();  // test doubles that replace every operation

 private:
  struct Setup;
  using Jobs = std::vector<OrderModel>;

  void cancelAll();
  void listen();
  void onJobs(const Jobs& jobs);
  void scheduleResubscribe();
  void forgetSettled();
  void drain();
  static QCoro::Task<void> drainLoop(std::shared_ptr<AutoPrintService> self);
  std::optional<OrderModel> nextClaimable() const;
  QCoro::Task<void> printOne(OrderModel job);
  QCoro::Task<void> printClaimed(OrderModel job);
  void claimThrew();
  static QCoro::Task<void> recordCopies(std::shared_ptr<AutoPrintService> self, OrderModel job, int printed);
  QCoro::Task<void> fail(OrderModel job, std::string message);
  QCoro::Task<void> release(OrderModel job);
  QCoro::Task<void> hold(OrderModel job);
  void scheduleHoldRetry();
  static QCoro::Task<void> retryHolds(std::shared_ptr<AutoPrintService> self);
  void scheduleWake();
  std::chrono::microseconds staleTimeout() const;
  std::string deviceId() const;
  // This sales file's tickets printed but not recorded, and this device's tickets in flight.
  PrintedNotRecorded::Entries& notRecorded() const;
  PrintJobsInFlight& inFlight() const;

  std::shared_ptr<const Setup> setup_;
  std::vector<std::unique_ptr<StreamSubscription<Jobs>>> subscriptions_;
  std::optional<Delay> resubscribeBackOff_;
  std::unique_ptr<ClockTimer> resubscribeTimer_;
  bool disposed_ = false;
  Jobs latestJobs_;
  std::unique_ptr<ClockTimer> holdRetryTimer_;
  std::optional<Delay> holdBackOff_;
  std::set<std::string> triedIds_;
  bool draining_ = false;
  std::optional<QCoro::Task<void>> drainTask_;
  std::shared_ptr<Completer<bool>> drainDone_;
  std::unique_ptr<ClockTimer> wakeTimer_;
  std::optional<Instant> claimPausedUntil_;
  std::optional<Delay> claimBackOff_;
  std::vector<QCoro::Task<void>> holdRetries_;
};

}  // namespace quorvel
