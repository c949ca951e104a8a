#include "core/data/menu_reading/menu_dark_bands.h"

#include "core/data/menu_reading/menu_mask_regions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quorvel {

namespace {

// The page is judged in cells of this many pixels a side: a cell's letters blur into its grey,
// so a band with white letters stays dark and paper with black letters stays light.
constexpr int kCell = 8;
// Cells darker than this (of 255) on average are band.
constexpr int kDarkCell = 110;

struct Band {
  int left, top, right, bottom;  // in cells, right and bottom past the last
  int cells = 0;
  bool touchesEdge = false;
};

}  // namespace

int invertDarkMenuBands(QImage& gray) {
  if (gray.format() != QImage::Format_Grayscale8 || gray.width() < kCell * 8 || gray.height() < kCell * 8) return 0;
  const int columns = gray.width() / kCell, rows = gray.height() / kCell;
  std::vector<std::uint8_t> dark(std::size_t(columns) * std::size_t(rows), 0);
  std::vector<int> sums(std::size_t(columns), 0);
  for (int row = 0; row < rows; ++row) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = row * kCell; y < (row + 1) * kCell; ++y) {
      const uchar* line = gray.constScanLine(y);
      for (int column = 0; column < columns; ++column)
        for (int x = column * kCell; x < (column + 1) * kCell; ++x) sums[std::size_t(column)] += line[x];
    }
    for (int column = 0; column < columns; ++column)
      dark[std::size_t(row) * std::size_t(columns) + std::size_t(column)] = sums[std::size_t(column)] < kDarkCell * kCell * kCell ? 1 : 0;
  }
  int inverted = 0;
  forEachMaskRegion(dark, columns, rows, [&](const std::vector<int>& region) {
    Band band{columns, rows, 0, 0};
    for (int at : region) {
      const int x = at % columns, y = at / columns;
      band.left = std::min(band.left, x);
      band.top = std::min(band.top, y);
      band.right = std::max(band.right, x + 1);
      band.bottom = std::max(band.bottom, y + 1);
      band.touchesEdge = band.touchesEdge || x == 0 || y == 0 || x == columns - 1 || y == rows - 1;
    }
    band.cells = int(region.size());
    const int width = band.right - band.left, height = band.bottom - band.top;
    // A band: clear of the edges (not a dark table around the page), at least two cells tall
    // and several wide, wider than tall, and filling its rectangle.
    if (band.touchesEdge || height < 2 || width < 8 || width < height * 2 || band.cells * 10 < width * height * 8) return;
    // The band's own edges to the pixel: cells only partly on the band were left out, and a
    // dark rim left beside the turned band would read as "|" or "[".
    int top = band.top * kCell, bottom = band.bottom * kCell, left = band.left * kCell, right = band.right * kCell;
    const auto rowDark = [&](int y) {
      int sum = 0;
      for (int x = left; x < right; ++x) sum += gray.constScanLine(y)[x];
      return sum < 128 * (right - left);
    };
    const auto columnDark = [&](int x) {
      int sum = 0;
      for (int y = top; y < bottom; ++y) sum += gray.constScanLine(y)[x];
      return sum < 128 * (bottom - top);
    };
    for (int step = 0; step < kCell && top > 0 && rowDark(top - 1); ++step) --top;
    for (int step = 0; step < kCell && bottom < gray.height() && rowDark(bottom); ++step) ++bottom;
    for (int step = 0; step < kCell && left > 0 && columnDark(left - 1); ++step) --left;
    for (int step = 0; step < kCell && right < gray.width() && columnDark(right); ++step) ++right;
    for (int y = top; y < bottom; ++y) {
      uchar* line = gray.scanLine(y);
      for (int x = left; x < right; ++x) line[x] = uchar(255 - line[x]);
    }
    ++inverted;
  });
  return inverted;
}

}  // namespace quorvel
