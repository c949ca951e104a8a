#pragma once

#include "core/data/firestore/document_path.h"
#include "core/data/firestore/value.h"
#include "core/platform/app_version_provider.h"
#include "core/platform/clock.h"
#include "core/providers/completer.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

inline constexpr std::chrono::seconds checkInEvery{21'600};  // 6 hours

// The check-in document: exactly these five fields, written whole each time.
cloud::ValueMap deviceCheckInDocument(const std::string& deviceId, const std::string& platform,
                                      const AppVersion& version);

// businesses/<restaurant id>/devices/<device id>; ids that aren't plain segments are refused.
cloud::ResourcePath deviceCheckInRef(const std::string& businessId, const std::string& deviceId);

// Tells the cloud, for one restaurant, that this till is alive and which version it runs: at
// once, every 6 hours, and again when the connection returns after a failed attempt. Failures
// are reported (not shown) and never reach the caller.
class DeviceCheckIn : public std::enable_shared_from_this<DeviceCheckIn> {
 public:
  // Replaces the document at the path whole, online only, with its outcome confirmed; throws
  // when offline, refused or unconfirmed.
  using DocumentWrite = std::function<QCoro::Task<>(cloud::ResourcePath path, cloud::ValueMap document)>;
  using DeviceIdReader = std::function<QCoro::Task<std::string>()>;
  using AppVersionReader = std::function<QCoro::Task<AppVersion>()>;
  // An unexpected error that no person saw.
  using FailureReporter = std::function<void(std::exception_ptr error, const std::string& context)>;

  static std::shared_ptr<DeviceCheckIn> create(std::string businessId, std::string platform, DocumentWrite write,
                                               DeviceIdReader readDeviceId, AppVersionReader readAppVersion,
                                               FailureReporter report);
  ~DeviceCheckIn();

  // The running check-in's outcome; starts one when none runs. Never throws.
  QCoro::Task<> checkIn();

  // An online status after a failed check-in starts one; anything else does nothing.
  void connectionChanged(bool online);

  // Checks in now and then every 6 hours (Clock::current()) until stop().
  void startSchedule();
  void stop();

  bool lastFailed() const { return failed_; }
  const std::string& businessId() const { return businessId_; }

 private:
  DeviceCheckIn() = default;
  // The running check-in, started when none runs.
  Completer<bool> start();
  void scheduleNext();
  static QCoro::Task<> run(std::weak_ptr<DeviceCheckIn> weak, Completer<bool> done);
  static QCoro::Task<> waitFor(Completer<bool> done);

  std::string businessId_;
  std::string platform_;
  DocumentWrite write_;
  DeviceIdReader readDeviceId_;
  AppVersionReader readAppVersion_;
  FailureReporter report_;
  std::optional<Completer<bool>> running_;
  bool failed_ = false;
  std::unique_ptr<ClockTimer> timer_;
};

}  // namespace quorvel
