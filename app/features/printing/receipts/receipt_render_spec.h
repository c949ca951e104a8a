#pragma once

#include <optional>

namespace quorvel {

enum class PrinterPaperSize;

class ReceiptRenderSpec {
 public:
  ReceiptRenderSpec() = delete;
  // Printable width in dots: 12 dots a column (20 columns or more) brought down to a multiple
  // of 8, else 384 for 58 mm paper and 576 for 80 mm and A4. Always a multiple of 8.
  static int printWidthDots(PrinterPaperSize paperSize, std::optional<int> columnsPerLine);
};

}  // namespace quorvel
