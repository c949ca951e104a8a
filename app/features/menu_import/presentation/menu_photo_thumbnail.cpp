/*
 * Decodes a photo's bytes into a small image when they are set, then paints that image cropped to
 * the item, so repainting never decodes again.
 */
#include "features/menu_import/presentation/menu_photo_thumbnail.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace quorvel {

namespace {
// Thumbnails are drawn sharp on screens of up to twice the density.
constexpr int kThumbnailSide = 116;
}  // namespace

// A 4000 by 3000 photo with side 116 becomes 154 by 116: the shorter edge fits and the longer one
// overhangs. Rotation from the photo's metadata may swap the edges, but a square stays covered.
QImage MenuPhotoThumbnail::thumbnailOf(const QByteArray& bytes, int side) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // Unreadable bytes, or a format that can't tell its size up front, give a null image.
  if (!size.isValid() || size.isEmpty()) return {};
  reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
  return reader.read();
}

void MenuPhotoThumbnail::setBytes(const QByteArray& bytes) {
  // The shared-data test spares comparing whole photos byte by byte.
  if (bytes.isSharedWith(bytes_) || bytes == bytes_) return;
  bytes_ = bytes;
  image_ = thumbnailOf(bytes_, kThumbnailSide);
  // Emitted after image_ is set, because readable depends on it.
  Q_EMIT bytesChanged();
  update();
}

void MenuPhotoThumbnail::paint(QPainter* painter) {
  if (image_.isNull()) return;
  const QRectF target(0, 0, width(), height());
  // Cover the square: crop the picture's middle to the item's shape.
  const double scale = std::max(target.width() / image_.width(), target.height() / image_.height());
  // For a 58 by 58 item and a 154 by 116 image the scale is 0.5, so 116 by 116 is shown, starting
  // at x 19.
  const QSizeF shown(target.width() / scale, target.height() / scale);
  const QRectF source((image_.width() - shown.width()) / 2, (image_.height() - shown.height()) / 2, shown.width(),
                      shown.height());
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(target, image_, source);
}

}  // namespace quorvel
