#pragma once

#include "core/platform/battery_service.h"
#include "features/shell/models/header_battery.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

class ClockTimer;
class ProviderContainer;

// The header's battery on a wide window: reads the level at once and every 60 seconds, and
// again with each state the platform's battery stream tells. No level (no battery, no service,
// a failed read) shows nothing. A failed read other than "no battery" and "no service" is
// reported once in the life of this item; every error of the state stream is reported.
// Lives exactly as long as the header shows it, so its timer and subscription stop with it.
class HeaderBatteryModel : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QColor colour READ colour NOTIFY changed)
  Q_PROPERTY(QString icon READ icon NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)
 public:
  explicit HeaderBatteryModel(QQuickItem* parent = nullptr);
  ~HeaderBatteryModel() override;

  // Tests give the container directly; the QML element finds it through its window.
  void start(ProviderContainer& container);

  bool shown() const { return look_.visible; }
  QColor colour() const { return look_.colour; }
  QString icon() const { return look_.icon; }
  QString text() const { return look_.text; }
  const BatteryLook& look() const { return look_; }

 Q_SIGNALS:
  void changed();

 protected:
  void componentComplete() override;

 private:
  static QCoro::Task<void> readLevel(QPointer<HeaderBatteryModel> self, std::shared_ptr<BatteryService> service);
  void scheduleRead();
  void setLevel(std::optional<int> level);
  void setState(BatteryState state);
  void reportOnce(std::exception_ptr error);
  void relook();

  std::shared_ptr<BatteryService> service_;
  std::optional<int> level_;
  BatteryState state_ = BatteryState::unknown;
  std::unique_ptr<ClockTimer> timer_;
  std::unique_ptr<QObject> stateWatch_;
  bool reported_ = false;
  bool started_ = false;
  BatteryLook look_;
};

}  // namespace quorvel
