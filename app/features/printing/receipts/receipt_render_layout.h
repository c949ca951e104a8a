#pragma once

#include "features/printing/receipts/receipt_document.h"

#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class QTextLayout;

namespace quorvel {

// One block of a laid-out receipt, in layout units (one unit is one printer dot).
struct PlacedReceiptBlock {
  ReceiptBlock block;
  QRectF rect;                               // x from 0 to the full width
  std::shared_ptr<QTextLayout> painter;      // a text block's text, a row's left text
  std::shared_ptr<QTextLayout> rightPainter;  // a row's right text
  QPointF offset;                            // where `painter` is drawn
  QPointF rightOffset;                       // where `rightPainter` is drawn
};

// A receipt laid out once for a width; painted as often as needed.
struct ReceiptRenderLayout {
  double width = 0;
  double height = 0;  // margins included
  std::vector<PlacedReceiptBlock> placed;

  // The rectangles of the blocks of `section`, top to bottom.
  std::vector<QRectF> rectsFor(ReceiptSection section) const;
  // The section of the first block whose rectangle spans y (edges included); none between
  // blocks, outside them, and on locked content.
  std::optional<ReceiptSection> sectionAt(double y) const;
  // Releases the laid-out texts; the layout can no longer be painted.
  void dispose();
};

}  // namespace quorvel
