#include "core/theme/app_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The test main installs the fonts as the till's start does.
TEST(AppFonts, TheBundledFontsAreTheOnesDrawnWith) {
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Inter")));
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Material Icons")));
  for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold, QFont::ExtraBold}) {
    QFont font(textFontFamily());
    font.setWeight(weight);
    const QFontInfo drawn(font);
    EXPECT_EQ(drawn.family(), QStringLiteral("Inter")) << weight;
    EXPECT_EQ(drawn.weight(), weight) << "a real face, not a synthesised one";
  }
  EXPECT_EQ(QFontInfo(QFont(iconFontFamily())).family(), QStringLiteral("Material Icons"));
}

TEST(AppFonts, FreeTextDefaultsToTheBodyStyle) {
  const QFont font = QGuiApplication::font();
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
  EXPECT_EQ(font.pixelSize(), kBodyTextPixelSize);
  EXPECT_GT(kBodyTextPixelSize, 13);
}

TEST(AppFonts, LicencesTravelWithTheFonts) {
  for (const char* path : {":/assets/fonts/Inter-OFL.txt", ":/assets/fonts/MaterialIcons-LICENSE.txt"}) {
    QFile licence(QString::fromLatin1(path));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly)) << path;
    EXPECT_GT(licence.size(), 4000) << path;
  }
  QFile ofl(QStringLiteral(":/assets/fonts/Inter-OFL.txt"));
  ASSERT_TRUE(ofl.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ofl.readAll().contains("SIL OPEN FONT LICENSE Version 1.1"));
}

}  // namespace
}  // namespace quorvel
