#pragma once

// Business days are named by the calendar date they open on: "YYYY-MM-DD".

#include <QDate>

#include <string>
#include <string_view>

namespace quorvel {

inline constexpr const char* kNotADayMessage = "not a YYYY-MM-DD day";

std::string dayIdOf(QDate date);
// The calendar date of any ISO 8601 date or date-time; anything else throws
// ArgumentError("not a YYYY-MM-DD day").
QDate readDayId(std::string_view dayId);

}  // namespace quorvel
