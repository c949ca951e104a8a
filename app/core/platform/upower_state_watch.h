#pragma once

// UPower's display device on the system D-Bus (Linux): reading its properties, and its
// PropertiesChanged signal as a stream of battery states.

#include "core/platform/battery_service.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quorvel {

// UPower's device states as the battery's.
BatteryState upowerStateOf(unsigned state);
// Asks for every property of the display device.
QDBusPendingCall askUPowerDisplayDevice(const QDBusConnection& bus);
// The display device's properties when it stands for a battery: BatteryServiceMissing without
// the service, BatteryPlatformException "UNAVAILABLE" without a battery, or with D-Bus's error.
QVariantMap upowerBatteryProperties(const QDBusMessage& reply);

// The state is read once at the start so the look is right before the first change; each
// PropertiesChanged of the display device then tells the state (the level may have moved with
// it). A machine without the service or without a battery has no state to tell: the level read
// says so.
class UPowerStateWatch : public QObject {
  Q_OBJECT
 public:
  UPowerStateWatch(QDBusConnection bus, BatteryService::StateListener onState, BatteryService::ErrorListener onError);
  ~UPowerStateWatch() override;

 private Q_SLOTS:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  void tell(BatteryState state);
  static QCoro::Task<void> readOnce(QPointer<UPowerStateWatch> self, QDBusConnection bus);

  QDBusConnection bus_;
  BatteryService::StateListener onState_;
  BatteryService::ErrorListener onError_;
  BatteryState state_ = BatteryState::unknown;
};

}  // namespace quorvel
