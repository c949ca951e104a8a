#pragma once

// A restaurant's weekly store hours: the only input besides the wall clock from which business
// days are worked out. Stored in the setup document under "storeHours" (and in a device copy) as
// a map of the seven weekday keys "mon" to "sun", each {"open": minute, "close": minute} or null.

#include "core/data/firestore/value.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorvel {

// One weekday's opening and closing minute of the day (0 to 1439, wall-clock time). A closing
// not later than the opening runs past midnight; equal means a 24-hour day.
struct OpeningPeriod {
  int open = 0;
  int close = 0;

  // A period only from a map whose "open" and "close" are numbers that, truncated, lie in 0 to 1439.
  static std::optional<OpeningPeriod> fromMap(const cloud::Value& stored);
  std::string toString() const;  // "OpeningPeriod(600-1320)"
  bool operator==(const OpeningPeriod&) const = default;
};

class StoreHours {
 public:
  StoreHours() = default;
  StoreHours(std::map<int, OpeningPeriod> periods, std::set<int> unreadableWeekdays = {});

  // Reads the stored form leniently and never fails: anything but a map gives the empty hours;
  // a weekday entry that is present, not null and unreadable lands in unreadableWeekdays().
  // nullptr stands for an absent value.
  static StoreHours fromMap(const cloud::Value* stored);
  // The stored form: the seven keys in weekday order; a day without a period (an unreadable one
  // included) is null.
  cloud::ValueMap toMap() const;
  // The stored form as plain JSON text ({"mon":{"open":600,"close":1320},"tue":null,...}), as the
  // device copy keeps it.
  std::string toJsonText() const;
  // fromMap of plain JSON text; text that is not JSON throws the decoder's error.
  static StoreHours fromJsonText(std::string_view text);

  // Weekday 1 (Monday) to 7 (Sunday) to its period; a weekday without one is closed.
  const std::map<int, OpeningPeriod>& periods() const { return periods_; }
  const std::set<int>& unreadableWeekdays() const { return unreadable_; }

  // At least one open weekday and no unreadable one: only such hours drive the business calendar.
  bool isComplete() const;
  std::optional<int> openMinutesOn(int weekday) const;
  // Always later than the opening: the closing minute, or the closing minute + 1440 when the
  // period runs past midnight (1 to 2879).
  std::optional<int> closeMinutesOn(int weekday) const;

  bool operator==(const StoreHours&) const = default;

 private:
  std::map<int, OpeningPeriod> periods_;
  std::set<int> unreadable_;
};

}  // namespace quorvel
