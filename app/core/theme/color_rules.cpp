/*
 * Works out readable colours from a given one. Blending mixes the channels directly, contrast
 * compares relative luminances, and textOnTint and busyFill try mixes in a fixed order until one
 * reaches its contrast limit. Alpha plays no part in blending or contrast, so blended results are
 * opaque.
 */
#include "core/theme/color_rules.h"

#include "core/theme/palette.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel::colors {
namespace {

// Undoes the sRGB curve: channels up to 10 (10 / 255 = 0.0392) take the straight part, 11 and
// above the power.
double linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
  return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
}

// Opacity must lie in 0 to 1 to keep the channel within 0 to 255; 0 at 0.72 over 255 gives 71.4,
// so 71.
int blendChannel(int top, int bottom, double opacity) {
  return int(std::lround(top * opacity + bottom * (1.0 - opacity)));
}

QColor blendOver(const QColor& top, double opacity, const QColor& bottom) {
  return QColor(blendChannel(top.red(), bottom.red(), opacity), blendChannel(top.green(), bottom.green(), opacity),
                blendChannel(top.blue(), bottom.blue(), opacity));
}

// FNV-1a over the UTF-8 bytes: stable across devices, runs and compilers.
std::uint32_t stableHash(const QString& text) {
  std::uint32_t hash = 2166136261u;
  for (const char byte : text.toUtf8()) {
    // Without the unsigned cast, bytes from 0x80 up would be sign-extended where char is signed
    // and change the upper hash bits.
    hash ^= std::uint8_t(byte);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textOn(const QColor& color) {
  const QColor white(Qt::white);
  const QColor black(Qt::black);
  return contrastRatio(white, color) >= contrastRatio(black, color) ? white : black;
}

QColor overWhite(const QColor& color, double opacity) { return blendOver(color, opacity, QColor(Qt::white)); }

QColor tintOf(const QColor& color) { return overWhite(color, 0.10); }

QColor textOnTint(const QColor& color) {
  const QColor tint = tintOf(color);
  // White shows the search: its tint is white too, and the first grey to reach 4.5 is 115, at step
  // 11 (keep 0.45).
  for (int step = 0; step < 20; ++step) {  // t = 0, 0.05, ..., 0.95
    const double keep = 1.0 - step * 0.05;
    QColor candidate(int(std::lround(color.red() * keep)), int(std::lround(color.green() * keep)),
                     int(std::lround(color.blue() * keep)), color.alpha());
    if (contrastRatio(candidate, tint) >= 4.5) return candidate;
  }
  return QColor(Qt::black);
}

QColor restingChipFill(const QColor& color) { return overWhite(color, 0.72); }

QColor cardChipFill(const QColor& color) { return blendOver(QColor(Qt::white), 0.18, color); }

QColor customRoleColor(const QString& key) {
  constexpr auto count = std::size(palette::customRoles);
  // Adding, removing or reordering palette entries changes which colour existing keys get.
  return QColor::fromRgba(palette::customRoles[stableHash(key) % count]);
}

QColor busyFill(const QColor& color) {
  // 80 % over white reads as "working" beside the full colour; a paler colour dims less.
  for (int percent = 80; percent < 100; percent += 5) {
    const QColor dimmed = overWhite(color, percent / 100.0);
    if (contrastRatio(dimmed, QColor(Qt::white)) >= 3.0) return dimmed;
  }
  // Even 95 % stayed under 3:1, as it does for white itself, so the full colour is used, without
  // its alpha.
  QColor opaque = color;
  opaque.setAlpha(255);
  return opaque;
}

QColor dangerIconSurface() {
  static const QColor surface = [] {
    QColor color = QColor::fromRgba(palette::dangerBase);
    color.setAlphaF(0.18f);
    return color;
  }();
  return surface;
}

}  // namespace quorvel::colors
