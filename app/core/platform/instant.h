#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// A point in time in UTC with microsecond precision (QDateTime stops at milliseconds).
class Instant {
 public:
  using Micros = std::chrono::microseconds;

  constexpr Instant() = default;
  static constexpr Instant fromMicrosSinceEpoch(std::int64_t micros) { return Instant(micros); }
  static Instant fromMillisSinceEpoch(std::int64_t millis) { return Instant(millis * 1000); }
  static Instant fromQDateTime(const QDateTime& dateTime);
  static Instant fromSystemClock();

  constexpr std::int64_t microsSinceEpoch() const { return micros_; }
  constexpr std::int64_t millisSinceEpoch() const {
    return micros_ >= 0 ? micros_ / 1000 : -((-micros_ + 999) / 1000);
  }
  QDateTime toUtcDateTime() const;    // drops the sub-millisecond part
  QDateTime toLocalDateTime() const;  // local wall-clock time of this machine

  // Ledger time: "YYYY-MM-DDTHH:MM:SS.ffffffZ", always six fractional digits.
  std::string toLedgerText() const;
  QString toLedgerQString() const { return QString::fromStdString(toLedgerText()); }
  // Strict reader of ledger time; throws FormatException("<key> is not a UTC time").
  static Instant parseLedgerText(std::string_view text, std::string_view key = "time");
  // Non-throwing form for tolerant readers.
  static bool tryParseLedgerText(std::string_view text, Instant& out);

  constexpr Instant plus(Micros delta) const { return Instant(micros_ + delta.count()); }
  constexpr Instant minus(Micros delta) const { return Instant(micros_ - delta.count()); }
  constexpr Micros since(Instant earlier) const { return Micros(micros_ - earlier.micros_); }

  constexpr auto operator<=>(const Instant&) const = default;

 private:
  constexpr explicit Instant(std::int64_t micros) : micros_(micros) {}
  std::int64_t micros_ = 0;
};

}  // namespace quorvel
