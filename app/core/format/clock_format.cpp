/*
 * Builds clock and date text from small pieces: formatMinutesOfDay writes the clock part, and the
 * combined forms join it to a date part. Each function taking a QDateTime checks validity before
 * reading fields, directly or through the function it calls, because an invalid date would index
 * outside the name tables.
 */
#include "core/format/clock_format.h"

#include "core/errors/exceptions.h"

namespace quorvel {
namespace {

constexpr std::int64_t kMinutesPerDay = 1440;

QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

void requireValid(const QDateTime& time) {
  if (!time.isValid()) throw ArgumentError("an invalid time cannot be formatted");
}

}  // namespace

QString formatMinutesOfDay(std::int64_t minutes) {
  // The remainder keeps the sign of `minutes`, so a day is added and the remainder taken again:
  // -30 becomes 1410, which is 23:30.
  const auto m = int(((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay);
  const int hour = m / 60;
  // Hours 0 and 12 both show as 12.
  const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
  // Lists show one per row: written into a fixed buffer, one allocation ("12:05 PM" at most).
  char text[8];
  int at = 0;
  if (shownHour >= 10) text[at++] = char('0' + shownHour / 10);
  text[at++] = char('0' + shownHour % 10);
  text[at++] = ':';
  text[at++] = char('0' + (m % 60) / 10);
  text[at++] = char('0' + m % 10);
  text[at++] = ' ';
  text[at++] = hour < 12 ? 'A' : 'P';
  text[at++] = 'M';
  // The buffer has no terminating zero, so the length must be passed.
  return QString::fromLatin1(text, at);
}

QString formatClock(const QDateTime& time) {
  requireValid(time);
  return formatMinutesOfDay(time.time().hour() * 60 + time.time().minute());
}

QString formatDate(const QDateTime& time) {
  requireValid(time);
  const QDate date = time.date();
  return QString::number(date.year()) + QLatin1Char('-') + two(date.month()) + QLatin1Char('-') + two(date.day());
}

QString formatDateTime(const QDateTime& time) { return formatDate(time) + QLatin1Char(' ') + formatClock(time); }

QString formatDayOf(const QDateTime& time) {
  requireValid(time);
  const QDate date = time.date();
  return QLatin1String(kShortWeekdays[std::size_t(date.dayOfWeek() - 1)]) + QLatin1Char(' ') +
         QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(kShortMonths[std::size_t(date.month())]);
}

QString formatDayAndClock(const QDateTime& time) { return formatDayOf(time) + QLatin1String(" at ") + formatClock(time); }

}  // namespace quorvel
