#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace quorvel {

// The calendar day an ISO 8601 date or date-time names (with a zone, the UTC day of that
// moment); none for anything else, impossible dates included. The one reader of day ids.
std::optional<QDate> readBusinessDate(const QString& key);

// A business-day key ("2026-01-05", or any ISO 8601 date or date-time) for people. A key that is
// not a real date comes back unchanged, so an odd stored key is still shown as it is.
QString formatBusinessDay(const QString& key);          // "Mon 5 Jan"
QString formatBusinessDayFull(const QString& key);      // "Monday 5 Jan"
QString formatBusinessDayWithYear(const QString& key);  // "Mon 5 Jan 2026"
QString formatBusinessWeekday(const QString& key);      // "Monday"

}  // namespace quorvel
