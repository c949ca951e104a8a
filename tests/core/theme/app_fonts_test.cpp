#include "core/theme/app_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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

// The system may hold its own copies of the bundled families (the icons as a compressed web font
// that costs the start its decoding): drawing text and icons reads none of them.
TEST(AppFonts, DrawingReadsNoSystemCopyOfABundledFont) {
  QImage painted(400, 60, QImage::Format_ARGB32);
  painted.fill(Qt::white);
  {
    QPainter painter(&painted);
    for (QFont::Weight weight : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
      QFont text(textFontFamily());
      text.setWeight(weight);
      painter.setFont(text);
      painter.drawText(QPointF(10, 20), QStringLiteral("Add Choices"));
    }
    painter.setFont(QFont(iconFontFamily()));
    painter.drawText(QPointF(10, 50), QStringLiteral("add check"));
  }
  // A font file the text engine opened stays mapped while its face is in use.
  QFile maps(QStringLiteral("/proc/self/maps"));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  for (const QByteArray& line : maps.readAll().split('\n')) {
    if (!line.contains("/fonts/")) continue;
    EXPECT_FALSE(line.contains("MaterialIcons") || line.contains("Inter-")) << line.constData();
  }
}

TEST(AppFonts, FreeTextDefaultsToTheBodyStyle) {
  const QFont font = QGuiApplication::font();
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
  EXPECT_EQ(font.pixelSize(), kBodyTextPixelSize);
  EXPECT_GT(kBodyTextPixelSize, 13);
}

// Pixels clearly coloured (not black, white or grey): a colour emoji, not a monochrome stand-in.
int colouredPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40) ++count;
    }
  return count;
}

const QString kPizza = QString::fromUtf8("\xF0\x9F\x8D\x95");

// A dish called "Pizza 🍕" shows the pizza: the text font falls back to the bundled colour
// emoji font, not to whatever font the system has with that code point (or none, a box).
TEST(AppFonts, EmojiInTextDrawFromTheBundledColourFont) {
  // Qt keeps substitutes in lower case.
  EXPECT_TRUE(QFont::substitutes(textFontFamily()).contains(emojiFontFamily(), Qt::CaseInsensitive));
  QImage painted(120, 60, QImage::Format_ARGB32);
  painted.fill(Qt::white);
  {
    QPainter painter(&painted);
    QFont font(textFontFamily());
    font.setPixelSize(32);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 120, 60), Qt::AlignCenter, kPizza);
  }
  EXPECT_GT(colouredPixels(painted), 100);

  // And on screen, where a Text item sets only its family.
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(QByteArray("import QtQuick\nWindow { width: 120; height: 60; visible: true; color: \"white\"\n"
                               " Text { anchors.centerIn: parent; font.family: \"Inter\"; font.pixelSize: 32; text: \"") +
                        kPizza.toUtf8() + "\" } }\n",
                    QUrl(QStringLiteral("file:///emoji.qml")));
  std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
  ASSERT_TRUE(window) << component.errorString().toStdString();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_GT(colouredPixels(window->grabWindow()), 100);
}

// The families that draw `text` in `font`, and whether any character drew as a missing glyph.
struct Drawn {
  QStringList families;
  bool missing = false;
};

Drawn drawnWith(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  Drawn drawn;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    drawn.families << run.rawFont().familyName();
    for (const quint32 glyph : run.glyphIndexes()) drawn.missing = drawn.missing || glyph == 0;
  }
  return drawn;
}

// A note in the scripts a restaurant's staff and guests write in draws in real glyphs, upright
// and in italic (a note's style), never as boxes: Inter falls back to the bundled Noto faces and
// the system's Noto Sans CJK, not to a system italic that lacks the script.
TEST(AppFonts, EveryScriptDrawsInRegularAndItalic) {
  struct Case {
    const char* script;
    const char* text;
    const char* family;  // the fallback expected, or null when Inter has it
  };
  const Case cases[] = {
      {"Arabic", "\u0628\u062F\u0648\u0646 \u0641\u0648\u0644 \u0633\u0648\u062F\u0627\u0646\u064A", "Noto Sans Arabic"},
      {"Hebrew", "\u05DC\u05DC\u05D0 \u05D1\u05D5\u05D8\u05E0\u05D9\u05DD", "Noto Sans Hebrew"},
      {"Devanagari", "\u092E\u0942\u0902\u0917\u092B\u0932\u0940 \u0928\u0939\u0940\u0902", "Noto Sans Devanagari"},
      {"Chinese", "\u4E0D\u8981\u82B1\u751F", "Noto Sans CJK SC"},
      {"Japanese", "\u30D4\u30FC\u30CA\u30C3\u30C4\u306A\u3057", "Noto Sans CJK SC"},
      {"Greek", "\u03C7\u03C9\u03C1\u03AF\u03C2 \u03BE\u03B7\u03C1\u03BF\u03CD\u03C2 \u03BA\u03B1\u03C1\u03C0\u03BF\u03CD\u03C2", nullptr},
      {"Cyrillic", "\u0431\u0435\u0437 \u043E\u0440\u0435\u0445\u043E\u0432", nullptr},
  };
  for (const Case& c : cases) {
    for (const bool italic : {false, true}) {
      SCOPED_TRACE(std::string(c.script) + (italic ? " italic" : ""));
      QFont font(textFontFamily());
      font.setPixelSize(15);
      font.setItalic(italic);
      const Drawn drawn = drawnWith(font, QString::fromUtf8(c.text));
      EXPECT_FALSE(drawn.missing) << drawn.families.join(QStringLiteral(", ")).toStdString();
      const QString expected = c.family ? QString::fromLatin1(c.family) : textFontFamily();
      EXPECT_TRUE(drawn.families.contains(expected, Qt::CaseInsensitive)) << drawn.families.join(QStringLiteral(", ")).toStdString();
    }
  }
}

TEST(AppFonts, LicencesTravelWithTheFonts) {
  for (const char* path : {":/assets/fonts/Inter-OFL.txt", ":/assets/fonts/MaterialIcons-LICENSE.txt",
                           ":/assets/fonts/NotoColorEmoji-LICENSE.txt", ":/assets/fonts/Noto-LICENSE.txt"}) {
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
