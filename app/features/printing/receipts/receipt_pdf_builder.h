#pragma once

#include <QByteArray>

#include <limits>

namespace quorvel {

enum class PrinterPaperSize;
struct ReceiptDocument;

// A PDF page format in points (72 to the inch). An infinite height means no height limit: one
// page as tall as its content and margins.
struct ReceiptPageFormat {
  static constexpr double kUnlimited = std::numeric_limits<double>::infinity();
  double width = 0;
  double height = 0;
  double marginLeft = 0;
  double marginTop = 0;
  double marginRight = 0;
  double marginBottom = 0;

  // 58 mm or 80 mm wide with no height limit and no margins; A4 with margins of 2 cm.
  static ReceiptPageFormat forPaper(PrinterPaperSize paperSize);
  bool operator==(const ReceiptPageFormat&) const = default;
};

// A receipt as PDF pages for printers reached through the system's printing: painted by the
// same renderer as the thermal path at two pixels per dot and placed as lossless pictures,
// centred, flowing down the pages.
class ReceiptPdfBuilder {
 public:
  static constexpr int kBandUnits = 1700;
  static constexpr double kPixelRatio = 2;

  // `offered` is used when its width and height are both above 0, else the paper's format.
  QByteArray build(const ReceiptDocument& document, const ReceiptPageFormat& offered,
                   PrinterPaperSize paperSize) const;
};

}  // namespace quorvel
