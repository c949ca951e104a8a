/*
 * Turns rendered receipt bands into one printer byte stream: setup, a raster command per band,
 * then feed and cut. The band list and heights are checked first, so a refused job yields no
 * bytes. Each band is then brought to 32-bit pixels if needed and packed to one bit per dot. Bands
 * are sent in the order given, and no state is kept between calls.
 */
#include "features/printing/receipts/receipt_raster_encoder.h"

#include "core/errors/exceptions.h"

#include <QImage>

namespace quorvel {

namespace {

// Low byte first: a 576-dot band has 72 bytes a row, sent as 48 00 in hex.
void appendLittleEndian16(QByteArray& out, int value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}

// Rows top to bottom, the leftmost dot in the top bit; a width that is not a multiple of 8 is
// padded with white.
void appendRaster(QByteArray& out, const QImage& band, int bytesPerRow) {
  const qsizetype start = out.size();
  out.resize(start + qsizetype(bytesPerRow) * band.height());
  // Taken after the resize, which may move the buffer.
  auto* bytes = reinterpret_cast<unsigned char*>(out.data() + start);
  for (int y = 0; y < band.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(band.constScanLine(y));
    unsigned char* row = bytes + qsizetype(y) * bytesPerRow;
    for (int byte = 0; byte < bytesPerRow; ++byte) {
      unsigned char bits = 0;
      const int x0 = byte * 8;
      // At width 12 the second byte covers 4 pixels, so its low four bits stay 0.
      const int count = std::min(8, band.width() - x0);
      for (int bit = 0; bit < count; ++bit) {
        const QRgb pixel = line[x0 + bit];
        if (ReceiptRasterEncoder::isBlack(qRed(pixel), qGreen(pixel), qBlue(pixel))) bits |= (0x80 >> bit);
      }
      row[byte] = bits;
    }
  }
}

}  // namespace

QByteArray ReceiptRasterEncoder::encode(const std::vector<QImage>& bands) {
  if (bands.empty()) throw ArgumentError("A receipt job needs at least one rendered band.");
  for (const QImage& band : bands) {
    if (band.height() > kMaxBandRows) {
      throw ArgumentError("Band of " + std::to_string(band.height()) + "px exceeds the " +
                          std::to_string(kMaxBandRows) +
                          "-row printer buffer limit. Render with bandHeightDots: bandHeight.");
    }
  }
  // 5 bytes of setup (2 + 3) and 8 of closing (2 + 3 + 3); each band adds 12 (3 + 4 + 2 + 2 + 1)
  // around its pixels.
  qsizetype size = 5 + 8;
  for (const QImage& band : bands) size += 12 + qsizetype((band.width() + 7) / 8) * band.height();
  QByteArray out;
  out.reserve(size);
  out.append("\x1B\x40", 2);      // initialise
  // The explicit length keeps the zero byte, which would otherwise end the string.
  out.append("\x1B\x33\x00", 3);  // line spacing 0, so bands join without white lines
  for (const QImage& original : bands) {
    if (original.isNull()) throw StateError("Couldn't read the rendered receipt image.");
    // appendRaster reads scan lines as QRgb, so other formats are converted first.
    const bool direct = original.format() == QImage::Format_RGB32 || original.format() == QImage::Format_ARGB32 ||
                        original.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage band = direct ? original : original.convertToFormat(QImage::Format_RGB32);
    if (band.isNull()) throw StateError("Couldn't read the rendered receipt image.");
    const int bytesPerRow = (band.width() + 7) / 8;
    out.append("\x1B\x61\x30", 3);      // left alignment
    out.append("\x1D\x76\x30\x00", 4);  // raster bit image, normal size
    appendLittleEndian16(out, bytesPerRow);
    appendLittleEndian16(out, band.height());
    appendRaster(out, band, bytesPerRow);
    out.append('\x0A');
  }
  out.append("\x1B\x32", 2);      // default line spacing
  out.append("\x1B\x64\x03", 3);  // print and feed three lines
  out.append("\x1D\x56\x30", 3);  // full cut
  return out;
}

}  // namespace quorvel
