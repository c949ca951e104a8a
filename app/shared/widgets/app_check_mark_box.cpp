#include "shared/widgets/app_check_mark_box.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGRectangleNode>
#include <QStyleHints>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {

namespace {

constexpr qreal boxSide = 28;

// The standard check box's own mark, at the screen's pixel ratio as an Image would pick it. Its
// files come with the Basic style, which AppCheckMark.qml imports.
const QImage& markImage(qreal devicePixelRatio) {
  static std::array<QImage, 4> images;
  const int ratio = std::clamp(int(std::ceil(devicePixelRatio)), 1, 4);
  QImage& image = images[ratio - 1];
  if (image.isNull()) {
    for (int tried = ratio; tried >= 1 && image.isNull(); --tried) {
      const QString suffix = tried == 1 ? QString() : QStringLiteral("@%1x").arg(tried);
      const QString path = QStringLiteral(":/qt-project.org/imports/QtQuick/Controls/Basic/images/check%1.png").arg(suffix);
      if (QFile::exists(path)) image = QImage(path);
    }
  }
  return image;
}

// The node tree, in drawing order: the border, the box's fill over it, then the mark. Rooted in
// an opacity node (always 1): the software renderer places a node added later (the mark, once
// ticked) by its parent's recorded state, which it keeps for opacity nodes but not for plain ones.
struct BoxNode : QSGOpacityNode {
  QSGRectangleNode* border = nullptr;
  QSGRectangleNode* fill = nullptr;
  QSGOpacityNode* markOpacity = nullptr;
  QSGImageNode* mark = nullptr;
};

}  // namespace

AppCheckMarkBox::AppCheckMarkBox(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  setActiveFocusOnTab(true);
  setAcceptedMouseButtons(Qt::LeftButton);
  // The standard box's size with its padding and the room its empty label keeps, so rows keep
  // their layout and the tap target its size.
  setImplicitSize(46, 40);
}

void AppCheckMarkBox::setChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  update();
  Q_EMIT checkedChanged();
}

void AppCheckMarkBox::setPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  update();
  Q_EMIT pressedChanged();
}

void AppCheckMarkBox::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemEnabledHasChanged || change == ItemActiveFocusHasChanged) update();
  if (change == ItemEnabledHasChanged && !isEnabled()) setPressed(false);
  QQuickItem::itemChange(change, value);
}

void AppCheckMarkBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
    event->ignore();
    return;
  }
  event->accept();
  Q_EMIT toggled();
}

void AppCheckMarkBox::mousePressEvent(QMouseEvent* event) {
  pressedAt_ = event->position();
  setPressed(true);
  event->accept();
}

void AppCheckMarkBox::mouseMoveEvent(QMouseEvent* event) {
  // Dragged past the threshold, it is no longer a tap (a list being scrolled takes it anyway).
  if (pressed_ && (event->position() - pressedAt_).manhattanLength() > qApp->styleHints()->startDragDistance())
    setPressed(false);
  event->accept();
}

void AppCheckMarkBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = pressed_ && contains(event->position());
  setPressed(false);
  event->accept();
  if (tapped) Q_EMIT toggled();
}

void AppCheckMarkBox::mouseUngrabEvent() { setPressed(false); }

QSGNode* AppCheckMarkBox::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  QQuickWindow* shown = window();
  if (!shown) return old;
  auto* node = static_cast<BoxNode*>(old);
  if (!node) {
    node = new BoxNode;
    node->border = shown->createRectangleNode();
    node->fill = shown->createRectangleNode();
    node->appendChildNode(node->border);
    node->appendChildNode(node->fill);
  }
  // The standard box's colours: grey when disabled, a light press, a blue border with focus.
  const bool focused = hasActiveFocus();
  const qreal borderWidth = focused ? 2 : 1;
  const QRectF box((width() - boxSide) / 2, (height() - boxSide) / 2, boxSide, boxSide);
  node->border->setRect(box);
  node->border->setColor(QColor(focused ? 0x0066ff : 0xbdbdbd));
  node->fill->setRect(box.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth));
  node->fill->setColor(QColor(!isEnabled() ? 0xd6d6d6 : pressed_ ? 0xf6f6f6 : 0xffffff));

  if (checked_ && !node->mark) {
    const QImage& image = markImage(shown->effectiveDevicePixelRatio());
    if (!image.isNull()) {
      node->markOpacity = new QSGOpacityNode;
      node->mark = shown->createImageNode();
      QSGTexture* texture = shown->createTextureFromImage(image);
      node->mark->setTexture(texture);
      node->mark->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
      node->mark->setOwnsTexture(true);
      node->mark->setFiltering(QSGTexture::Linear);
      node->markOpacity->appendChildNode(node->mark);
      node->appendChildNode(node->markOpacity);
    }
  } else if (!checked_ && node->mark) {
    node->removeChildNode(node->markOpacity);
    delete node->markOpacity;  // and the mark, its child
    node->markOpacity = nullptr;
    node->mark = nullptr;
  }
  if (node->mark) {
    node->mark->setRect(box);
    // Disabled, the standard box draws its mark at half strength.
    node->markOpacity->setOpacity(isEnabled() ? 1 : 0.5);
  }
  return node;
}

}  // namespace quorvel
