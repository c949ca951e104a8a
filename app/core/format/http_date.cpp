/*
 * Reads the header in two steps: a case-sensitive pattern fixes the layout, then the month lookup
 * and Qt's validity checks refuse values that do not exist. Each refusal returns nullopt before an
 * Instant is built.
 */
#include "core/format/http_date.h"

#include "core/format/clock_format.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <algorithm>

namespace quorvel {

std::optional<Instant> parseHttpDate(const QString& header) {
  static const QRegularExpression pattern(QStringLiteral(
      "^[A-Z][a-z]{2}, ([0-9]{2}) ([A-Z][a-z]{2}) ([0-9]{4}) ([0-9]{2}):([0-9]{2}):([0-9]{2}) GMT$"));
  const QRegularExpressionMatch match = pattern.match(header.trimmed());
  if (!match.hasMatch()) return std::nullopt;

  const QString monthName = match.captured(2);
  // The search skips the empty entry at index 0, so the distance from begin() is the month number
  // itself: "Jan" gives 1.
  const auto month = std::find_if(kShortMonths.begin() + 1, kShortMonths.end(),
                                  [&](const char* name) { return monthName == QLatin1String(name); });
  if (month == kShortMonths.end()) return std::nullopt;

  // Built only from fields in range: nothing rolls over into another day.
  const QDate date(match.captured(3).toInt(), int(month - kShortMonths.begin()), match.captured(1).toInt());
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  // UTC is named explicitly because QDateTime would otherwise take the fields as local time.
  return Instant::fromQDateTime(QDateTime(date, time, QTimeZone::utc()));
}

}  // namespace quorvel
