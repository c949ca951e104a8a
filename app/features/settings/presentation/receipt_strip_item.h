#pragma once

// The receipt layout editor's paper strip: the laid-out sample painted scaled to the strip's
// width (never wider than the real paper), the selected section highlighted in teal. The picture
// is painted on the UI thread, when the item is polished, and only when the layout, the scale or
// the selection changed; the scene graph's paint only copies it. Text laid out on the UI thread is
// never drawn on the render thread, whose font engines it would share.

#include "features/settings/presentation/receipt_layout_screen_model.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

struct ReceiptRenderLayout;

// The strip's size: the available width when it is a usable number below the paper's width,
// else the paper's width; the height follows the layout at that scale.
struct ReceiptStripSize {
  double width = 0;
  double height = 0;
  double scale = 0;  // screen pixels per dot
};
ReceiptStripSize receiptStripSize(double availableWidth, double paperWidth, double layoutWidth, double layoutHeight);

// Whether a replacing picture must be painted.
bool stripNeedsRepaint(const ReceiptRenderLayout* before, double beforeScale, int beforeSection,
                       const ReceiptRenderLayout* after, double afterScale, int afterSection);

class ReceiptStripItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::ReceiptLayoutScreenModel* editor READ editor WRITE setEditor NOTIFY editorChanged)
  Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY availableWidthChanged)
  Q_PROPERTY(double scale READ scale NOTIFY geometryChanged)

 public:
  static constexpr unsigned kSelectionColour = 0xFF11817B;
  static constexpr double kSelectionOpacity = 0.14;

  explicit ReceiptStripItem(QQuickItem* parent = nullptr);
  ~ReceiptStripItem() override;

  ReceiptLayoutScreenModel* editor() const { return editor_; }
  void setEditor(ReceiptLayoutScreenModel* editor);
  double availableWidth() const { return availableWidth_; }
  void setAvailableWidth(double width);
  double scale() const { return size_.scale; }
  // How many times the strip painted its picture (tests of the repaint rule).
  int paintCount() const { return paintCount_; }
  // The picture the scene graph shows, as last painted.
  const QImage& picture() const { return picture_; }

  // The section under a tap at `y` on the strip, as the editor's section number; -1 for none.
  Q_INVOKABLE int sectionAtY(double y) const;
  // Selects what is under the tap (or clears the selection).
  Q_INVOKABLE void tapAt(double y);

  void paint(QPainter* painter) override;

 protected:
  void updatePolish() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 Q_SIGNALS:
  void editorChanged();
  void availableWidthChanged();
  void geometryChanged();

 private:
  void takeLayout();
  void resize();
  void paintPicture();

  QPointer<ReceiptLayoutScreenModel> editor_;
  double availableWidth_ = 0;
  std::shared_ptr<ReceiptRenderLayout> layout_;
  ReceiptStripSize size_;
  const ReceiptRenderLayout* paintedLayout_ = nullptr;
  double paintedScale_ = 0;
  int paintedSection_ = -1;
  double paintedPixelRatio_ = 0;
  int paintCount_ = 0;
  QImage picture_;
  QMetaObject::Connection editorConnections_[2];
};

}  // namespace quorvel
