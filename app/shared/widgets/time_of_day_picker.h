#pragma once

// The time-of-day picker's state: always a 12-hour clock with AM and PM, whatever the device's
// setting. Started from minutes of the day; picks a 24-hour hour and a minute.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class TimeOfDayPickerModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int startMinutes READ startMinutes WRITE setStartMinutes NOTIFY changed)
  Q_PROPERTY(int hour12 READ hour12 WRITE setHour12 NOTIFY changed)
  Q_PROPERTY(int minute READ minute WRITE setMinute NOTIFY changed)
  Q_PROPERTY(bool pm READ pm WRITE setPm NOTIFY changed)
  Q_PROPERTY(int hour READ hour NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)

 public:
  explicit TimeOfDayPickerModel(QObject* parent = nullptr) : QObject(parent) {}

  int startMinutes() const { return start_; }
  // Wrapped into one day; resets the shown time to it.
  void setStartMinutes(int minutes);
  int hour12() const;   // 1 to 12
  void setHour12(int hour);
  int minute() const { return minutes_ % 60; }
  void setMinute(int minute);
  bool pm() const { return minutes_ >= 12 * 60; }
  void setPm(bool pm);
  int hour() const { return minutes_ / 60; }  // 0 to 23
  QString text() const;                        // "3:05 PM"

  // A turn of the mouse wheel or a touchpad swipe over a column, in eighths of a degree as the
  // wheel reports them: each notch (120) moves one number, downwards to the next, round the
  // dial; a touchpad's small steps add up until they make a notch.
  Q_INVOKABLE void turnHours(int angleDelta);
  Q_INVOKABLE void turnMinutes(int angleDelta);

 Q_SIGNALS:
  void changed();

 private:
  void show(int minutes);
  // Whole notches in the turn so far, the rest kept for the next turn.
  static int notches(int& pending, int angleDelta);
  int start_ = 12 * 60;
  int minutes_ = 12 * 60;
  int pendingHourTurn_ = 0;
  int pendingMinuteTurn_ = 0;
};

}  // namespace quorvel
