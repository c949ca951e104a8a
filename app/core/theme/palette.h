#pragma once

#include <QRgb>

// The till's one fixed palette (32-bit ARGB). Colours that signal a state mean the same
// thing on every screen, so they live here and nowhere else.
namespace quorvel::palette {

inline constexpr QRgb teal = 0xFF11817B;          // primary: main buttons, links, focus, selection
inline constexpr QRgb ink = 0xFF111827;           // text on surfaces
inline constexpr QRgb muted = 0xFF6B7280;         // labels, hints, secondary lines, disabled icons
inline constexpr QRgb outline = 0xFFD7DEE7;       // every 1 px border and divider
inline constexpr QRgb pageBackground = 0xFFF3FBFA;
inline constexpr QRgb lightPanel = 0xFFF5F7FA;    // status rows, order rows, disabled icon buttons
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb destructive = 0xFF8E3434;   // filled confirm-and-do-it button
inline constexpr QRgb risky = 0xFF7A1F1F;         // risky text and icon buttons
inline constexpr QRgb riskyBorder = 0xFFA64F4F;   // enabled risky icon button border
inline constexpr QRgb dangerBase = 0xFFE9B4B4;    // risky icon button fill, at 18 %
inline constexpr QRgb error = 0xFFDC2626;
inline constexpr QRgb warning = 0xFFB45309;       // also a submitted order, an open visit
inline constexpr QRgb success = 0xFF15803D;       // also a paid order
inline constexpr QRgb information = 0xFF1D4ED8;
inline constexpr QRgb actionIcon = 0xFF123D4C;    // plain icon buttons: icon ...
inline constexpr QRgb actionIconSurface = 0xFFDCE8ED;  // ... on this
inline constexpr QRgb neutralBorder = 0xFF475467; // neutral outlined buttons, unselected tiles
inline constexpr QRgb iconTileInk = 0xFF0C6762;   // default dialog icon tile
inline constexpr QRgb warningNoticeFill = 0xFFFFF4CC;

inline constexpr QRgb customRoles[] = {0xFF8B5CF6, 0xFFEC4899, 0xFF06B6D4, 0xFFF97316, 0xFF84CC16, 0xFF6366F1};

}  // namespace quorvel::palette
