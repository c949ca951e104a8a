#pragma once

#include "core/sales_domain/order_enums.h"

#include <string_view>

namespace quorvel {

namespace cloud {
class Value;
}

// A table's shape, stored by name.
enum class TableShape { round, square, long_ };

template <>
struct EnumNames<TableShape> {
  static constexpr std::string_view typeName = "TableShape";
  static constexpr auto names = std::to_array<std::string_view>({"round", "square", "long"});
};

std::string_view tableShapeName(TableShape shape);

// The shape whose name equals the stored text exactly; else a FormatException.
TableShape tableShapeFromStored(const cloud::Value& stored);

}  // namespace quorvel
