#pragma once

// A screen's list as a list model updated in place: each row has a key, and a new list changes
// only what differs from the shown one (rows removed, inserted and moved by key, and a row's
// changed roles), so a delegate keeps its state and one row's change repaints that row only.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace quorvel {

// What QML sees of every RowList: its rows and their count.
class RowListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by a screen's view model.")
  Q_PROPERTY(int count READ rowCountNow NOTIFY countChanged)

 public:
  explicit RowListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rowCountNow();
  }
  virtual int rowCountNow() const = 0;

 Q_SIGNALS:
  void countChanged();

 protected:
  // Row edits, exposed to the template below (their Qt counterparts are protected).
  void beginInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
  void endInsert() { endInsertRows(); }
  void beginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
  void endRemove() { endRemoveRows(); }
  bool beginMove(int from, int to) { return beginMoveRows(QModelIndex(), from, from, QModelIndex(), to); }
  void endMove() { endMoveRows(); }
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  void rowChanged(int row, const QList<int>& roles) {
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
  }
};

// One role of a row: its name in QML and how it reads from the row.
template <typename T>
struct RowRole {
  QByteArray name;
  std::function<QVariant(const T&)> value;
};

template <typename T>
class RowList : public RowListModel {
 public:
  using KeyOf = std::function<QString(const T&)>;

  RowList(std::vector<RowRole<T>> roles, KeyOf keyOf, QObject* parent = nullptr)
      : RowListModel(parent), roles_(std::move(roles)), keyOf_(std::move(keyOf)) {}

  const std::vector<T>& rows() const { return rows_; }
  int rowCountNow() const override { return int(rows_.size()); }
  // The row shown at `row`, or null out of range (QML may ask for a row that has just gone).
  const T* at(int row) const { return row >= 0 && row < int(rows_.size()) ? &rows_[std::size_t(row)] : nullptr; }

  // Shows `next`: rows whose key is gone are removed, new keys inserted, kept keys moved to their
  // new place and their changed roles told. Keys must be unique; a list with a repeated key (and
  // the one after it) is shown afresh.
  void replace(std::vector<T> next) {
    const int countBefore = int(rows_.size());
    QSet<QString> nextKeys;
    nextKeys.reserve(qsizetype(next.size()));
    for (const T& row : next) nextKeys.insert(keyOf_(row));
    const bool unique = nextKeys.size() == qsizetype(next.size());
    if (!unique || !shownUnique_) {
      beginReset();
      rows_ = std::move(next);
      shownUnique_ = unique;
      endReset();
      if (countBefore != int(rows_.size())) Q_EMIT countChanged();
      return;
    }
    removeMissing(nextKeys);
    QSet<QString> shownKeys;
    shownKeys.reserve(qsizetype(rows_.size()));
    for (const T& row : rows_) shownKeys.insert(keyOf_(row));
    for (std::size_t i = 0; i < next.size(); ++i) {
      const QString key = keyOf_(next[i]);
      if (i < rows_.size() && keyOf_(rows_[i]) == key) {
        update(i, std::move(next[i]));
        continue;
      }
      if (!shownKeys.contains(key)) {
        // A run of new rows goes in at once.
        std::size_t end = i + 1;
        while (end < next.size() && !shownKeys.contains(keyOf_(next[end]))) ++end;
        beginInsert(int(i), int(end) - 1);
        rows_.insert(rows_.begin() + std::ptrdiff_t(i), std::make_move_iterator(next.begin() + std::ptrdiff_t(i)),
                     std::make_move_iterator(next.begin() + std::ptrdiff_t(end)));
        endInsert();
        i = end - 1;
        continue;
      }
      std::size_t from = i + 1;
      while (keyOf_(rows_[from]) != key) ++from;
      beginMove(int(from), int(i));
      std::rotate(rows_.begin() + std::ptrdiff_t(i), rows_.begin() + std::ptrdiff_t(from),
                  rows_.begin() + std::ptrdiff_t(from) + 1);
      endMove();
      update(i, std::move(next[i]));
    }
    if (countBefore != int(rows_.size())) Q_EMIT countChanged();
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const T* row = at(index.row());
    const int which = role - Qt::UserRole - 1;
    if (!row || !index.isValid() || which < 0 || which >= int(roles_.size())) return {};
    return roles_[std::size_t(which)].value(*row);
  }

  QHash<int, QByteArray> roleNames() const override {
    QHash<int, QByteArray> names;
    for (std::size_t i = 0; i < roles_.size(); ++i) names.insert(Qt::UserRole + 1 + int(i), roles_[i].name);
    return names;
  }

 private:
  void removeMissing(const QSet<QString>& nextKeys) {
    for (int last = int(rows_.size()) - 1; last >= 0;) {
      if (nextKeys.contains(keyOf_(rows_[std::size_t(last)]))) {
        --last;
        continue;
      }
      int first = last;
      while (first > 0 && !nextKeys.contains(keyOf_(rows_[std::size_t(first - 1)]))) --first;
      beginRemove(first, last);
      rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
      endRemove();
      last = first - 1;
    }
  }

  void update(std::size_t row, T next) {
    QList<int> changed;
    for (std::size_t r = 0; r < roles_.size(); ++r)
      if (roles_[r].value(rows_[row]) != roles_[r].value(next)) changed.append(Qt::UserRole + 1 + int(r));
    rows_[row] = std::move(next);
    if (!changed.isEmpty()) rowChanged(int(row), changed);
  }

  std::vector<RowRole<T>> roles_;
  KeyOf keyOf_;
  std::vector<T> rows_;
  bool shownUnique_ = true;
};

}  // namespace quorvel
