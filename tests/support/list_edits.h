#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QSignalSpy>
#include <QVariant>

#include <set>

namespace quorvel::testing {

// What a list told its views: the rows it repainted, and whether rows came, went, moved or were
// all shown afresh.
class ListEdits {
 public:
  explicit ListEdits(QAbstractItemModel* list)
      : changed_(list, &QAbstractItemModel::dataChanged),
        inserted_(list, &QAbstractItemModel::rowsInserted),
        removed_(list, &QAbstractItemModel::rowsRemoved),
        moved_(list, &QAbstractItemModel::rowsMoved),
        reset_(list, &QAbstractItemModel::modelReset) {}

  std::set<int> changedRows() const {
    std::set<int> rows;
    for (const QList<QVariant>& change : changed_)
      for (int row = change[0].toModelIndex().row(); row <= change[1].toModelIndex().row(); ++row) rows.insert(row);
    return rows;
  }
  bool reshaped() const { return !inserted_.isEmpty() || !removed_.isEmpty() || !moved_.isEmpty() || !reset_.isEmpty(); }
  bool shownAfresh() const { return !reset_.isEmpty(); }
  void clear() {
    for (QSignalSpy* spy : {&changed_, &inserted_, &removed_, &moved_, &reset_}) spy->clear();
  }

 private:
  QSignalSpy changed_, inserted_, removed_, moved_, reset_;
};

}  // namespace quorvel::testing
