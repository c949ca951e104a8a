#include "core/theme/script_fonts.h"

#include <QFont>
#include <QFontDatabase>

#include <stdexcept>

namespace quorvel {
namespace {

const char* const kBundledScriptFonts[] = {
    "NotoSansArabic-Regular.ttf",     "NotoSansArabic-Bold.ttf", "NotoSansHebrew-Regular.ttf",
    "NotoSansHebrew-Bold.ttf",        "NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf",
};

// Simplified Chinese first: its faces carry Japanese kana and Korean too.
const char* const kSystemCjkFamily = "Noto Sans CJK SC";

QStringList loadScriptFonts() {
  QStringList families;
  for (const char* face : kBundledScriptFonts) {
    const QString path = QStringLiteral(":/assets/fonts/") + QLatin1String(face);
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList loaded = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (loaded.isEmpty()) throw std::runtime_error(std::string("bundled font could not be loaded: ") + face);
    if (!families.contains(loaded.front())) families.push_back(loaded.front());
  }
  families.push_back(QString::fromLatin1(kSystemCjkFamily));
  return families;
}

}  // namespace

QStringList scriptFallbackFamilies() {
  static const QStringList families = loadScriptFonts();
  return families;
}

void insertScriptFallbacks(const QString& family, const QString& first) {
  QStringList fallbacks{first};
  fallbacks += scriptFallbackFamilies();
  // Qt keeps substitutes in lower case; a family already listed is not listed twice.
  QFont::insertSubstitutions(family, fallbacks);
}

}  // namespace quorvel
