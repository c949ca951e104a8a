/*
 * Converts a count of microseconds since 1970 to and from QDateTime and the 27-character ledger
 * text. Writing splits the count into days, seconds and a fraction; reading checks the fixed
 * layout and puts the same parts together again. Text written for the years 0 to 9999 reads back
 * as the same instant, while other years can be printed but are refused by the reader.
 */
#include "core/platform/instant.h"

#include "core/errors/exceptions.h"

#include <QTimeZone>

#include <cstdio>

namespace quorvel {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// C++ division rounds toward zero, so one is taken off when there is a remainder and the signs
// differ: -1 by 1000000 gives -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The caller must make sure that at + count lies within the text. Signs and spaces are refused,
// and out is written only on success.
bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

}  // namespace

Instant Instant::fromQDateTime(const QDateTime& dateTime) {
  return fromMillisSinceEpoch(dateTime.toMSecsSinceEpoch());
}

Instant Instant::fromSystemClock() {
  using namespace std::chrono;
  return Instant(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

QDateTime Instant::toUtcDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(), QTimeZone::utc());
}

QDateTime Instant::toLocalDateTime() const { return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch()); }

std::string Instant::toLedgerText() const {
  using namespace std::chrono;
  // Rounding down keeps the fraction and the second of the day non-negative before 1970. For -1
  // microsecond, seconds is -1, fraction 999999, days -1 and secondOfDay 86399, which prints as
  // 1969-12-31T23:59:59.999999Z.
  const std::int64_t seconds = floorDiv(micros_, kMicrosPerSecond);
  const std::int64_t fraction = micros_ - seconds * kMicrosPerSecond;
  const std::int64_t days = floorDiv(seconds, kSecondsPerDay);
  const std::int64_t secondOfDay = seconds - days * kSecondsPerDay;
  const year_month_day date{sys_days{std::chrono::days{days}}};
  const int year = int(date.year());
  // Every sale stamps a few of these: the digits are written in place, not through a format
  // string. A year outside 0..9999 keeps the general road, as it always printed.
  if (year < 0 || year > 9999) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%06lldZ", year, unsigned(date.month()),
                  unsigned(date.day()), int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60),
                  static_cast<long long>(fraction));
    return buffer;
  }
  std::string text(27, '\0');
  char* out = text.data();
  // Fills the field from its last digit backwards, which pads with zeros: 5 in two digits becomes
  // "05". The value must be non-negative and fit, as higher digits would be dropped.
  const auto put = [&out](std::int64_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
      out[i] = char('0' + value % 10);
      value /= 10;
    }
    out += digits;
  };
  const auto mark = [&out](char c) { *out++ = c; };
  put(year, 4);
  mark('-');
  put(unsigned(date.month()), 2);
  mark('-');
  put(unsigned(date.day()), 2);
  mark('T');
  put(secondOfDay / 3600, 2);
  mark(':');
  put(secondOfDay / 60 % 60, 2);
  mark(':');
  put(secondOfDay % 60, 2);
  mark('.');
  put(fraction, 6);
  mark('Z');
  return text;
}

bool Instant::tryParseLedgerText(std::string_view text, Instant& out) {
  using namespace std::chrono;
  // 2024-05-01T12:30:45.123456Z
  if (text.size() != 27) return false;
  // The length is already known to be 27, so the fixed positions here and in the readDigits calls
  // are in range.
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != '.' || text[26] != 'Z')
    return false;
  int y, mo, d, h, mi, s, f;
  if (!readDigits(text, 0, 4, y) || !readDigits(text, 5, 2, mo) || !readDigits(text, 8, 2, d) ||
      !readDigits(text, 11, 2, h) || !readDigits(text, 14, 2, mi) || !readDigits(text, 17, 2, s) ||
      !readDigits(text, 20, 6, f))
    return false;
  const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  // The calendar check refuses days such as 2023-02-29, and a leap second written as 60 is refused
  // too.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return false;
  const std::int64_t days = sys_days{date}.time_since_epoch().count();
  // For 1970-01-02T00:00:01.000005Z, days is 1, the seconds come to 86401 and the result is
  // 86401000005.
  out = Instant(((days * kSecondsPerDay) + h * 3600 + mi * 60 + s) * kMicrosPerSecond + f);
  return true;
}

Instant Instant::parseLedgerText(std::string_view text, std::string_view key) {
  Instant result;
  if (!tryParseLedgerText(text, result)) throw FormatException(std::string(key) + " is not a UTC time");
  return result;
}

}  // namespace quorvel
