/*
 * Finds sections by scanning the placed blocks in order, and frees their laid-out texts.
 */
#include "features/printing/receipts/receipt_render_layout.h"

#include <QTextLayout>

namespace quorvel {

std::vector<QRectF> ReceiptRenderLayout::rectsFor(ReceiptSection section) const {
  std::vector<QRectF> rects;
  for (const auto& p : placed) {
    if (sectionOf(p.block) == section) rects.push_back(p.rect);
  }
  return rects;
}

std::optional<ReceiptSection> ReceiptRenderLayout::sectionAt(double y) const {
  for (const auto& p : placed) {
    if (p.rect.top() <= y && y <= p.rect.bottom()) {
      const ReceiptSection section = sectionOf(p.block);
      // A locked block ends the search; later blocks are not tried.
      if (section == ReceiptSection::locked) return std::nullopt;
      return section;
    }
  }
  return std::nullopt;
}

// Blocks and rectangles stay, so rectsFor and sectionAt still answer afterwards.
void ReceiptRenderLayout::dispose() {
  for (auto& p : placed) {
    p.painter.reset();
    p.rightPainter.reset();
  }
}

}  // namespace quorvel
