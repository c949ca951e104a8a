#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// "Leave Training Mode" of the panels that training refuses: leaves through the one leaving
// (the shared run step, "Training mode is off."), one press at a time.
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
