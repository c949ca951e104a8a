#include "features/printing/receipts/receipt_fonts.h"

#include "core/errors/exceptions.h"
#include "core/theme/app_fonts.h"
#include "core/theme/script_fonts.h"
#include "features/printing/models/receipt_section_style.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace quorvel {

namespace {

QString loadFamily() {
  QString family;
  for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                           "DejaVuSans-BoldOblique.ttf"}) {
    const int id = addBundledFont(QStringLiteral(":/receipt_fonts/") + QLatin1String(face));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) throw StateError(std::string("Couldn't load the receipt font ") + face + ".");
    family = families.front();
  }
  // Emoji in names print from Symbola, not from whatever font the system would pick (or a box);
  // Arabic, Hebrew, Devanagari and CJK from the screen's script fonts, also in the italic of a
  // note, where the print font's oblique face has none of them.
  const int emoji = addBundledFont(QStringLiteral(":/receipt_fonts/Symbola.ttf"));
  const QStringList emojiFamilies = emoji < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(emoji);
  if (emojiFamilies.isEmpty()) throw StateError("Couldn't load the receipt font Symbola.ttf.");
  try {
    insertScriptFallbacks(family, emojiFamilies.front());
  } catch (const std::runtime_error& error) {
    throw StateError(std::string("Couldn't load the receipt fonts: ") + error.what());
  }
  return family;
}

}  // namespace

QString receiptFontFamily() {
  static const QString family = loadFamily();
  return family;
}

void installReceiptFonts() { receiptFontFamily(); }

QFont receiptFont(const ReceiptSectionStyle& style, bool forceBold) {
  QFont font(receiptFontFamily());
  // Points equal dots on a 72 dpi device, and point sizes keep the fractions a layout may hold.
  font.setPointSizeF(style.fontSize);
  font.setWeight(style.bold || forceBold ? QFont::Bold : QFont::Normal);
  font.setItalic(style.italic);
  font.setUnderline(style.underline);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  // Grey edges only: coloured sub-pixel edges would threshold differently from device to device.
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  return font;
}

}  // namespace quorvel
