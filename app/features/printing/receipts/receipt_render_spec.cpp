#include "features/printing/receipts/receipt_render_spec.h"

#include "features/printing/models/printer_paper_size.h"

namespace quorvel {

int ReceiptRenderSpec::printWidthDots(PrinterPaperSize paperSize, std::optional<int> columnsPerLine) {
  if (columnsPerLine && *columnsPerLine >= 20) {
    // Int64 so an absurd stored column count cannot overflow; held within what an image allows.
    const long long dots = (static_cast<long long>(*columnsPerLine) * 12) / 8 * 8;
    return dots > 32000 ? 32000 : static_cast<int>(dots);
  }
  return paperSize == PrinterPaperSize::mm58 ? 384 : 576;
}

}  // namespace quorvel
