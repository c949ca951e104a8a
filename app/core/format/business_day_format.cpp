/*
 * Turns a day key into display text by reading it into a QDate and joining fixed English names.
 * The formatters all go through readBusinessDate and fall back to the key when it gives nothing.
 * The pattern settles the shape first, then QDate and QTime settle whether the values exist.
 */
#include "core/format/business_day_format.h"

#include "core/format/clock_format.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <optional>

namespace quorvel {
namespace {

// ISO 8601: a date (dashes optional), then optionally a time after " " or "T", with seconds,
// fraction and a zone ("Z" or an offset) optional.
const QRegularExpression& isoPattern() {
  // Groups 1 to 3 are the date, 4 to 6 the time, 7 the whole zone, and 8 to 10 the offset's sign,
  // hours and minutes; readBusinessDate relies on these numbers. The year first takes up to six
  // digits and gives some back, so "20260105" still splits into 2026, 01 and 05.
  static const QRegularExpression pattern(QStringLiteral(
      "^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
      "(?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,][0-9]+)?)?)?"
      "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
  return pattern;
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one. An invalid date gives 0
// and would index outside the table, so pass only checked dates.
QString shortWeekday(const QDate& date) { return QLatin1String(kShortWeekdays[std::size_t(date.dayOfWeek() - 1)]); }
QString fullWeekday(const QDate& date) { return QLatin1String(kFullWeekdays[std::size_t(date.dayOfWeek() - 1)]); }
QString dayAndMonth(const QDate& date) {
  return QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(kShortMonths[std::size_t(date.month())]);
}

}  // namespace

// Impossible dates and times are refused rather than rolled over into another day.
std::optional<QDate> readBusinessDate(const QString& key) {
  const QRegularExpressionMatch match = isoPattern().match(key);
  if (!match.hasMatch()) return std::nullopt;
  const auto number = [&](int group) { return match.captured(group).toInt(); };
  const QDate date(number(1), number(2), number(3));
  if (!date.isValid()) return std::nullopt;
  if (!match.hasCaptured(4)) return date;

  const QTime time(number(4), number(5), number(6));  // absent groups read as 0
  if (!time.isValid()) return std::nullopt;
  // Without a zone the time is only checked, and the day stays as written.
  if (!match.hasCaptured(7)) return date;
  int offsetMinutes = 0;
  if (match.hasCaptured(8)) {
    const int hours = number(9);
    const int minutes = number(10);
    if (hours > 23 || minutes > 59) return std::nullopt;
    offsetMinutes = (hours * 60 + minutes) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
  }
  // Local time is UTC plus the offset, so the offset is subtracted: "2026-01-05T00:30+02:00" goes
  // back 120 minutes to 22:30 on 4 January.
  return QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetMinutes * 60).date();
}

QString formatBusinessDay(const QString& key) {
  const auto date = readBusinessDate(key);
  return date ? shortWeekday(*date) + QLatin1Char(' ') + dayAndMonth(*date) : key;
}

QString formatBusinessDayFull(const QString& key) {
  const auto date = readBusinessDate(key);
  return date ? fullWeekday(*date) + QLatin1Char(' ') + dayAndMonth(*date) : key;
}

QString formatBusinessDayWithYear(const QString& key) {
  const auto date = readBusinessDate(key);
  return date ? shortWeekday(*date) + QLatin1Char(' ') + dayAndMonth(*date) + QLatin1Char(' ') +
                    QString::number(date->year())
              : key;
}

QString formatBusinessWeekday(const QString& key) {
  const auto date = readBusinessDate(key);
  return date ? fullWeekday(*date) : key;
}

}  // namespace quorvel
