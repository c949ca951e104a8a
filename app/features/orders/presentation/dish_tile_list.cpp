#include "features/orders/presentation/dish_tile_list.h"

#include <string_view>
#include <algorithm>
#include <unordered_map>

namespace quorvel {

namespace {

bool risingRanks(const std::vector<std::uint32_t>& ranks) {
  for (std::size_t i = 1; i < ranks.size(); ++i)
    if (ranks[i] <= ranks[i - 1]) return false;
  return true;
}

}  // namespace

void DishTileList::reset(std::vector<DishTile> tiles) {
  beginResetModel();
  tiles_ = std::move(tiles);
  endResetModel();
}

void DishTileList::apply(std::vector<DishTile> next, std::vector<std::uint32_t> ranks, std::uint64_t version) {
  if (ranks.size() != next.size()) ranks.clear();
  const bool ranked = !ranks.empty() && ranks_.size() == tiles_.size() && version == version_;
  // Which rows stay (old) and which come (new). The rows that stay must keep their order,
  // otherwise the grid starts again.
  std::vector<char> stays(tiles_.size(), 0);
  std::vector<char> comes(next.size(), 1);
  bool ordered = true;
  if (ranked && risingRanks(ranks) && risingRanks(ranks_)) {
    // Both lists follow the caller's order: one walk matches them.
    for (std::size_t i = 0, j = 0; i < ranks_.size() && j < ranks.size();) {
      if (ranks_[i] == ranks[j]) {
        stays[i++] = 1;
        comes[j++] = 0;
      } else if (ranks_[i] < ranks[j]) {
        ++i;
      } else {
        ++j;
      }
    }
  } else if (tiles_.size() == next.size() &&
             std::equal(tiles_.begin(), tiles_.end(), next.begin(),
                        [](const DishTile& a, const DishTile& b) { return a.id == b.id; })) {
    std::fill(stays.begin(), stays.end(), 1);
    std::fill(comes.begin(), comes.end(), 0);
  } else {
    // Views into `next`: read only before its rows are moved out below.
    std::unordered_map<std::string_view, std::size_t> nextAt;
    nextAt.reserve(next.size());
    for (std::size_t i = 0; i < next.size(); ++i) nextAt.emplace(next[i].id, i);
    std::size_t lastAt = 0;
    bool first = true;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
      const auto found = nextAt.find(tiles_[i].id);
      if (found == nextAt.end()) continue;
      if (!first && found->second <= lastAt) ordered = false;
      lastAt = found->second;
      first = false;
      stays[i] = 1;
      comes[found->second] = 0;
    }
  }
  ranks_ = std::move(ranks);
  version_ = version;
  if (!ordered) return reset(std::move(next));

  // Many scattered runs (a search letter over a large menu) cost more to move row by row than a
  // reset, which only remakes the tiles in view.
  int runs = 0;
  for (std::size_t i = 0; i < stays.size(); ++i) runs += !stays[i] && (i == 0 || stays[i - 1]);
  for (std::size_t i = 0; i < comes.size(); ++i) runs += comes[i] && (i == 0 || !comes[i - 1]);
  if (runs > kMaxRunsInPlace) return reset(std::move(next));

  // Remove the rows that left, from the end, a run at a time.
  for (int end = int(tiles_.size()); end > 0;) {
    if (stays[std::size_t(end - 1)]) {
      --end;
      continue;
    }
    int begin = end - 1;
    while (begin > 0 && !stays[std::size_t(begin - 1)]) --begin;
    beginRemoveRows({}, begin, end - 1);
    tiles_.erase(tiles_.begin() + begin, tiles_.begin() + end);
    endRemoveRows();
    end = begin;
  }

  // Insert the rows that came and refresh the ones that changed.
  std::size_t row = 0;
  for (std::size_t i = 0; i < next.size();) {
    if (!comes[i]) {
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
    while (runEnd < next.size() && comes[runEnd]) ++runEnd;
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
