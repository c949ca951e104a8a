#include "features/settings/presentation/receipt_strip_item.h"

#include "features/printing/receipts/receipt_render_layout.h"
#include "features/printing/receipts/receipt_renderer.h"
#include "features/settings/presentation/receipt_layout_screen_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>

namespace quorvel {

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

bool stripNeedsRepaint(const ReceiptRenderLayout* before, double beforeScale, int beforeSection,
                       const ReceiptRenderLayout* after, double afterScale, int afterSection) {
  return before != after || beforeScale != afterScale || beforeSection != afterSection;
}

ReceiptStripItem::ReceiptStripItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setFillColor(Qt::white);
}

ReceiptStripItem::~ReceiptStripItem() {
  QObject::disconnect(frameConnection_);
  if (retiring_) retiring_->dispose();
}

void ReceiptStripItem::setEditor(ReceiptLayoutScreenModel* editor) {
  if (editor == editor_) return;
  for (auto& connection : editorConnections_) QObject::disconnect(connection);
  editor_ = editor;
  if (editor_) {
    editorConnections_[0] = connect(editor_, &ReceiptLayoutScreenModel::previewChanged, this, [this] { takeLayout(); });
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
  // The replaced layout may still be in the frame being drawn: released after the next one.
  if (retiring_) retiring_->dispose();
  retiring_ = std::move(layout_);
  layout_ = std::move(next);
  if (retiring_) {
    if (QQuickWindow* shown = window()) {
      QObject::disconnect(frameConnection_);
      frameConnection_ = connect(shown, &QQuickWindow::frameSwapped, this, [this] { releaseRetired(); },
                                 Qt::QueuedConnection);
    }
  }
  resize();
}

void ReceiptStripItem::releaseRetired() {
  QObject::disconnect(frameConnection_);
  if (retiring_) retiring_->dispose();
  retiring_.reset();
}

void ReceiptStripItem::resize() {
  const double paperWidth = editor_ ? editor_->stripWidth() : 0;
  const ReceiptStripSize next = layout_ ? receiptStripSize(availableWidth_, paperWidth, layout_->width, layout_->height)
                                        : ReceiptStripSize{};
  const bool moved = next.width != size_.width || next.height != size_.height || next.scale != size_.scale;
  size_ = next;
  setImplicitWidth(size_.width);
  setImplicitHeight(size_.height);
  if (moved) Q_EMIT geometryChanged();
  const int section = editor_ ? editor_->selectedSection() : -1;
  if (stripNeedsRepaint(paintedLayout_, paintedScale_, paintedSection_, layout_.get(), size_.scale, section)) update();
}

int ReceiptStripItem::sectionAtY(double y) const {
  if (!layout_ || size_.scale <= 0) return -1;
  const std::optional<ReceiptSection> section = layout_->sectionAt(y / size_.scale);
  return section ? int(*section) : -1;
}

void ReceiptStripItem::tapAt(double y) {
  if (editor_) editor_->select(sectionAtY(y));
}

void ReceiptStripItem::paint(QPainter* painter) {
  paintedLayout_ = layout_.get();
  paintedScale_ = size_.scale;
  paintedSection_ = editor_ ? editor_->selectedSection() : -1;
  if (!layout_ || size_.scale <= 0) return;
  ++paintCount_;
  painter->save();
  painter->scale(size_.scale, size_.scale);
  painter->fillRect(QRectF(0, 0, layout_->width, layout_->height), Qt::white);
  ReceiptRenderer().paint(*painter, *layout_);
  if (paintedSection_ >= 0) {
    const QColor teal = QColor::fromRgba(kSelectionColour);
    QColor fill = teal;
    fill.setAlphaF(float(kSelectionOpacity));
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const QRectF& rect : layout_->rectsFor(ReceiptSection(paintedSection_))) {
      QPainterPath path;
      path.addRoundedRect(rect.adjusted(-2, -2, 2, 2), 6, 6);
      painter->fillPath(path, fill);
      painter->setPen(QPen(teal, 2 / size_.scale));
      painter->setBrush(Qt::NoBrush);
      painter->drawPath(path);
    }
  }
  painter->restore();
}

}  // namespace quorvel
