#include "features/menu_import/services/menu_import_image.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent>

namespace quorvel {

std::optional<QByteArray> prepareMenuImportImageNow(const QByteArray& bytes) {
  QBuffer input;
  input.setData(bytes);
  input.open(QIODevice::ReadOnly);
  QImageReader reader(&input);
  reader.setAutoTransform(true);  // EXIF orientation
  const QSize size = reader.size();
  if (size.isValid() && std::int64_t(size.width()) * size.height() > kMenuPhotoPixelLimit) return std::nullopt;
  QImage image = reader.read();  // Qt's allocation limit stays in force
  if (image.isNull() || std::int64_t(image.width()) * image.height() > kMenuPhotoPixelLimit) return std::nullopt;

  if (std::max(image.width(), image.height()) > kMenuPhotoLongestSide) {
    image = image.width() >= image.height()
                ? image.scaledToWidth(kMenuPhotoLongestSide, Qt::SmoothTransformation)
                : image.scaledToHeight(kMenuPhotoLongestSide, Qt::SmoothTransformation);
  }
  // Opaque RGB pixels are written as they are, through a bare view of them that carries nothing
  // of the original's metadata (text, colour profile). Anything else (transparency, palettes,
  // grey or deep formats) is drawn onto a fresh white picture first, which flattens it.
  const bool opaqueRgb = !image.hasAlphaChannel() && (image.format() == QImage::Format_RGB32 ||
                                                      image.format() == QImage::Format_RGB888);
  QImage flat;
  if (opaqueRgb) {
    flat = QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
  } else {
    flat = QImage(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
  }

  QByteArray out;
  QBuffer output(&out);
  output.open(QIODevice::WriteOnly);
  QImageWriter writer(&output, "jpeg");
  writer.setQuality(kMenuPhotoJpegQuality);
  if (!writer.write(flat)) return std::nullopt;
  return out;
}

QCoro::Task<std::optional<QByteArray>> prepareMenuImportImage(QByteArray bytes) {
  QFuture<std::optional<QByteArray>> running =
      QtConcurrent::run([bytes = std::move(bytes)] { return prepareMenuImportImageNow(bytes); });
  co_return co_await running;
}

}  // namespace quorvel
