#pragma once

#include <QCoro/QCoroTask>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class ProviderContainer;

// Leaves training mode through TrainingModeController::setEnabled and the shared action runner
// over `context`: "Couldn't leave training mode. Try again." or "Training mode is off.". The
// banner, the panels and the cash-in places all leave through here.
QCoro::Task<void> leaveTrainingMode(QQuickItem* context, ProviderContainer& container);

// "Leave Training Mode" of the panels that training refuses: one press at a time.
class LeaveTrainingAction : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  explicit LeaveTrainingAction(QQuickItem* parent = nullptr);
  bool busy() const { return busy_; }
  Q_INVOKABLE void press();

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<void> run();
  bool busy_ = false;
};

}  // namespace quorvel
