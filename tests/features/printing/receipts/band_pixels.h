/*
 * Reads rendered images by the raster encoder's own black test, so tests agree with it on which
 * pixels are printed dots, and joins bands into one picture.
 */
#pragma once

#include "features/printing/receipts/receipt_raster_encoder.h"

#include <QImage>

#include <vector>

namespace quorvel::testing {

inline bool blackAt(const QImage& image, int x, int y) {
  const QRgb pixel = image.pixel(x, y);
  return ReceiptRasterEncoder::isBlack(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

inline int blackCount(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += blackAt(image, x, y) ? 1 : 0;
  }
  return count;
}

// Bands one under the other in one image.
inline QImage stacked(const std::vector<QImage>& bands) {
  int height = 0;
  for (const auto& band : bands) height += band.height();
  // The list must not be empty, as the width comes from the first band. Rows are copied as raw
  // bytes, so the bands need that width and four bytes per pixel.
  QImage all(bands.front().width(), height, QImage::Format_RGB32);
  int y = 0;
  for (const auto& band : bands) {
    for (int row = 0; row < band.height(); ++row, ++y) {
      std::copy_n(band.constScanLine(row), band.bytesPerLine(), all.scanLine(y));
    }
  }
  return all;
}

}  // namespace quorvel::testing
