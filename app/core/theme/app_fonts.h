#pragma once

#include <QFont>
#include <QString>

namespace quorvel {

// Free text that sets no size of its own: large enough to read at arm's length on a till.
inline constexpr int kBodyTextPixelSize = 15;

// Inter in the body size and regular weight.
QFont bodyFont();
QString textFontFamily();  // "Inter"
QString iconFontFamily();  // "Material Icons"
QString emojiFontFamily();  // "Noto Color Emoji", the text font's fallback for emoji

// Loads the fonts compiled into the app's resources (Inter, the Material icon font and the emoji
// font that Inter falls back to) into the
// application's font database, once per run, and makes the body font the application's default,
// so the till and the offscreen tests draw the same letters. A font that cannot be loaded is a
// broken build: std::runtime_error naming it.
void installAppFonts();

// Adds one font of the app's resources to the application's font database, as
// QFontDatabase::addApplicationFont does; a font stored uncompressed is read where it lies.
int addBundledFont(const QString& path);

}  // namespace quorvel
