#pragma once

// The decisions behind StoreHoursEditor.qml: the seven rows of a draft (names, chip texts, the
// amber flag), wide or narrow layout by width, and each change the owner makes, handed to the
// change callback as a new draft. The editor itself changes nothing.

#include "features/settings/presentation/settings_texts.h"
#include "features/settings/models/hours_draft.h"

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

inline constexpr int kFullDayNamesWidth = 300;
// A chip whose time is unset is flagged in amber.
inline const QColor kUnsetChipColor{0xB4, 0x53, 0x09};

// Chip texts: the time as a 12-hour clock, or "Set" while unset; a closing not after a set
// opening gets " +1d".
QString openingChipText(const PeriodDraft& period);
QString closingChipText(const PeriodDraft& period);
// Full day names from 300 wide, short ones below.
QString dayNameFor(int weekday, qreal availableWidth);
// The width of "12:00 AM +1d" in the chip style (weight 600, size 12) plus 15, rounded up.
int storeHoursTimeColumnWidth();
// Wide when two time columns, the switch column and the gaps fit (2 x column + 116).
bool storeHoursWideLayout(qreal availableWidth, int timeColumnWidth);

class StoreHoursEditorModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::SettingsTexts* texts READ texts CONSTANT)
  Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
  Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
  Q_PROPERTY(int timeColumnWidth READ timeColumnWidth CONSTANT)
  Q_PROPERTY(QColor unsetColor READ unsetColor CONSTANT)
  Q_PROPERTY(QString missingText READ missingText NOTIFY draftChanged)
  Q_PROPERTY(QString clashText READ clashText NOTIFY draftChanged)

 public:
  SettingsTexts* texts() const { return texts_; }
  enum Role { WeekdayRole = Qt::UserRole + 1, NameRole, IsOpenRole, OpeningTextRole, ClosingTextRole, OpeningUnsetRole, ClosingUnsetRole };

  explicit StoreHoursEditorModel(QObject* parent = nullptr);

  // What the card gives: the draft to show, whether it may be changed, where changes go.
  void show(const HoursDraft& draft, bool enabled);
  void onChange(std::function<void(const HoursDraft&)> callback) { onChange_ = std::move(callback); }
  const HoursDraft& draft() const { return draft_; }

  bool enabled() const { return enabled_; }
  qreal availableWidth() const { return width_; }
  void setAvailableWidth(qreal width);
  bool wide() const { return storeHoursWideLayout(width_, timeColumnWidth()); }
  int timeColumnWidth() const;
  static QColor unsetColor() { return kUnsetChipColor; }
  // The lines shown under "Opening times": missing once submitted, clashes at all times.
  QString missingText() const { return draft_.missing().join(QLatin1Char('\n')); }
  QString clashText() const { return draft_.clashes().join(QLatin1Char('\n')); }

  // The switch of a day: on opens it with both times unset, off closes it.
  Q_INVOKABLE void setDayOpen(int weekday, bool open);
  // A time picked for a chip (hour 0 to 23).
  Q_INVOKABLE void pickTime(int weekday, bool closing, int hour, int minute);
  // The picker's start for a chip: its time, or noon while unset, as minutes of the day.
  Q_INVOKABLE int pickerStart(int weekday, bool closing) const;
  Q_INVOKABLE QString pickerHelp(bool closing) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void enabledChanged();
  void layoutChanged();
  void draftChanged();

 private:
  void change(const HoursDraft& next);

  HoursDraft draft_;
  bool enabled_ = false;
  qreal width_ = 0;
  mutable int columnWidth_ = 0;
  std::function<void(const HoursDraft&)> onChange_;
  SettingsTexts* texts_ = new SettingsTexts(this);
};

}  // namespace quorvel
