#pragma once

#include "features/tables/models/table_placement.h"
#include "features/tables/models/table_shape.h"
#include "features/tables/models/table_status.h"

#include <optional>
#include <string>

namespace quorvel {

namespace cloud {
class ValueMap;
}
class TableGeometry;

inline constexpr std::string_view takeoutTableId = "takeout";

// A table of the floor plan. Stored content is compared with storesSameAs; == also compares the
// live status, so providers tell watchers only about real changes.
// A placement is held only together with a shape; placementUnreadable implies no placement.
struct TableModel {
  std::string id;
  std::string name;
  int seats = 1;  // 1..20 (0 only for the takeout table)
  std::optional<TableShape> shape;
  std::optional<TablePlacement> placement;
  bool placementUnreadable = false;  // the stored placement, or the shape it needs, couldn't be read
  TableStatus status = TableStatus::available;  // live only, never stored

  // Reads a table document whose map already carries "id"; throws on a hard error and reports
  // an unreadable shape or placement, which leaves the table not placed.
  static TableModel fromMap(const cloud::ValueMap& map);
  // The constant table behind the id "takeout"; never stored.
  static TableModel takeout();

  cloud::ValueMap toMap() const;
  bool storesSameAs(const TableModel& other) const;
  TableModel copyWith(std::optional<std::string> newName = std::nullopt, std::optional<int> newSeats = std::nullopt,
                      std::optional<TableStatus> newStatus = std::nullopt) const;
  TableModel withLayout(std::optional<TableShape> newShape, std::optional<TablePlacement> newPlacement) const;

  bool isTakeout() const { return id == takeoutTableId; }
  const std::string* roomId() const { return placement ? &placement->roomId : nullptr; }
  // The shared geometry when both shape and placement are set, else null.
  const TableGeometry* geometry() const;

  bool operator==(const TableModel&) const = default;
};

}  // namespace quorvel
