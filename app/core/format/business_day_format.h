#pragma once

#include <QString>

namespace quorvel {

// A business-day key ("2026-01-05", or any ISO 8601 date or date-time) for people. A key that is
// not a real date comes back unchanged, so an odd stored key is still shown as it is.
QString formatBusinessDay(const QString& key);          // "Mon 5 Jan"
QString formatBusinessDayFull(const QString& key);      // "Monday 5 Jan"
QString formatBusinessDayWithYear(const QString& key);  // "Mon 5 Jan 2026"
QString formatBusinessWeekday(const QString& key);      // "Monday"

}  // namespace quorvel
