/*
 * Writes a small document that says when a till was last seen and which version it runs, and
 * repeats this on a timer. The first call, each timer tick and a returning connection all go
 * through start(), which joins a check-in under way instead of beginning a second. run() reads the
 * device id and version, writes, then records the outcome that connectionChanged() later consults.
 * Pending work holds weak references, so the object must be owned by a shared_ptr, which create()
 * sees to.
 */
#include "core/fleet/device_check_in.h"

namespace quorvel {

cloud::ValueMap deviceCheckInDocument(const std::string& deviceId, const std::string& platform,
                                      const AppVersion& version) {
  return cloud::ValueMap{{"deviceId", deviceId},
                         {"appVersion", version.versionName},
                         {"buildNumber", version.buildNumber},
                         {"platform", platform},
                         {"lastSeenAt", cloud::FieldValue::serverTimestamp()}};
}

cloud::ResourcePath deviceCheckInRef(const std::string& businessId, const std::string& deviceId) {
  return cloud::ResourcePath().child("businesses").child(businessId).child("devices").child(deviceId);
}

std::shared_ptr<DeviceCheckIn> DeviceCheckIn::create(std::string businessId, std::string platform, DocumentWrite write,
                                                     DeviceIdReader readDeviceId, AppVersionReader readAppVersion,
                                                     FailureReporter report) {
  // make_shared can't reach the private constructor, hence the plain new.
  std::shared_ptr<DeviceCheckIn> checkIn(new DeviceCheckIn());
  checkIn->businessId_ = std::move(businessId);
  checkIn->platform_ = std::move(platform);
  checkIn->write_ = std::move(write);
  checkIn->readDeviceId_ = std::move(readDeviceId);
  checkIn->readAppVersion_ = std::move(readAppVersion);
  checkIn->report_ = std::move(report);
  return checkIn;
}

DeviceCheckIn::~DeviceCheckIn() { stop(); }

// The waiting coroutine holds its own completer, not this object. That completer carries true or
// false and not the error, so a failed check-in doesn't throw at the caller.
QCoro::Task<> DeviceCheckIn::checkIn() { return waitFor(start()); }

Completer<bool> DeviceCheckIn::start() {
  if (running_) return *running_;
  Completer<bool> done;
  // Set before run() is called, because a QCoro task starts at once and may finish before it
  // returns; setting it afterwards would leave a finished check-in marked as running.
  running_ = done;
  run(weak_from_this(), done);
  return done;
}

QCoro::Task<> DeviceCheckIn::waitFor(Completer<bool> done) { co_await done.future(); }

QCoro::Task<> DeviceCheckIn::run(std::weak_ptr<DeviceCheckIn> weak, Completer<bool> done) {
  std::exception_ptr failure;
  {
    auto self = weak.lock();
    if (!self) co_return;
    // Copies, so the object may go while the write is on its way.
    auto readDeviceId = self->readDeviceId_;
    auto readAppVersion = self->readAppVersion_;
    auto write = self->write_;
    const std::string businessId = self->businessId_;
    const std::string platform = self->platform_;
    self.reset();
    // Reading the id or the version counts as part of the attempt: if either fails, nothing is
    // written and the check-in is marked failed.
    try {
      const std::string deviceId = co_await readDeviceId();
      const AppVersion version = co_await readAppVersion();
      co_await write(deviceCheckInRef(businessId, deviceId), deviceCheckInDocument(deviceId, platform, version));
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (auto self = weak.lock()) {
    self->failed_ = bool(failure);
    // Cleared before the completer fires, so a waiter that resumes and asks for another check-in
    // gets a new one.
    if (self->running_ && self->running_->isCompleted() == false) self->running_.reset();
    if (failure && self->report_) self->report_(failure, "device check-in");
  }
  // Reached even when the object went away during the write, so that waiters are still released.
  done.complete(!failure);
}

void DeviceCheckIn::connectionChanged(bool online) {
  if (online && failed_) start();
}

void DeviceCheckIn::startSchedule() {
  start();
  scheduleNext();
}

void DeviceCheckIn::scheduleNext() {
  std::weak_ptr<DeviceCheckIn> weak = weak_from_this();
  // The object owns the timer, so a shared_ptr in the callback would form a cycle and keep both
  // alive.
  timer_ = Clock::current().startTimer(checkInEvery, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Each tick sets up the next before it checks in, so the gap counts from tick to tick and not
    // from the end of a write: 0, 6 and 12 hours after the start.
    self->scheduleNext();
    self->start();
  });
}

// Ends the ticks, not a write already under way.
void DeviceCheckIn::stop() { timer_.reset(); }

}  // namespace quorvel
