/*
 * Finds the raster images in a printer's byte stream and turns them back into sizes or a picture.
 * Both public functions rely on one scan that records each image's size and where its rows start;
 * the picture is then painted from those offsets.
 */
#include "support/escpos_raster.h"

#include <algorithm>

namespace quorvel::testing {

namespace {

const QByteArray kRasterImage("\x1d\x76\x30", 3);

struct RasterAt {
  RasterBand band;
  qsizetype data = 0;  // where its rows start
};

std::vector<RasterAt> rastersOf(const QByteArray& escpos) {
  std::vector<RasterAt> found;
  for (qsizetype at = escpos.indexOf(kRasterImage); at >= 0 && at + 8 <= escpos.size();
       at = escpos.indexOf(kRasterImage, at)) {
    // Bytes are read as unsigned because a plain char may be negative from 0x80 up. Sizes come low
    // byte first: 48, 0 is 48 bytes, or 384 dots.
    const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(escpos.at(at + i))); };
    const int widthBytes = byte(4) + 256 * byte(5);
    const int rows = byte(6) + 256 * byte(7);
    found.push_back({{widthBytes * 8, rows}, at + 8});
    // Jumps over the image data, so that dots which happen to look like a command are not taken
    // for another image.
    at += 8 + qsizetype(widthBytes) * rows;
  }
  return found;
}

}  // namespace

std::vector<RasterBand> rasterBands(const QByteArray& escpos) {
  std::vector<RasterBand> bands;
  for (const RasterAt& raster : rastersOf(escpos)) bands.push_back(raster.band);
  return bands;
}

QImage rasterPicture(const QByteArray& escpos) {
  const std::vector<RasterAt> rasters = rastersOf(escpos);
  int width = 0;
  int height = 0;
  for (const RasterAt& raster : rasters) {
    width = std::max(width, raster.band.widthDots);
    height += raster.band.rows;
  }
  if (width == 0 || height == 0) return {};
  QImage picture(width, height, QImage::Format_Grayscale8);
  picture.fill(255);
  int top = 0;
  for (const RasterAt& raster : rasters) {
    const int widthBytes = raster.band.widthDots / 8;
    for (int row = 0; row < raster.band.rows; ++row) {
      uchar* line = picture.scanLine(top + row);
      for (int column = 0; column < widthBytes; ++column) {
        const qsizetype at = raster.data + qsizetype(row) * widthBytes + column;
        if (at >= escpos.size()) break;  // a cut-off stream shows what arrived
        const auto bits = static_cast<unsigned char>(escpos.at(at));
        // The highest bit is the leftmost dot.
        for (int bit = 0; bit < 8; ++bit)
          if (bits & (0x80 >> bit)) line[column * 8 + bit] = 0;
      }
    }
    top += raster.band.rows;
  }
  return picture;
}

}  // namespace quorvel::testing
