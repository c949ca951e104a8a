#include "core/theme/app_fonts.h"

#include "core/theme/script_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

#include <stdexcept>

namespace quorvel {
namespace {

const char* const kBundledFonts[] = {
    ":/assets/fonts/Inter-Regular.otf", ":/assets/fonts/Inter-Medium.otf",   ":/assets/fonts/Inter-SemiBold.otf",
    ":/assets/fonts/Inter-Bold.otf",    ":/assets/fonts/Inter-ExtraBold.otf", ":/assets/fonts/MaterialIcons-Regular.ttf",
    ":/assets/fonts/NotoColorEmoji.ttf",
};

void loadBundledFonts() {
  // The system's own fonts are listed first: a family it also has (the icons, as a compressed
  // web font) then resolves to the copy registered last, ours, and no other file is decoded.
  QFontDatabase::families();
  for (const char* path : kBundledFonts) {
    if (addBundledFont(QString::fromLatin1(path)) < 0)
      throw std::runtime_error(std::string("bundled font could not be loaded: ") + path);
  }
}

}  // namespace

// Uncompressed, the emoji font alone is 10 MB, whose copy would cost the start a good part of its
// time before the first frame.
int addBundledFont(const QString& path) {
  const QResource resource(path);
  if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
    return QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
  return QFontDatabase::addApplicationFont(path);
}

QString textFontFamily() { return QStringLiteral("Inter"); }
QString iconFontFamily() { return QStringLiteral("Material Icons"); }
QString emojiFontFamily() { return QStringLiteral("Noto Color Emoji"); }

QFont bodyFont() {
  QFont font(textFontFamily());
  font.setPixelSize(kBodyTextPixelSize);
  font.setWeight(QFont::Normal);
  return font;
}

void installAppFonts() {
  static bool loaded = false;
  if (!loaded) {
    loadBundledFonts();
    // Inter has no emoji nor Arabic, Hebrew, Devanagari or CJK: without fallbacks of our own the
    // system picks any font that has the code point (a monochrome symbol font, an italic face
    // without the script, or none: boxes).
    insertScriptFallbacks(textFontFamily(), emojiFontFamily());
    loaded = true;
  }
  QGuiApplication::setFont(bodyFont());
}

}  // namespace quorvel
