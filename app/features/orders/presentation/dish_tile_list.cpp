#include "features/orders/presentation/dish_tile_list.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quorvel {

void DishTileList::apply(std::vector<DishTile> next) {
  // Views into `next`: read only before its rows are moved out below.
  std::unordered_map<std::string_view, std::size_t> nextAt;
  nextAt.reserve(next.size());
  for (std::size_t i = 0; i < next.size(); ++i) nextAt.emplace(next[i].id, i);

  // The rows that stay must keep their order; otherwise the grid starts again.
  std::size_t lastAt = 0;
  bool first = true;
  for (const DishTile& tile : tiles_) {
    const auto found = nextAt.find(tile.id);
    if (found == nextAt.end()) continue;
    if (!first && found->second <= lastAt) {
      beginResetModel();
      tiles_ = std::move(next);
      endResetModel();
      return;
    }
    lastAt = found->second;
    first = false;
  }

  // Many scattered runs (a search letter over a large menu) cost more to move row by row than a
  // reset, which only remakes the tiles in view.
  std::unordered_set<std::string_view> shownNow;
  shownNow.reserve(tiles_.size());
  for (const DishTile& tile : tiles_) shownNow.insert(tile.id);
  int runs = 0;
  bool inRun = false;
  for (const DishTile& tile : tiles_) {
    const bool leaving = !nextAt.count(tile.id);
    if (leaving && !inRun) ++runs;
    inRun = leaving;
  }
  inRun = false;
  for (const DishTile& tile : next) {
    const bool coming = !shownNow.count(tile.id);
    if (coming && !inRun) ++runs;
    inRun = coming;
  }
  if (runs > kMaxRunsInPlace) {
    beginResetModel();
    tiles_ = std::move(next);
    endResetModel();
    return;
  }

  // Remove the rows that left, from the end, a run at a time.
  for (int end = int(tiles_.size()); end > 0;) {
    if (nextAt.count(tiles_[std::size_t(end - 1)].id)) {
      --end;
      continue;
    }
    int begin = end - 1;
    while (begin > 0 && !nextAt.count(tiles_[std::size_t(begin - 1)].id)) --begin;
    beginRemoveRows({}, begin, end - 1);
    tiles_.erase(tiles_.begin() + begin, tiles_.begin() + end);
    endRemoveRows();
    end = begin;
  }

  // Insert the rows that came and refresh the ones that changed.
  std::size_t row = 0;
  for (std::size_t i = 0; i < next.size();) {
    if (row < tiles_.size() && tiles_[row].id == next[i].id) {
      if (!(tiles_[row] == next[i])) {
        tiles_[row] = std::move(next[i]);
        const QModelIndex at = index(int(row));
        Q_EMIT dataChanged(at, at);
      }
      ++row;
      ++i;
      continue;
    }
    std::size_t runEnd = i;
    while (runEnd < next.size() && !(row < tiles_.size() && tiles_[row].id == next[runEnd].id)) ++runEnd;
    beginInsertRows({}, int(row), int(row + (runEnd - i) - 1));
    tiles_.insert(tiles_.begin() + std::ptrdiff_t(row), std::make_move_iterator(next.begin() + std::ptrdiff_t(i)),
                  std::make_move_iterator(next.begin() + std::ptrdiff_t(runEnd)));
    endInsertRows();
    row += runEnd - i;
    i = runEnd;
  }
}

int DishTileList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(tiles_.size()); }

QVariant DishTileList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= tiles_.size()) return {};
  const DishTile& tile = tiles_[std::size_t(index.row())];
  switch (role) {
    case IdRole: return QString::fromStdString(tile.id);
    case NameRole: return tile.name;
    case PriceRole: return tile.price;
    case PillRole: return tile.pill;
    case ColorRole: return tile.color;
    case TextColorRole: return tile.textColor;
    case PillFillRole: return tile.pillFill;
    case HasChoicesRole: return tile.hasChoices;
    case PopularRole: return tile.popular;
    case FavouriteRole: return tile.favourite;
    default: return {};
  }
}

QHash<int, QByteArray> DishTileList::roleNames() const {
  return {{IdRole, "dishId"},         {NameRole, "name"},           {PriceRole, "price"},
          {PillRole, "pill"},         {ColorRole, "fill"},          {TextColorRole, "textColor"},
          {PillFillRole, "pillFill"}, {HasChoicesRole, "hasChoices"}, {PopularRole, "popular"},
          {FavouriteRole, "favourite"}};
}

}  // namespace quorvel
