/*
 * Edits a week of opening hours as values and checks the week before it is used as StoreHours. A
 * weekday absent from the map is closed, while one present with unset times is open but
 * unfinished. Edits copy the map and change one entry. problems() reports unset times first and
 * looks for overlaps only when there are none, because the overlap check works on the hours that
 * toHours() converts.
 */
#include "features/settings/models/hours_draft.h"

#include "core/format/clock_format.h"
#include "core/data/business/store_hours.h"

#include <functional>

namespace quorvel {
namespace {

constexpr int kMinutesPerDay = 1440;

bool isWeekday(int weekday) { return weekday >= 1 && weekday <= 7; }

}  // namespace

PeriodDraft PeriodDraft::withOpen(int minute) const { return PeriodDraft{minute, close}; }
PeriodDraft PeriodDraft::withClose(int minute) const { return PeriodDraft{open, minute}; }

QString fullDayName(int weekday) {
  return isWeekday(weekday) ? QString::fromLatin1(kFullWeekdays[weekday - 1]) : QString();
}

QString shortDayName(int weekday) {
  return isWeekday(weekday) ? QString::fromLatin1(kShortWeekdays[weekday - 1]) : QString();
}

HoursDraft HoursDraft::from(const StoreHours& hours) {
  std::map<int, PeriodDraft> days;
  // A weekday with neither a stored period nor an unreadable mark gets no entry, so it starts
  // closed.
  for (int weekday = 1; weekday <= 7; ++weekday) {
    if (const auto found = hours.periods().find(weekday); found != hours.periods().end())
      days[weekday] = PeriodDraft{found->second.open, found->second.close};
    else if (hours.unreadableWeekdays().contains(weekday))
      days[weekday] = kEmptyPeriodDraft;
  }
  return HoursDraft(std::move(days));
}

std::optional<PeriodDraft> HoursDraft::periodOn(int weekday) const {
  const auto found = days_.find(weekday);
  return found == days_.end() ? std::nullopt : std::optional<PeriodDraft>(found->second);
}

HoursDraft HoursDraft::withPeriod(int weekday, PeriodDraft period) const {
  // Refusing other numbers keeps stray keys out of the map, where missing() and the comparison of
  // drafts would see them.
  if (!isWeekday(weekday)) return *this;
  auto days = days_;
  days[weekday] = period;
  return HoursDraft(std::move(days));
}

// On a day that is already open this clears the times picked so far.
HoursDraft HoursDraft::opened(int weekday) const { return withPeriod(weekday, kEmptyPeriodDraft); }

HoursDraft HoursDraft::closed(int weekday) const {
  auto days = days_;
  days.erase(weekday);
  return HoursDraft(std::move(days));
}

QStringList HoursDraft::missing() const {
  if (days_.empty()) return {QStringLiteral("Open at least one day.")};
  QStringList texts;
  for (const auto& [weekday, period] : days_)
    if (!period.open || !period.close)
      texts << QStringLiteral("%1: set the opening and closing time.").arg(fullDayName(weekday));
  return texts;
}

QStringList HoursDraft::clashes() const {
  // Unset times would become midnight in toHours() and give false clashes, so nothing is compared
  // until all are set.
  if (days_.empty() || !missing().isEmpty()) return {};
  const StoreHours hours = toHours();
  QStringList texts;
  for (const auto& [day, period] : hours.periods()) {
    // A close not after the open falls on the next day: 18:00 to 02:00 is 1080 to 120, so closing
    // counts as 120 + 1440 = 1560. Equal times make a full 24 hours.
    const int closing = period.close > period.open ? period.close : period.close + kMinutesPerDay;
    for (int after = 1; after <= 7; ++after) {
      // Shifts to 0 to 6 for the wrap and back again: Sunday with `after` 1 gives (6 + 1) % 7 + 1
      // = 1, Monday. With `after` 7 the day meets itself a week later, which happens when no other
      // day is open.
      const int next = (day - 1 + after) % 7 + 1;
      const auto opening = hours.openMinutesOn(next);
      if (!opening) continue;
      // Both sides count minutes from midnight of `day`. A closing of 1560 clashes with an opening
      // at 01:00 the next day (1440 + 60 = 1500), but not with one at 02:00 (1560): touching
      // periods are allowed.
      if (after * kMinutesPerDay + *opening < closing)
        texts << QStringLiteral("%1 closes after %2 opens.").arg(fullDayName(day), fullDayName(next));
      break;
    }
  }
  return texts;
}

QStringList HoursDraft::problems() const {
  QStringList texts = missing();
  return texts.isEmpty() ? clashes() : texts;
}

StoreHours HoursDraft::toHours() const {
  std::map<int, OpeningPeriod> periods;
  for (const auto& [weekday, period] : days_) periods[weekday] = OpeningPeriod{period.open.value_or(0), period.close.value_or(0)};
  return StoreHours(std::move(periods));
}

std::size_t HoursDraft::hash() const {
  std::size_t seed = 0;
  const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  // Goes through the fixed weekdays rather than the map, so closed days count too and the same
  // period on Monday or on Tuesday is mixed in at a different step.
  for (int weekday = 1; weekday <= 7; ++weekday) {
    const auto period = periodOn(weekday);
    if (!period) {
      mix(0);
      continue;
    }
    mix(1 + std::hash<int>{}(period->open.value_or(-1)));
    mix(std::hash<int>{}(period->close.value_or(-1)));
  }
  return seed;
}

}  // namespace quorvel
