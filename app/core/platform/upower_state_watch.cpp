/*
 * Tells a listener the battery's state, once from a read at the start and then at each property
 * change UPower signals. Both paths store the state in one field and pass it on through the same
 * method, which hands a listener's exception to the error listener.
 */
#include "core/platform/upower_state_watch.h"

#include <QCoro/QCoroDBusPendingCall>

namespace quorvel {

namespace {
const QString kUPowerService = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerDisplayDevice = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kUPowerDevice = QStringLiteral("org.freedesktop.UPower.Device");
const QString kDBusProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

UPowerStateWatch::UPowerStateWatch(QDBusConnection bus, BatteryService::StateListener onState,
                                   BatteryService::ErrorListener onError)
    : bus_(std::move(bus)), onState_(std::move(onState)), onError_(std::move(onError)) {
  if (!bus_.isConnected()) return;
  // Subscribed before the read is sent, so a change that comes while the reply is under way is not
  // missed.
  bus_.connect(kUPowerService, kUPowerDisplayDevice, kDBusProperties, QStringLiteral("PropertiesChanged"), this,
               SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  // The task is not awaited; the coroutine runs on by itself when this handle goes, and the
  // QPointer tells it whether the watch still lives.
  auto reading = readOnce(QPointer<UPowerStateWatch>(this), bus_);
}

UPowerStateWatch::~UPowerStateWatch() {
  if (bus_.isConnected())
    bus_.disconnect(kUPowerService, kUPowerDisplayDevice, kDBusProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void UPowerStateWatch::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
  if (interface != kUPowerDevice) return;
  // The signal lists only what changed. If just "Percentage" moved, the last known state is told
  // again.
  if (changed.contains(QStringLiteral("State"))) state_ = upowerStateOf(changed.value(QStringLiteral("State")).toUInt());
  tell(state_);
}

void UPowerStateWatch::tell(BatteryState state) {
  try {
    if (onState_) onState_(state);
  } catch (...) {
    if (onError_) onError_(std::current_exception());
  }
}

QCoro::Task<void> UPowerStateWatch::readOnce(QPointer<UPowerStateWatch> self, QDBusConnection bus) {
  QDBusPendingCall pending = askUPowerDisplayDevice(bus);
  const QDBusMessage reply = co_await pending;
  // The watch may have been destroyed during the wait, so no member may be touched before this
  // check. That is also why the method is static.
  if (!self) co_return;
  try {
    self->state_ = upowerStateOf(upowerBatteryProperties(reply).value(QStringLiteral("State")).toUInt());
  } catch (const BatteryServiceMissing&) {
    co_return;
  } catch (const BatteryPlatformException&) {
    co_return;
  }
  self->tell(self->state_);
}

}  // namespace quorvel
