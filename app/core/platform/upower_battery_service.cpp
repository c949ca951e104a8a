// BatteryService on UPower's display device (the machine's batteries seen as one) over the
// system D-Bus; under _WIN32 the machine has no such service and the battery is not shown.

#include "core/platform/battery_service.h"

#ifndef _WIN32
#include "core/platform/upower_state_watch.h"
#endif

#ifndef _WIN32
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QCoro/QCoroDBusPendingCall>
#include <QPointer>
#include <QVariantMap>
#endif

#include <algorithm>
#include <cmath>

namespace quorvel {

#ifndef _WIN32

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kDisplayDevice = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr unsigned kBatteryType = 2;
// Bounds the wait for a service that never answers; running out arrives as an error reply, not as
// a missing one.
constexpr int kCallTimeoutMs = 5000;

}  // namespace

// Turns UPower's number into the states the app shows. A "State" missing from a property map reads
// as 0 and so ends as unknown, like a number not listed here.
BatteryState upowerStateOf(unsigned state) {
  switch (state) {
    case 1: return BatteryState::charging;
    case 2: return BatteryState::discharging;
    case 3: return BatteryState::discharging;  // empty
    case 4: return BatteryState::full;
    case 5: return BatteryState::connectedNotCharging;  // pending charge
    case 6: return BatteryState::discharging;  // pending discharge
    default: return BatteryState::unknown;
  }
}

// Sends the request without blocking and leaves the waiting to the caller. GetAll belongs to the
// general properties interface and takes the name of the interface whose properties are wanted as
// its one argument.
QDBusPendingCall askUPowerDisplayDevice(const QDBusConnection& bus) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kDisplayDevice, kProperties, QStringLiteral("GetAll"));
  call << kDeviceInterface;
  return bus.asyncCall(call, kCallTimeoutMs);
}

// Checks a GetAll reply in order: first a D-Bus error, then whether the device is a battery at
// all. Both the level read and the state watch go through it, so they agree on when there is a
// battery.
QVariantMap upowerBatteryProperties(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ErrorMessage) {
    const QString name = reply.errorName();
    // These three errors mean nobody can answer: the service is not on the bus, or the bus
    // connection is gone. Other errors, a timeout among them, keep their D-Bus name and message.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
      throw BatteryServiceMissing();
    throw BatteryPlatformException(name.toStdString(), reply.errorMessage().toStdString());
  }
  // The map arrives still packed as a D-Bus argument, so it needs qdbus_cast. A reply without
  // arguments gives an empty map, which the next check refuses because "IsPresent" then reads as
  // false.
  const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
  if (!properties.value(QStringLiteral("IsPresent")).toBool() ||
      properties.value(QStringLiteral("Type")).toUInt() != kBatteryType)
    throw BatteryPlatformException("UNAVAILABLE", "this machine has no battery");
  return properties;
}

namespace {

// Takes the connection by value because the coroutine outlives the call: a reference could dangle
// while it waits for the reply. Exceptions thrown here are kept in the task and come out where it
// is awaited.
QCoro::Task<int> readLevel(QDBusConnection bus) {
  if (!bus.isConnected()) throw BatteryServiceMissing();
  QDBusPendingCall pending = askUPowerDisplayDevice(bus);
  const QDBusMessage reply = co_await pending;
  const QVariantMap properties = upowerBatteryProperties(reply);
  const double percentage = properties.value(QStringLiteral("Percentage")).toDouble();
  // Rounds to the nearest whole percent and keeps the result within 0 to 100: 79.6 gives 80, and
  // 100.7 rounds to 101 and is cut to 100.
  co_return std::clamp(static_cast<int>(std::lround(percentage)), 0, 100);
}

}  // namespace

namespace {

// Holds only the connection: each level read asks UPower afresh, and each listener gets a watch of
// its own, which the caller owns and destroys to stop listening.
class UPowerBatteryService final : public BatteryService {
 public:
  explicit UPowerBatteryService(QDBusConnection bus) : bus_(std::move(bus)) {}
  QCoro::Task<int> batteryLevel() override { return readLevel(bus_); }
  std::unique_ptr<QObject> listenToState(StateListener onState, ErrorListener onError) override {
    return std::make_unique<UPowerStateWatch>(bus_, std::move(onState), std::move(onError));
  }

 private:
  QDBusConnection bus_;
};

}  // namespace

std::shared_ptr<BatteryService> BatteryService::upower(const QDBusConnection& bus) {
  return std::make_shared<UPowerBatteryService>(bus);
}

std::shared_ptr<BatteryService> BatteryService::system() { return upower(QDBusConnection::systemBus()); }

#else

namespace {

class NoBatteryService final : public BatteryService {
 public:
  QCoro::Task<int> batteryLevel() override {
    throw BatteryServiceMissing();
    // Not reached, but co_return makes this function a coroutine, so the exception travels in the
    // task as it does on Linux instead of leaving the call itself.
    co_return 0;
  }
  // A plain object that never calls the listeners, so callers can hold and destroy it just like a
  // real watch.
  std::unique_ptr<QObject> listenToState(StateListener, ErrorListener) override { return std::make_unique<QObject>(); }
};

}  // namespace

std::shared_ptr<BatteryService> BatteryService::system() { return std::make_shared<NoBatteryService>(); }

#endif

}  // namespace quorvel

