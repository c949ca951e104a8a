#pragma once

#include "core/sales_domain/order_enums.h"

namespace quorvel {

// Paper width of a printer; stored by name.
enum class PrinterPaperSize { a4, mm80, mm58 };

template <>
struct EnumNames<PrinterPaperSize> {
  static constexpr std::string_view typeName = "PrinterPaperSize";
  static constexpr auto names = std::to_array<std::string_view>({"a4", "mm80", "mm58"});
};

}  // namespace quorvel
