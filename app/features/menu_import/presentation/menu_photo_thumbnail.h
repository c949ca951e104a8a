#pragma once

// A small picture of a photo's bytes, decoded once at the size it is shown; `readable` is false
// when the bytes are no picture (the screen shows a placeholder icon instead).

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class MenuPhotoThumbnail : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
  Q_PROPERTY(bool readable READ readable NOTIFY bytesChanged)

 public:
  explicit MenuPhotoThumbnail(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) {}

  const QByteArray& bytes() const { return bytes_; }
  void setBytes(const QByteArray& bytes);
  bool readable() const { return !image_.isNull(); }
  void paint(QPainter* painter) override;

  // The picture scaled to cover a `side` square (JPEGs decode at the reduced size).
  static QImage thumbnailOf(const QByteArray& bytes, int side);

 Q_SIGNALS:
  void bytesChanged();

 private:
  QByteArray bytes_;
  QImage image_;
};

}  // namespace quorvel
