#pragma once

#include <cstddef>
#include <string>

namespace quorvel {

namespace cloud {
class Value;
class ValueMap;
}  // namespace cloud

// Where a table stands: its room, the top-left cell of its footprint and its quarter turn
// (degrees, clockwise on screen).
struct TablePlacement {
  std::string roomId;
  int column = 0;
  int row = 0;
  int rotation = 0;

  // Reads a stored placement; a FormatException carrying the stored value otherwise.
  static TablePlacement fromStored(const cloud::Value& stored);
  cloud::ValueMap toMap() const;

  TablePlacement movedTo(int newColumn, int newRow) const;
  std::string debugText() const;  // "TablePlacement(<roomId>: <column>, <row>, <rotation>°)"

  bool operator==(const TablePlacement&) const = default;
};

struct TablePlacementHash {
  std::size_t operator()(const TablePlacement& placement) const;
};

}  // namespace quorvel
