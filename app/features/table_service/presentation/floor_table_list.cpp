/*
 * Holds the table rows and offers them to QML under named roles. Rows change only through
 * replace(), which either resets the model or announces single rows, depending on whether the ids
 * still line up. A role needs both a case in data() and a name in roleNames() for QML to read it.
 */
#include "features/table_service/presentation/floor_table_list.h"

namespace quorvel {

void FloorTableList::replace(std::vector<FloorTableRow> rows) {
  bool sameTables = rows.size() == rows_.size();
  // Ids are compared by position, so A, B against B, A counts as different and resets. Unequal
  // sizes skip the loop, which keeps the index in range for both lists.
  for (std::size_t i = 0; sameTables && i < rows.size(); ++i) sameTables = rows[i].id == rows_[i].id;
  if (!sameTables) {
    // Taken before the move below, after which the old size is gone.
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) Q_EMIT countChanged();
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == rows_[i]) continue;
    // Stored before dataChanged, because views may read the row while handling the signal.
    rows_[i] = std::move(rows[i]);
    const QModelIndex at = index(int(i));
    Q_EMIT dataChanged(at, at);
  }
}

int FloorTableList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant FloorTableList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const FloorTableRow& row = rows_[std::size_t(index.row())];
  switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case StatusLabelRole: return row.statusLabel;
    case StatusColorRole: return row.statusColor;
    case ShapeRole: return row.shape;
    case SeatsRole: return row.seats;
    case RotationRole: return row.rotation;
    case ColumnRole: return row.column;
    case RowRole: return row.row;
    case SelectedRole: return row.selected;
    case OverlappingRole: return row.overlapping;
    case ProblemRole: return row.problem;
    default: return {};
  }
}

QHash<int, QByteArray> FloorTableList::roleNames() const {
  return {{IdRole, "tableId"},         {NameRole, "name"},           {StatusLabelRole, "statusLabel"},
          {StatusColorRole, "statusColor"}, {ShapeRole, "shape"},     {SeatsRole, "seats"},
          {RotationRole, "tableRotation"},  {ColumnRole, "column"},   {RowRole, "row"},
          {SelectedRole, "selected"},       {OverlappingRole, "overlapping"}, {ProblemRole, "problem"}};
}

}  // namespace quorvel
