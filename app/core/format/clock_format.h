#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

namespace quorvel {

// Fixed English names; nothing here depends on the device's locale.
inline constexpr std::array<const char*, 7> kShortWeekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
inline constexpr std::array<const char*, 7> kFullWeekdays = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                             "Friday", "Saturday", "Sunday"};
// Indexed by month 1 to 12; index 0 is empty.
inline constexpr std::array<const char*, 13> kShortMonths = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Minutes after midnight (any sign, wrapped into one day) as a 12-hour clock: 905 -> "3:05 PM",
// 0 -> "12:00 AM", -30 -> "11:30 PM".
QString formatMinutesOfDay(std::int64_t minutes);

// These read the value's own fields: local fields for a local time, UTC fields for a UTC time.
// An invalid QDateTime throws ArgumentError.
QString formatClock(const QDateTime& time);         // "3:05 PM"; seconds are dropped, not rounded
QString formatDate(const QDateTime& time);          // "2026-01-05"; the year without leading zeros
QString formatDateTime(const QDateTime& time);      // "2026-01-05 3:05 PM"
QString formatDayOf(const QDateTime& time);         // "Mon 5 Jan"
QString formatDayAndClock(const QDateTime& time);   // "Mon 5 Jan at 3:05 PM"

}  // namespace quorvel
