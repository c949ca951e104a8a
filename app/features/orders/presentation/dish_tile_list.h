#pragma once

#include "features/orders/presentation/ordering_menu.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorvel {

// The dish grid's rows. A new list is applied in place: rows that left are removed, rows that
// came are inserted and changed rows are told, so the grid keeps the delegates it has; a
// reordering of the rows that stay, or more than a few separate runs of rows, resets it.
class DishTileList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("given by OrderingScreenModel")

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, PriceRole, PillRole, ColorRole, TextColorRole, PillFillRole,
              HasChoicesRole, PopularRole, FavouriteRole };

  static constexpr int kMaxRunsInPlace = 8;

  explicit DishTileList(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void apply(std::vector<DishTile> tiles);
  const std::vector<DishTile>& tiles() const { return tiles_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<DishTile> tiles_;
};

}  // namespace quorvel
