/*
 * Keeps the picked time as one number, minutes since midnight, from which hour, minute and AM/PM
 * are derived. Setters and wheel turns compute a new number and pass it to show, which signals
 * only a real change.
 */
#include "shared/widgets/time_of_day_picker.h"

#include "core/format/clock_format.h"

namespace quorvel {

void TimeOfDayPickerModel::setStartMinutes(int minutes) {
  // The second remainder wraps negatives too: -30 becomes 1410, which is 23:30.
  start_ = ((minutes % 1440) + 1440) % 1440;
  // No valid time equals -1, so show signals even when the displayed time stays the same.
  minutes_ = -1;
  show(start_);
}

int TimeOfDayPickerModel::hour12() const {
  const int h = hour() % 12;
  return h == 0 ? 12 : h;
}

void TimeOfDayPickerModel::setHour12(int hour) {
  if (hour < 1 || hour > 12) return;
  // 12 counts as 0 within its half: 12 PM gives 720, 12 AM gives 0.
  show((hour % 12 + (pm() ? 12 : 0)) * 60 + minute());
}

void TimeOfDayPickerModel::setMinute(int minute) {
  if (minute < 0 || minute > 59) return;
  show(hour() * 60 + minute);
}

void TimeOfDayPickerModel::setPm(bool pm) {
  if (pm == this->pm()) return;
  show(pm ? minutes_ + 12 * 60 : minutes_ - 12 * 60);
}

int TimeOfDayPickerModel::notches(int& pending, int angleDelta) {
  constexpr int kNotch = 120;
  pending += angleDelta;
  // From 0, a turn of -150 returns 1 and leaves -30 pending.
  const int whole = pending / kNotch;  // towards zero: the rest keeps its sign
  pending -= whole * kNotch;
  return -whole;  // turned down (negative) moves on to the next number
}

void TimeOfDayPickerModel::turnHours(int angleDelta) {
  const int steps = notches(pendingHourTurn_, angleDelta);
  if (steps == 0) return;
  // Wraps within the same half of the day: one step past 12 PM is 1 PM.
  const int index = ((hour12() - 1 + steps) % 12 + 12) % 12;  // 0 for 1 o'clock
  setHour12(index + 1);
}

void TimeOfDayPickerModel::turnMinutes(int angleDelta) {
  const int steps = notches(pendingMinuteTurn_, angleDelta);
  if (steps == 0) return;
  setMinute(((minute() + steps) % 60 + 60) % 60);
}

QString TimeOfDayPickerModel::text() const { return formatMinutesOfDay(minutes_); }

void TimeOfDayPickerModel::show(int minutes) {
  if (minutes == minutes_) return;
  minutes_ = minutes;
  Q_EMIT changed();
}

}  // namespace quorvel
