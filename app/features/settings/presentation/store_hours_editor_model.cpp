/*
 * Presents a draft of the week as seven list rows and turns row actions into proposed drafts. An
 * edit doesn't touch draft_ here: setDayOpen() and pickTime() build a changed copy, change()
 * passes it to the callback, and the rows move only once show() is called with a new draft. The
 * free functions work out the chip texts, day names and column widths the rows need.
 */
#include "features/settings/presentation/store_hours_editor_model.h"

#include "core/format/clock_format.h"
#include "core/theme/app_theme.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

namespace quorvel {

QString openingChipText(const PeriodDraft& period) {
  return period.open ? formatMinutesOfDay(*period.open) : QStringLiteral("Set");
}

QString closingChipText(const PeriodDraft& period) {
  if (!period.close) return QStringLiteral("Set");
  const QString time = formatMinutesOfDay(*period.close);
  // A close at or before the open falls on the next day: open 1080 and close 120 gets the mark,
  // open 540 and close 1020 doesn't. Equal times get it too.
  return period.open && *period.close <= *period.open ? time + QStringLiteral(" +1d") : time;
}

QString dayNameFor(int weekday, qreal availableWidth) {
  return availableWidth >= kFullDayNamesWidth ? fullDayName(weekday) : shortDayName(weekday);
}

int storeHoursTimeColumnWidth() {
  QFont chip(AppTheme::fontFamily());
  chip.setPixelSize(12);
  chip.setWeight(QFont::DemiBold);
  // The sample has a two-digit hour and the next-day mark, so a marked closing time fits; rounding
  // up keeps a fraction of a pixel from being cut off.
  return int(std::ceil(QFontMetricsF(chip).horizontalAdvance(QStringLiteral("12:00 AM +1d")) + 15));
}

bool storeHoursWideLayout(qreal availableWidth, int timeColumnWidth) {
  // With a time column of 90 the limit is 180 + 116 = 296.
  return availableWidth >= 2 * timeColumnWidth + 44 + 12 + 60;
}

StoreHoursEditorModel::StoreHoursEditorModel(QObject* parent) : QAbstractListModel(parent) {}

void StoreHoursEditorModel::show(const HoursDraft& draft, bool enabled) {
  // Handled before the draft comparison, so a switch of enabled alone is still signalled.
  if (enabled_ != enabled) {
    enabled_ = enabled;
    Q_EMIT enabledChanged();
  }
  if (draft_ == draft) return;
  draft_ = draft;
  Q_EMIT dataChanged(index(0), index(6));
  Q_EMIT draftChanged();
}

void StoreHoursEditorModel::setAvailableWidth(qreal width) {
  // qFuzzyCompare doesn't work against zero, so both widths are shifted by one.
  if (qFuzzyCompare(width_ + 1, width + 1)) return;
  // Must be worked out before width_ is overwritten; the names are refreshed only when the width
  // crosses the limit.
  const bool namesChange = (width_ >= kFullDayNamesWidth) != (width >= kFullDayNamesWidth);
  width_ = width;
  if (namesChange) Q_EMIT dataChanged(index(0), index(6), {NameRole});
  Q_EMIT layoutChanged();
}

int StoreHoursEditorModel::timeColumnWidth() const {
  // Zero means not measured yet; the font is measured once, on first use.
  if (columnWidth_ == 0) columnWidth_ = storeHoursTimeColumnWidth();
  return columnWidth_;
}

void StoreHoursEditorModel::change(const HoursDraft& next) {
  if (!enabled_ || !onChange_) return;
  // The callback may replace this editor's draft (or more); it gets its own copy.
  const auto callback = onChange_;
  callback(next);
}

void StoreHoursEditorModel::setDayOpen(int weekday, bool open) {
  if (weekday < 1 || weekday > 7) return;
  change(open ? draft_.opened(weekday) : draft_.closed(weekday));
}

void StoreHoursEditorModel::pickTime(int weekday, bool closing, int hour, int minute) {
  if (weekday < 1 || weekday > 7 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return;
  const int picked = hour * 60 + minute;
  // A day without a period starts from the empty one, so picking a time also opens the day. Hour
  // 18 and minute 30 are stored as 1110.
  const PeriodDraft period = draft_.periodOn(weekday).value_or(kEmptyPeriodDraft);
  change(draft_.withPeriod(weekday, closing ? period.withClose(picked) : period.withOpen(picked)));
}

int StoreHoursEditorModel::pickerStart(int weekday, bool closing) const {
  const PeriodDraft period = draft_.periodOn(weekday).value_or(kEmptyPeriodDraft);
  // An unset time starts the picker at noon, minute 720.
  return (closing ? period.close : period.open).value_or(12 * 60);
}

QString StoreHoursEditorModel::pickerHelp(bool closing) const {
  return closing ? QStringLiteral("CLOSES AT") : QStringLiteral("OPENS AT");
}

int StoreHoursEditorModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant StoreHoursEditorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() > 6) return {};
  const int weekday = index.row() + 1;
  const auto period = draft_.periodOn(weekday);
  switch (role) {
    case WeekdayRole: return weekday;
    case NameRole: return dayNameFor(weekday, width_);
    case IsOpenRole: return period.has_value();
    case OpeningTextRole: return period ? openingChipText(*period) : QString();
    case ClosingTextRole: return period ? closingChipText(*period) : QString();
    // False for a closed day as well: unset means an open day whose time is still missing.
    case OpeningUnsetRole: return period && !period->open;
    case ClosingUnsetRole: return period && !period->close;
    default: return {};
  }
}

QHash<int, QByteArray> StoreHoursEditorModel::roleNames() const {
  return {{WeekdayRole, "weekday"},           {NameRole, "dayName"},
          {IsOpenRole, "isOpen"},             {OpeningTextRole, "openingText"},
          {ClosingTextRole, "closingText"},   {OpeningUnsetRole, "openingUnset"},
          {ClosingUnsetRole, "closingUnset"}};
}

}  // namespace quorvel
