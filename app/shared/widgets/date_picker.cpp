/*
 * Keeps a date picker's range, selection and shown month, and derives the grid of day cells from
 * them. Changing the range or the initial date goes through reset(), which drops the user's
 * choice, while select() and the month steps change the state directly. Each of these paths ends
 * in changed(), which showCells() listens to, so the grid is rebuilt after every move.
 */
#include "shared/widgets/date_picker.h"

#include "core/format/business_day_format.h"

#include <QLocale>

namespace quorvel {

namespace {

QDate monthOf(const QDate& date) { return QDate(date.year(), date.month(), 1); }

}  // namespace

// An invalid bound leaves its side open. An invalid initial date falls to the last date, or to the
// first when the last is invalid too.
QDate clampedPickerDate(const QDate& initial, const QDate& first, const QDate& last) {
  if (!initial.isValid()) return last.isValid() ? last : first;
  if (last.isValid() && initial > last) return last;
  if (first.isValid() && initial < first) return first;
  return initial;
}

void DatePickerModel::setFirstDate(const QDate& date) {
  if (date == first_) return;
  first_ = date;
  reset();
}

void DatePickerModel::setLastDate(const QDate& date) {
  if (date == last_) return;
  last_ = date;
  reset();
}

void DatePickerModel::setInitialDate(const QDate& date) {
  if (date == initial_) return;
  initial_ = date;
  reset();
}

// Runs after each setter, so QML may assign the range and the initial date in any order: the final
// assignment clamps against the full set.
void DatePickerModel::reset() {
  selected_ = clampedPickerDate(initial_, first_, last_);
  month_ = monthOf(selected_);
  Q_EMIT changed();
}

QString DatePickerModel::monthTitle() const { return QLocale(QLocale::English).toString(month_, QStringLiteral("MMMM yyyy")); }

QString DatePickerModel::selectedText() const {
  return formatBusinessDayWithYear(selected_.toString(Qt::ISODate));
}

QStringList DatePickerModel::weekdays() {
  return {QStringLiteral("Mo"), QStringLiteral("Tu"), QStringLiteral("We"), QStringLiteral("Th"),
          QStringLiteral("Fr"), QStringLiteral("Sa"), QStringLiteral("Su")};
}

bool DatePickerModel::allows(const QDate& date) const {
  return date.isValid() && (!first_.isValid() || date >= first_) && (!last_.isValid() || date <= last_);
}

DatePickerModel::DatePickerModel(QObject* parent)
    : QObject(parent),
      cells_(std::make_unique<RowList<DatePickerCell>>(
          std::vector<RowRole<DatePickerCell>>{
              {"day", [](const DatePickerCell& cell) { return QVariant(cell.date.day()); }},
              {"date", [](const DatePickerCell& cell) { return QVariant(cell.date.toString(Qt::ISODate)); }},
              {"inMonth", [](const DatePickerCell& cell) { return QVariant(cell.inMonth); }},
              {"allowed", [](const DatePickerCell& cell) { return QVariant(cell.allowed); }},
              {"selected", [](const DatePickerCell& cell) { return QVariant(cell.selected); }}},
          [](const DatePickerCell& cell) { return cell.date.toString(Qt::ISODate); }, this)) {
  // The range, the month and the selection each tell `changed` when they move.
  connect(this, &DatePickerModel::changed, this, &DatePickerModel::showCells);
  // Construction emits no signal, so the first grid is built by a direct call.
  showCells();
}

DatePickerModel::~DatePickerModel() = default;

void DatePickerModel::showCells() {
  std::vector<DatePickerCell> cells;
  // Qt counts Monday as 1: 1 March 2025 is a Saturday (6), so the grid starts 5 days earlier, on
  // Monday 24 February.
  const QDate start = month_.addDays(1 - month_.dayOfWeek());
  for (int i = 0; i < 42; ++i) {
    const QDate date = start.addDays(i);
    // Six weeks never reach the same month of another year, so comparing month numbers is enough.
    cells.push_back({date, date.month() == month_.month(), allows(date), date == selected_});
  }
  cells_->replace(std::move(cells));
}

// Both sides are first days of months: with a first date of 15 March, April can step back and
// March cannot, though March is only partly allowed.
bool DatePickerModel::canShowPrevious() const { return !first_.isValid() || month_ > monthOf(first_); }

bool DatePickerModel::canShowNext() const { return !last_.isValid() || month_ < monthOf(last_); }

void DatePickerModel::showPrevious() {
  if (!canShowPrevious()) return;
  month_ = month_.addMonths(-1);
  Q_EMIT changed();
}

void DatePickerModel::showNext() {
  if (!canShowNext()) return;
  month_ = month_.addMonths(1);
  Q_EMIT changed();
}

// A refused date leaves the selection and month as they were and sends no signal. An allowed day
// of a neighbouring month also turns the view to that month.
bool DatePickerModel::select(const QDate& date) {
  if (!allows(date)) return false;
  selected_ = date;
  month_ = monthOf(date);
  Q_EMIT changed();
  return true;
}

}  // namespace quorvel
