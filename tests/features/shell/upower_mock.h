#pragma once

// A private system bus (a dbus-daemon in a temporary folder) with UPower's mock from
// python3-dbusmock on it, started for a test and stopped, by their own processes, with it.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace quorvel::testing {

inline bool dbusmockInstalled() {
  return QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/dbusmock/templates/upower.py")) &&
         QFile::exists(QStringLiteral("/usr/bin/dbus-daemon"));
}

class PrivateSystemBus {
 public:
  PrivateSystemBus() {
    address_ = QStringLiteral("unix:path=") + folder_.filePath(QStringLiteral("bus"));
    // The daemon prints its address once it listens; the socket's file appears a moment before,
    // and a connection made in that moment is refused.
    daemon_.start(QStringLiteral("/usr/bin/dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                   QStringLiteral("--print-address"), QStringLiteral("--address=") + address_});
    if (!daemon_.waitForStarted(5000)) return;
    waitFor([&] { return daemon_.canReadLine() || daemon_.waitForReadyRead(20); }, 15000);
    if (!daemon_.canReadLine()) return;
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, name()));
  }
  ~PrivateSystemBus() {
    stopUPower();
    bus_.reset();
    QDBusConnection::disconnectFromBus(name());
    daemon_.terminate();  // this test's own bus, by its process
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished(5000);
  }

  bool connected() const { return bus_ && bus_->isConnected(); }
  const QDBusConnection& bus() const { return *bus_; }

  // Starts UPower's mock on this bus; true once it answers.
  bool startUPower() {
    upower_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    upower_->setProcessEnvironment(environment);
    upower_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    upower_->start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                    QStringLiteral("--template"), QStringLiteral("upower")});
    if (!upower_->waitForStarted(5000)) return false;
    waitFor([&] { return bus_->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")).value(); },
            15000);
    return bus_->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")).value();
  }
  void stopUPower() {
    if (!upower_) return;
    upower_->terminate();
    if (!upower_->waitForFinished(5000)) upower_->kill();
    upower_->waitForFinished(5000);
    upower_.reset();
  }

  // The mock's controls (org.freedesktop.DBus.Mock on UPower's main object).
  QDBusMessage mockCall(const QString& method, const QVariantList& arguments) {
    QDBusInterface mock(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
                        QStringLiteral("org.freedesktop.DBus.Mock"), *bus_);
    return mock.callWithArgumentList(QDBus::Block, method, arguments);
  }
  // A battery device, and the display device showing it, at `percentage` in UPower's `state`
  // (1 charging, 2 discharging, 4 full).
  void battery(double percentage, unsigned state) {
    mockCall(QStringLiteral("AddDischargingBattery"),
             {QStringLiteral("mock_BAT"), QStringLiteral("Mock Battery"), percentage, qlonglong(3600)});
    mockCall(QStringLiteral("SetupDisplayDevice"),
             {2u, state, percentage, 30.0, 50.0, 5.0, qlonglong(3600), qlonglong(0), true, QStringLiteral(""), 1u});
  }
  // Changes of the display device; each emits its PropertiesChanged.
  void display(const QVariantMap& properties) {
    mockCall(QStringLiteral("SetDeviceProperties"),
             {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"))),
              properties});
  }

  static void waitFor(const std::function<bool()>& until, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!until() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
  }

 private:
  static QString name() { return QStringLiteral("quorvel-test-system-bus"); }

  QTemporaryDir folder_;
  QString address_;
  QProcess daemon_;
  std::unique_ptr<QDBusConnection> bus_;
  std::unique_ptr<QProcess> upower_;
};

}  // namespace quorvel::testing
