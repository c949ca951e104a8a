#include "features/printing/receipts/receipt_pdf_builder.h"

#include "core/errors/exceptions.h"
#include "features/printing/receipts/receipt_renderer.h"
#include "features/printing/models/printer_paper_size.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace quorvel {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;

struct Margins {
  double left, top, right, bottom;
};

Margins contentMargins(PrinterPaperSize paperSize) {
  switch (paperSize) {
    case PrinterPaperSize::mm58:
      return {4, 10, 4, 10};
    case PrinterPaperSize::mm80:
      return {5, 12, 5, 12};
    case PrinterPaperSize::a4:
      break;
  }
  return {28, 28, 28, 28};
}

struct Placement {
  int page = 0;
  QRectF rect;  // points
};

// The writer keeps page sizes in whole points; each "/MediaBox [0 0 w h]" is rewritten with the
// exact size in a number of the same length, so the cross-reference offsets stay valid.
QByteArray sameLengthNumber(double value, qsizetype length) {
  for (int decimals = 6; decimals >= 0; --decimals) {
    QByteArray text = QByteArray::number(value, 'f', decimals);
    if (text.size() <= length) return QByteArray(length - text.size(), '0') + text;
  }
  return {};
}

void writeExactMediaBoxes(QByteArray& pdf, double width, double height) {
  static const QByteArray key = "/MediaBox [0 0 ";
  for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
    const qsizetype start = at + key.size();
    const qsizetype space = pdf.indexOf(' ', start);
    const qsizetype close = pdf.indexOf(']', start);
    if (space < 0 || close < 0 || space > close) continue;
    const QByteArray w = sameLengthNumber(width, space - start);
    const QByteArray h = sameLengthNumber(height, close - space - 1);
    if (!w.isEmpty()) pdf.replace(start, w.size(), w);
    if (!h.isEmpty()) pdf.replace(space + 1, h.size(), h);
  }
}

}  // namespace

ReceiptPageFormat ReceiptPageFormat::forPaper(PrinterPaperSize paperSize) {
  switch (paperSize) {
    case PrinterPaperSize::mm58:
      return {58 * kPointsPerMillimetre, kUnlimited, 0, 0, 0, 0};
    case PrinterPaperSize::mm80:
      return {80 * kPointsPerMillimetre, kUnlimited, 0, 0, 0, 0};
    case PrinterPaperSize::a4:
      break;
  }
  const double margin = 20 * kPointsPerMillimetre;
  return {210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre, margin, margin, margin, margin};
}

QByteArray ReceiptPdfBuilder::build(const ReceiptDocument& document, const ReceiptPageFormat& offered,
                                    PrinterPaperSize paperSize) const {
  const int width = paperSize == PrinterPaperSize::mm58 ? 384 : 576;
  const std::vector<QImage> bands = ReceiptRenderer().renderImageBands(document, kBandUnits, width, kPixelRatio);

  const ReceiptPageFormat format =
      offered.width > 0 && offered.height > 0 ? offered : ReceiptPageFormat::forPaper(paperSize);
  // The content margins replace the format's own.
  const Margins margins = contentMargins(paperSize);
  const double spaceWidth = format.width - margins.left - margins.right;
  const bool unlimited = std::isinf(format.height);
  const double spaceHeight = format.height - margins.top - margins.bottom;
  if (!(spaceWidth > 0) || !(spaceHeight > 0)) {
    throw ArgumentError("The page is too small for its margins.");
  }
  // On A4 the receipt keeps its roll width in the middle of the page.
  const double pictureWidth =
      paperSize == PrinterPaperSize::a4 ? std::min(80 * kPointsPerMillimetre, spaceWidth) : spaceWidth;

  std::vector<Placement> placements;
  int page = 0;
  double y = 0;
  for (const QImage& band : bands) {
    double scale = pictureWidth / band.width();
    if (!unlimited) scale = std::min(scale, spaceHeight / band.height());
    const double w = band.width() * scale;
    const double h = band.height() * scale;
    // A picture that does not fit the rest of a page starts the next one.
    if (!unlimited && y > 0 && y + h > spaceHeight + 1e-6) {
      ++page;
      y = 0;
    }
    placements.push_back({page, QRectF(margins.left + (spaceWidth - w) / 2, margins.top + y, w, h)});
    y += h;
  }
  // No height limit: one page as tall as the content and margins, in whole points.
  const double pageHeight = unlimited ? std::ceil(margins.top + y + margins.bottom) : format.height;

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one painter unit is one point
    writer.setCreator(QStringLiteral("Quorvel"));
    writer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(format.width, pageHeight), QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter canvas;
    if (!canvas.begin(&writer)) throw StateError("Couldn't start the receipt PDF.");
    // Without it the writer may store the pictures as JPEG.
    canvas.setRenderHint(QPainter::LosslessImageRendering);
    // The writer turns the page upside down about its whole-point height; shift by the
    // difference so that content stands where it belongs on the exact page.
    canvas.translate(0, writer.pageLayout().fullRectPoints().height() - pageHeight);
    int current = 0;
    for (std::size_t i = 0; i < bands.size(); ++i) {
      while (current < placements[i].page) {
        if (!writer.newPage()) throw StateError("Couldn't add a page to the receipt PDF.");
        ++current;
      }
      canvas.drawImage(placements[i].rect, bands[i]);
    }
    if (!canvas.end()) throw StateError("Couldn't finish the receipt PDF.");
  }
  QByteArray pdf = buffer.data();
  if (pdf.isEmpty()) throw StateError("Couldn't finish the receipt PDF.");
  writeExactMediaBoxes(pdf, format.width, pageHeight);
  return pdf;
}

}  // namespace quorvel
