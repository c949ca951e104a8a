#pragma once

#include <QByteArray>

#include <vector>

class QImage;

namespace quorvel {

// Band images to an ESC/POS stream of raster bit images (GS v 0), one per band, then feed and
// full cut. Every print is a picture: no printer text, font or code page is ever used, so no
// outside text can reach a printer as bytes it could read as commands.
class ReceiptRasterEncoder {
 public:
  static constexpr int kMaxBandRows = 200;  // the printers' raster buffer

  // Refuses an empty list and a band over 200 rows (ArgumentError) before any byte is made; a
  // band whose pixels can't be read throws StateError. The caller keeps the images.
  static QByteArray encode(const std::vector<QImage>& bands);

  // Whether a pixel prints: 0.3 R + 0.59 G + 0.11 B below 0.55, in exact integers.
  static constexpr bool isBlack(int red, int green, int blue) { return 30 * red + 59 * green + 11 * blue < 14025; }
};

}  // namespace quorvel
