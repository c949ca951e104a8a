#pragma once

// A week of store hours while the owner edits it: one period a weekday (1 Monday to 7 Sunday)
// whose times may still be unset. Never changed in place: every change gives a new draft.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <map>
#include <optional>

namespace quorvel {

class StoreHours;

struct PeriodDraft {
  std::optional<int> open;   // minute of the day; unset until picked
  std::optional<int> close;  // not after `open` means the next day

  PeriodDraft withOpen(int minute) const;
  PeriodDraft withClose(int minute) const;
  bool operator==(const PeriodDraft&) const = default;
};

inline const PeriodDraft kEmptyPeriodDraft{};

class HoursDraft {
 public:
  HoursDraft() = default;

  // Stored periods as they are; an unreadable weekday opens with both times unset.
  static HoursDraft from(const StoreHours& hours);

  // None for a closed day (or a weekday outside 1 to 7).
  std::optional<PeriodDraft> periodOn(int weekday) const;
  HoursDraft withPeriod(int weekday, PeriodDraft period) const;
  HoursDraft opened(int weekday) const;
  HoursDraft closed(int weekday) const;

  // "Open at least one day." alone, or "<Day>: set the opening and closing time." per open day
  // with a time unset, in weekday order.
  QStringList missing() const;
  // "<Day> closes after <Day> opens." for each open day whose closing runs past the next open
  // day's opening (the week wraps); empty while anything is missing.
  QStringList clashes() const;
  QStringList problems() const;
  // Only for a draft with nothing missing: an unset time would be read as midnight.
  StoreHours toHours() const;

  std::size_t hash() const;
  bool operator==(const HoursDraft&) const = default;

 private:
  explicit HoursDraft(std::map<int, PeriodDraft> days) : days_(std::move(days)) {}
  std::map<int, PeriodDraft> days_;
};

// "Monday" .. "Sunday" and "Mon" .. "Sun" for weekday 1 to 7.
QString fullDayName(int weekday);
QString shortDayName(int weekday);

}  // namespace quorvel
