/*
 * Turns shapes into their stored names and back by position: the index of a name is the enum
 * value, so the names must stay in the enum's order ("long", index 2, is long_).
 */
#include "features/tables/models/table_shape.h"

#include "core/data/firestore/value.h"
#include "core/errors/exceptions.h"

namespace quorvel {

std::string_view tableShapeName(TableShape shape) { return EnumNames<TableShape>::names[static_cast<int>(shape)]; }

TableShape tableShapeFromStored(const cloud::Value& stored) {
  if (const std::string* text = stored.textOrNull()) {
    const auto& names = EnumNames<TableShape>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == *text) return static_cast<TableShape>(i);
  }
  throw FormatException("shape is not round, square or long: " + stored.describe());
}

}  // namespace quorvel
