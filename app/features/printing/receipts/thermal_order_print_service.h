#pragma once

#include <QByteArray>

#include <optional>

namespace quorvel {

enum class PrinterPaperSize;
struct ReceiptDocument;

// A receipt as the bytes a thermal printer takes: bands of 200 rows at one pixel per dot,
// encoded as ESC/POS raster. Errors of rendering and encoding reach the caller unchanged.
class ThermalOrderPrintService {
 public:
  static constexpr int kBandRows = 200;
  QByteArray buildDocumentBytes(const ReceiptDocument& document, std::optional<int> columnsPerLine,
                                PrinterPaperSize paperSize) const;
};

}  // namespace quorvel
