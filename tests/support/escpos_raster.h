#pragma once

// What a thermal printer would print from an ESC/POS stream's raster images (GS v 0), for checks
// and screenshots of the bytes a printer received.

#include <QByteArray>
#include <QImage>

#include <vector>

namespace quorvel::testing {

// Each raster image's width in dots and its rows, in the order sent.
struct RasterBand {
  int widthDots = 0;
  int rows = 0;
};
std::vector<RasterBand> rasterBands(const QByteArray& escpos);

// The images stacked as the paper leaves the printer: black dots on white, as wide as the widest
// image; a null image when the stream holds none.
QImage rasterPicture(const QByteArray& escpos);

}  // namespace quorvel::testing
