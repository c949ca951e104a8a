#pragma once

// The tables a room view or tray draws, as a list model: a new list with the same tables in the
// same order changes only the rows that differ, so one table's status change repaints that table.

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorvel {

struct FloorTableRow {
  QString id;
  QString name;
  QString statusLabel;
  QColor statusColor;
  int shape = -1;  // -1: none
  int seats = 1;
  int rotation = 0;
  int column = 0;
  int row = 0;
  bool selected = false;
  bool overlapping = false;
  QString problem;  // the tray's reason, if any
  bool operator==(const FloorTableRow&) const = default;
};

class FloorTableList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the Tables screen.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    NameRole,
    StatusLabelRole,
    StatusColorRole,
    ShapeRole,
    SeatsRole,
    RotationRole,
    ColumnRole,
    RowRole,
    SelectedRole,
    OverlappingRole,
    ProblemRole
  };
  explicit FloorTableList(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void replace(std::vector<FloorTableRow> rows);
  const std::vector<FloorTableRow>& rows() const { return rows_; }
  int count() const { return int(rows_.size()); }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<FloorTableRow> rows_;
};

}  // namespace quorvel
