#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quorvel {

namespace cloud {
class ValueMap;
}

// A room of the floor plan: a grid of square cells and its place in the display order.
struct RoomModel {
  std::string id;
  std::string name;
  int columns = 12;  // 12..100
  int rows = 12;     // 12..100
  std::optional<int> position;  // 0..999

  // Reads a room document whose map carries "id"; throws on any broken rule.
  static RoomModel fromMap(const cloud::ValueMap& map);
  cloud::ValueMap toMap() const;
  // Each field optional; a position can't be cleared this way.
  RoomModel copyWith(std::optional<int> newColumns = std::nullopt, std::optional<std::string> newName = std::nullopt,
                     std::optional<int> newPosition = std::nullopt, std::optional<int> newRows = std::nullopt) const;
  std::string debugText() const;  // "RoomModel(<id>, <name>, <columns> x <rows>, #<position>)"

  bool operator==(const RoomModel&) const = default;
};

struct RoomModelHash {
  std::size_t operator()(const RoomModel& room) const;
};

}  // namespace quorvel
