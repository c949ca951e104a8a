/*
 * Checks the mapping from icon names and currency symbols to characters of the bundled icon font.
 * The first test walks the full list of names and asks the loaded font whether it can draw each
 * result. The second pins exact codepoints for chosen name and symbol pairs, so a glyph that
 * exists but is the wrong one is caught too.
 */
#include "core/theme/app_fonts.h"
#include "shared/widgets/app_icons.h"

#include <QFont>
#include <QRawFont>
#include <gtest/gtest.h>

#include <set>

namespace quorvel {
namespace {

// Every name the kit offers draws a real glyph of the bundled icon font (a wrong codepoint
// would draw an empty box), and no two names meant differently share one by accident.
TEST(AppIcons, EveryNameIsAGlyphOfTheBundledIconFont) {
  QFont font(iconFontFamily());
  font.setPixelSize(24);
  // A raw font is the physical font Qt resolved, so the family check below catches a silent
  // fallback to another installed font.
  const QRawFont raw = QRawFont::fromFont(font);
  ASSERT_TRUE(raw.isValid());
  ASSERT_EQ(raw.familyName(), QStringLiteral("Material Icons"));
  std::set<QString> glyphs;
  for (const QString& name : appIconNames()) {
    const QString glyph = iconGlyph(name);
    ASSERT_EQ(glyph.size(), 1) << name.toStdString();
    EXPECT_TRUE(raw.supportsCharacter(glyph.at(0))) << name.toStdString();
    glyphs.insert(glyph);
  }
  // The set folds equal glyphs together. Without a symbol, money falls back to the banknote that
  // cash also uses, so one name fewer than the list holds is expected.
  EXPECT_EQ(glyphs.size(), std::size_t(appIconNames().size() - 1)) << "only money and cash share the banknote";
  for (const char* symbol : {"\u00a3", "\u20ac", "$", "\u00a5", "\u20b9", "\u20ba", "\u20bd"}) {
    const QString glyph = iconGlyph(QStringLiteral("money"), QString::fromUtf8(symbol));
    EXPECT_TRUE(raw.supportsCharacter(glyph.at(0))) << symbol;
    EXPECT_NE(glyph, iconGlyph(QStringLiteral("cash"))) << symbol;
  }
}

TEST(AppIcons, TheMoneyIconFollowsTheCurrencyAndNothingElseDoes) {
  struct Case {
    const char* name;
    const char* symbol;
    char16_t glyph;
  };
  // "A$" gives the same glyph as "$", and the spaces around the rupee sign are ignored. "kr" and
  // an empty symbol fall back to the banknote 0xef63. Cash and receipt keep their glyph even when
  // a symbol is passed.
  const Case cases[] = {
      {"money", "\u00a3", 0xeaf1}, {"money", "\u20ac", 0xea15}, {"money", "$", 0xe227},
      {"money", "A$", 0xe227},     {"money", " \u20b9 ", 0xeaf7}, {"money", "kr", 0xef63},
      {"money", "", 0xef63},       {"cash", "\u20ac", 0xef63},  {"receipt", "\u00a3", 0xef6e},
      {"print", "", 0xe8ad},       {"card", "", 0xe870},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(iconGlyph(QString::fromUtf8(c.name), QString::fromUtf8(c.symbol)), QString(QChar(c.glyph)))
        << c.name << " " << c.symbol;
  }
  EXPECT_TRUE(iconFollowsCurrency(QStringLiteral("money")));
  EXPECT_FALSE(iconFollowsCurrency(QStringLiteral("cash")));
  EXPECT_EQ(iconGlyph(QStringLiteral("no_such_icon")), QString());
  EXPECT_EQ(iconGlyph(QString()), QString());
}

}  // namespace
}  // namespace quorvel
