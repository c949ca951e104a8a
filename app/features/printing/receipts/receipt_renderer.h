#pragma once

#include "features/printing/receipts/receipt_render_layout.h"

#include <QImage>

#include <vector>

class QPainter;

namespace quorvel {

// Lays a receipt out in printer dots and paints it. Every line of text stands exactly 1.25 x its
// font size high, so the geometry never depends on font metrics. All synchronous, on the UI
// thread.
class ReceiptRenderer {
 public:
  static constexpr double kMargin = 8;        // left and right, around the text
  static constexpr double kTopMargin = 16;
  static constexpr double kBottomMargin = 24;
  static constexpr double kBlockSpacing = 6;
  static constexpr double kInvertPadding = 12;  // added to an inverted block's height
  static constexpr double kLineHeightFactor = 1.25;

  ReceiptRenderLayout layoutDocument(const ReceiptDocument& document, double width) const;
  // Paints every block of the layout, in layout units, with black ink on what is below.
  void paint(QPainter& canvas, const ReceiptRenderLayout& layout) const;
  // The receipt cut into bands of `bandHeight` units (only the last may be shorter), each
  // `width` x `pixelRatio` pixels wide: opaque images on a white ground, top to bottom.
  // A band height below 1 throws ArgumentError.
  std::vector<QImage> renderImageBands(const ReceiptDocument& document, int bandHeight, int width,
                                       double pixelRatio = 1) const;
};

}  // namespace quorvel
