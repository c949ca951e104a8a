#pragma once

#include "features/orders/presentation/ordering_menu.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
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

  // `ranks`, when given, are the rows' places in one list the caller keeps (a version of it names
  // which): rows in rising rank over the same version as the last apply are matched by walking
  // both lists side by side, with no look-ups by id; otherwise rows are matched by id.
  void apply(std::vector<DishTile> tiles, std::vector<std::uint32_t> ranks = {}, std::uint64_t version = 0);
  const std::vector<DishTile>& tiles() const { return tiles_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  void reset(std::vector<DishTile> tiles);

  std::vector<DishTile> tiles_;
  std::vector<std::uint32_t> ranks_;  // parallel to tiles_, or empty
  std::uint64_t version_ = 0;
};

}  // namespace quorvel
