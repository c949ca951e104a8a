#pragma once

// The date picker's state: a month at a time, weeks from Monday, only the dates from the first
// to the last allowed one can be chosen. Opens on the initial date (brought inside the range).
// Dates cross into QML as "YYYY-MM-DD" text, so no time zone ever moves a day.

#include "shared/widgets/row_list.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorvel {

// The initial date brought inside [first, last]; an invalid date becomes the last one.
QDate clampedPickerDate(const QDate& initial, const QDate& first, const QDate& last);

// A day of the shown six weeks, keyed by its date.
struct DatePickerCell {
  QDate date;
  bool inMonth = false;
  bool allowed = false;  // inside the range: it can be chosen
  bool selected = false;
  bool operator==(const DatePickerCell&) const = default;
};

class DatePickerModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString firstDay READ firstDay WRITE setFirstDay NOTIFY changed)
  Q_PROPERTY(QString lastDay READ lastDay WRITE setLastDay NOTIFY changed)
  Q_PROPERTY(QString initialDay READ initialDay WRITE setInitialDay NOTIFY changed)
  Q_PROPERTY(QString selectedDay READ selectedDay NOTIFY changed)
  Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
  Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
  Q_PROPERTY(QStringList weekdays READ weekdays CONSTANT)
  // 42 cells, six weeks from the Monday on or before the 1st (roles day, date ("YYYY-MM-DD"),
  // inMonth, allowed, selected).
  Q_PROPERTY(quorvel::RowListModel* cells READ cells CONSTANT)
  Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY changed)
  Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY changed)

 public:
  explicit DatePickerModel(QObject* parent = nullptr);
  ~DatePickerModel() override;

  QDate firstDate() const { return first_; }
  void setFirstDate(const QDate& date);
  QDate lastDate() const { return last_; }
  void setLastDate(const QDate& date);
  QDate initialDate() const { return initial_; }
  void setInitialDate(const QDate& date);
  QDate selectedDate() const { return selected_; }
  QString firstDay() const { return first_.toString(Qt::ISODate); }
  void setFirstDay(const QString& day) { setFirstDate(QDate::fromString(day, Qt::ISODate)); }
  QString lastDay() const { return last_.toString(Qt::ISODate); }
  void setLastDay(const QString& day) { setLastDate(QDate::fromString(day, Qt::ISODate)); }
  QString initialDay() const { return initial_.toString(Qt::ISODate); }
  void setInitialDay(const QString& day) { setInitialDate(QDate::fromString(day, Qt::ISODate)); }
  QString selectedDay() const { return selected_.toString(Qt::ISODate); }
  // The first day of the shown month.
  QDate shownMonth() const { return month_; }
  QString monthTitle() const;    // "March 2025"
  QString selectedText() const;  // "Sat 8 Mar 2025"
  static QStringList weekdays();
  RowList<DatePickerCell>* cells() const { return cells_.get(); }
  bool canShowPrevious() const;
  bool canShowNext() const;
  bool allows(const QDate& date) const;

  Q_INVOKABLE void showPrevious();
  Q_INVOKABLE void showNext();
  // Selects an allowed date (and shows its month); false for one outside the range.
  bool select(const QDate& date);
  Q_INVOKABLE bool selectDay(const QString& day) { return select(QDate::fromString(day, Qt::ISODate)); }
  // Back to the initial date, its month shown.
  Q_INVOKABLE void reset();

 Q_SIGNALS:
  void changed();

 private:
  void showCells();

  QDate first_{2020, 1, 1};
  QDate last_ = QDate::currentDate();
  QDate initial_;
  QDate selected_ = QDate::currentDate();
  QDate month_ = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
  std::unique_ptr<RowList<DatePickerCell>> cells_;
};

}  // namespace quorvel
