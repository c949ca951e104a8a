#include "core/data/menu_reading/menu_page_leveling.h"

#include "core/data/menu_reading/menu_mask_regions.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quorvel {

namespace {

// The outline is looked for in a small copy: the page's edges need no finer grain, and the
// corners found are refined no further than a few pixels of the photo.
constexpr int kOutlineSide = 600;

// Otsu's threshold of a greyscale histogram: the level that best parts the dark from the light.
int otsuLevel(const std::vector<std::int64_t>& histogram, std::int64_t total) {
  double sum = 0;
  for (int level = 0; level < 256; ++level) sum += double(level) * double(histogram[std::size_t(level)]);
  double sumBelow = 0, best = -1;
  std::int64_t below = 0;
  int chosen = 128;
  for (int level = 0; level < 256; ++level) {
    below += histogram[std::size_t(level)];
    if (below == 0) continue;
    const std::int64_t above = total - below;
    if (above == 0) break;
    sumBelow += double(level) * double(histogram[std::size_t(level)]);
    const double meanBelow = sumBelow / double(below), meanAbove = (sum - sumBelow) / double(above);
    const double between = double(below) * double(above) * (meanBelow - meanAbove) * (meanBelow - meanAbove);
    if (between > best) {
      best = between;
      chosen = level;
    }
  }
  return chosen;
}

double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

std::optional<std::array<QPointF, 4>> menuPageCorners(const QImage& gray) {
  if (gray.isNull() || gray.width() < 64 || gray.height() < 64) return std::nullopt;
  const QImage small = gray.scaled(kOutlineSide, kOutlineSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_Grayscale8);
  const int width = small.width(), height = small.height();
  std::vector<std::int64_t> histogram(256, 0);
  for (int y = 0; y < height; ++y) {
    const uchar* row = small.constScanLine(y);
    for (int x = 0; x < width; ++x) ++histogram[row[x]];
  }
  const int level = otsuLevel(histogram, std::int64_t(width) * height);
  // The light region that holds the middle of the photo, where a photographer puts the page;
  // the print on it is dark, so the region is filled through the print's holes by its outline.
  std::vector<std::uint8_t> light(std::size_t(width) * std::size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    const uchar* row = small.constScanLine(y);
    for (int x = 0; x < width; ++x) light[std::size_t(y) * std::size_t(width) + std::size_t(x)] = row[x] > level ? 1 : 0;
  }
  std::vector<int> largest;
  forEachMaskRegion(light, width, height, [&](const std::vector<int>& region) {
    if (region.size() > largest.size()) largest = region;
  });
  const double area = double(width) * height;
  if (double(largest.size()) < area * 0.2) return std::nullopt;
  // Corners as the region's extremes along the diagonals; a page turned less than 45 degrees
  // has one corner each way.
  QPointF topLeft, topRight, bottomRight, bottomLeft;
  double minSum = 1e18, maxSum = -1e18, minDiff = 1e18, maxDiff = -1e18;
  int touching = 0;
  for (int at : largest) {
    const double x = at % width, y = at / width;
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) ++touching;
    if (x + y < minSum) minSum = x + y, topLeft = {x, y};
    if (x + y > maxSum) maxSum = x + y, bottomRight = {x + 1, y + 1};
    if (x - y > maxDiff) maxDiff = x - y, topRight = {x + 1, y};
    if (x - y < minDiff) minDiff = x - y, bottomLeft = {x, y + 1};
  }
  // A page running off the photo's edges has no outline to map from.
  if (touching > (width + height) / 4) return std::nullopt;
  const QPolygonF quad{{topLeft, topRight, bottomRight, bottomLeft}};
  double quadArea = 0;
  for (int at = 0; at < 4; ++at) quadArea += quad[at].x() * quad[(at + 1) % 4].y() - quad[(at + 1) % 4].x() * quad[at].y();
  quadArea = std::abs(quadArea) / 2;
  // The region must fill its four corners' shape and stay within it, as a page does (a blot or
  // a ring of light does not).
  if (quadArea < area * 0.2) return std::nullopt;
  std::size_t inside = 0;
  for (int at : largest)
    if (quad.containsPoint(QPointF(at % width + 0.5, at / width + 0.5), Qt::OddEvenFill)) ++inside;
  if (double(inside) < quadArea * 0.7 || double(largest.size() - inside) > double(largest.size()) * 0.03) return std::nullopt;
  const double toPhoto = double(gray.width()) / width;
  std::array<QPointF, 4> corners{topLeft * toPhoto, topRight * toPhoto, bottomRight * toPhoto, bottomLeft * toPhoto};
  return corners;
}

QImage levelledMenuPage(const QImage& gray) {
  const auto corners = menuPageCorners(gray);
  if (!corners) return gray;
  const auto& [topLeft, topRight, bottomRight, bottomLeft] = *corners;
  const double width = (distance(topLeft, topRight) + distance(bottomLeft, bottomRight)) / 2;
  const double height = (distance(topLeft, bottomLeft) + distance(topRight, bottomRight)) / 2;
  if (width < 64 || height < 64) return gray;
  QTransform mapping;
  const QPolygonF from{{topLeft, topRight, bottomRight, bottomLeft}};
  const QPolygonF to{{QPointF(0, 0), QPointF(width, 0), QPointF(width, height), QPointF(0, height)}};
  if (!QTransform::quadToQuad(from, to, mapping)) return gray;
  QImage level(int(std::lround(width)), int(std::lround(height)), QImage::Format_RGB32);
  level.fill(Qt::white);
  {
    QPainter painter(&level);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(mapping);
    painter.drawImage(QPointF(0, 0), gray);
  }
  return level.convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace quorvel
