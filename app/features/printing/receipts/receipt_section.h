#pragma once

#include "core/sales_domain/order_enums.h"

namespace quorvel {

// The part of the receipt layout a block shows; `locked` is fixed content no setting styles.
// Sections live only in memory.
enum class ReceiptSection {
  restaurantName,
  headerNote,
  orderHeader,
  customerBlock,
  category,
  items,
  subOptions,
  totals,
  dateLine,
  footerMessage,
  divider,
  locked,
};

template <>
struct EnumNames<ReceiptSection> {
  static constexpr std::string_view typeName = "ReceiptSection";
  static constexpr auto names = std::to_array<std::string_view>({"restaurantName", "headerNote", "orderHeader",
                                                                 "customerBlock", "category", "items", "subOptions",
                                                                 "totals", "dateLine", "footerMessage", "divider",
                                                                 "locked"});
};

}  // namespace quorvel
