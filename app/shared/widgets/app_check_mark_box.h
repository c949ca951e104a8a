#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The tick box behind AppCheckMark: the standard check box's box and mark, drawn by one item that
// takes its own taps and Space. A list shows one per row, and a box of QML items, a tap handler and
// key handling cost several times as much to make. The caller owns the state: a tap or Space says
// toggled().
class AppCheckMarkBox : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)
  Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)

 public:
  explicit AppCheckMarkBox(QQuickItem* parent = nullptr);

  bool checked() const { return checked_; }
  void setChecked(bool checked);
  bool pressed() const { return pressed_; }

 Q_SIGNALS:
  void checkedChanged();
  void pressedChanged();
  void toggled();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;

 private:
  void setPressed(bool pressed);

  bool checked_ = false;
  bool pressed_ = false;
  QPointF pressedAt_;
};

}  // namespace quorvel
