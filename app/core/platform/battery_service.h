#pragma once

// The machine's battery as the platform reports it: the level in whole percent and a stream of
// its charging state. On Linux that is UPower's display device on the system D-Bus.

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QDBusConnection;

namespace quorvel {

enum class BatteryState { unknown, charging, full, discharging, connectedNotCharging };

// A failure of the platform's battery service with its code; "UNAVAILABLE" when the machine
// has no battery.
class BatteryPlatformException : public std::runtime_error {
 public:
  BatteryPlatformException(std::string code, const std::string& message)
      : std::runtime_error(code + ": " + message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// The machine has no battery service at all.
class BatteryServiceMissing : public std::runtime_error {
 public:
  BatteryServiceMissing() : std::runtime_error("no battery service on this machine") {}
};

class BatteryService {
 public:
  using StateListener = std::function<void(BatteryState)>;
  using ErrorListener = std::function<void(std::exception_ptr)>;
  virtual ~BatteryService() = default;

  // The level in whole percent; fails with BatteryPlatformException or BatteryServiceMissing.
  virtual QCoro::Task<int> batteryLevel() = 0;
  // The state now (when it can be read) and each change after it, until the returned object is
  // destroyed. Listeners are called on the UI thread.
  virtual std::unique_ptr<QObject> listenToState(StateListener onState, ErrorListener onError) = 0;

  // This machine's battery service.
  static std::shared_ptr<BatteryService> system();
#ifndef _WIN32
  // UPower on the given bus (tests give a private one).
  static std::shared_ptr<BatteryService> upower(const QDBusConnection& bus);
#endif
};

}  // namespace quorvel
