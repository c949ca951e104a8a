/*
 * Turns the editor's laid-out sample into a cached image and maps taps back to sections. A new
 * layout, selection or width ends in resize(), which works out the scale and requests a polish if
 * the image is out of date. updatePolish() then paints the image and asks for a frame, in which
 * paint() copies it. The painted fields record what the image was made from, and both steps
 * compare against them.
 */
#include "features/settings/presentation/receipt_strip_item.h"

#include "features/printing/receipts/receipt_render_layout.h"
#include "features/printing/receipts/receipt_renderer.h"
#include "features/settings/presentation/receipt_layout_screen_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>

namespace quorvel {

// Works in screen pixels for the widths and dots for the layout: 288 available on 302 of paper,
// with a layout of 576 by 1000 dots, gives scale 0.5 and height 500. A zero, negative, infinite or
// NaN width falls back to the paper's; a layout without width gives scale 0, which callers treat
// as nothing to show.
ReceiptStripSize receiptStripSize(double availableWidth, double paperWidth, double layoutWidth, double layoutHeight) {
  double width = availableWidth;
  if (!std::isfinite(width) || width <= 0) width = paperWidth;
  if (width >= paperWidth) width = paperWidth;
  ReceiptStripSize size;
  size.width = width;
  size.scale = layoutWidth > 0 ? width / layoutWidth : 0;
  size.height = layoutHeight * size.scale;
  return size;
}

// Layouts are compared by address, so a change of content shows only through a new layout object.
bool stripNeedsRepaint(const ReceiptRenderLayout* before, double beforeScale, int beforeSection,
                       const ReceiptRenderLayout* after, double afterScale, int afterSection) {
  return before != after || beforeScale != afterScale || beforeSection != afterSection;
}

ReceiptStripItem::ReceiptStripItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setFillColor(Qt::white);
}

ReceiptStripItem::~ReceiptStripItem() = default;

void ReceiptStripItem::setEditor(ReceiptLayoutScreenModel* editor) {
  if (editor == editor_) return;
  for (auto& connection : editorConnections_) QObject::disconnect(connection);
  editor_ = editor;
  if (editor_) {
    editorConnections_[0] = connect(editor_, &ReceiptLayoutScreenModel::previewChanged, this, [this] { takeLayout(); });
    // Selection and paper width arrive through this signal, so resize() also runs when the size
    // stays the same.
    editorConnections_[1] = connect(editor_, &ReceiptLayoutScreenModel::changed, this, [this] { resize(); });
  }
  takeLayout();
  Q_EMIT editorChanged();
}

void ReceiptStripItem::setAvailableWidth(double width) {
  if (width == availableWidth_) return;
  availableWidth_ = width;
  resize();
  Q_EMIT availableWidthChanged();
}

void ReceiptStripItem::takeLayout() {
  std::shared_ptr<ReceiptRenderLayout> next = editor_ ? editor_->previewLayout() : nullptr;
  if (next == layout_) return;
  layout_ = std::move(next);
  resize();
}

void ReceiptStripItem::resize() {
  const double paperWidth = editor_ ? editor_->stripWidth() : 0;
  const ReceiptStripSize next = layout_ ? receiptStripSize(availableWidth_, paperWidth, layout_->width, layout_->height)
                                        : ReceiptStripSize{};
  const bool moved = next.width != size_.width || next.height != size_.height || next.scale != size_.scale;
  // Stored before the signal below, so its handlers read the new scale.
  size_ = next;
  setImplicitWidth(size_.width);
  setImplicitHeight(size_.height);
  if (moved) Q_EMIT geometryChanged();
  const int section = editor_ ? editor_->selectedSection() : -1;
  // polish() only schedules, so several changes before the next frame cost one painting.
  if (stripNeedsRepaint(paintedLayout_, paintedScale_, paintedSection_, layout_.get(), size_.scale, section)) polish();
}

int ReceiptStripItem::sectionAtY(double y) const {
  if (!layout_ || size_.scale <= 0) return -1;
  // Layout positions are in dots: a tap at 150 with scale 0.5 looks up dot 300.
  const std::optional<ReceiptSection> section = layout_->sectionAt(y / size_.scale);
  return section ? int(*section) : -1;
}

void ReceiptStripItem::tapAt(double y) {
  if (editor_) editor_->select(sectionAtY(y));
}

void ReceiptStripItem::updatePolish() {
  const int section = editor_ ? editor_->selectedSection() : -1;
  const double pixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1;
  if (!stripNeedsRepaint(paintedLayout_, paintedScale_, paintedSection_, layout_.get(), size_.scale, section) &&
      pixelRatio == paintedPixelRatio_)
    return;
  // Set first, because paintPicture() sizes the image from it.
  paintedPixelRatio_ = pixelRatio;
  paintPicture();
  update();
}

void ReceiptStripItem::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) polish();
  QQuickPaintedItem::itemChange(change, value);
}

void ReceiptStripItem::paintPicture() {
  // Recorded even when there is nothing to draw, so an empty strip counts as up to date.
  paintedLayout_ = layout_.get();
  paintedScale_ = size_.scale;
  paintedSection_ = editor_ ? editor_->selectedSection() : -1;
  picture_ = QImage();
  if (!layout_ || size_.scale <= 0) return;
  ++paintCount_;
  const double ratio = paintedPixelRatio_;
  // Rounded up so that a fractional last row or column keeps its pixels.
  picture_ = QImage(int(std::ceil(size_.width * ratio)), int(std::ceil(size_.height * ratio)),
                    QImage::Format_ARGB32_Premultiplied);
  picture_.setDevicePixelRatio(ratio);
  picture_.fill(Qt::white);
  QPainter painter(&picture_);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.scale(size_.scale, size_.scale);
  ReceiptRenderer().paint(painter, *layout_);
  if (paintedSection_ < 0) return;
  const QColor teal = QColor::fromRgba(kSelectionColour);
  QColor fill = teal;
  fill.setAlphaF(float(kSelectionOpacity));
  for (const QRectF& rect : layout_->rectsFor(ReceiptSection(paintedSection_))) {
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(-2, -2, 2, 2), 6, 6);
    painter.fillPath(path, fill);
    // The painter is scaled, so the division keeps the outline 2 logical pixels wide: at scale 0.5
    // the pen is 4 dots.
    painter.setPen(QPen(teal, 2 / size_.scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  }
}

// On the render thread, while the UI thread waits: only the picture is copied.
void ReceiptStripItem::paint(QPainter* painter) {
  if (!picture_.isNull()) painter->drawImage(QPointF(0, 0), picture_);
}

}  // namespace quorvel
