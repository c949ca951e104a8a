#include "core/theme/app_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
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

TEST(AppFonts, LicencesTravelWithTheFonts) {
  for (const char* path : {":/assets/fonts/Inter-OFL.txt", ":/assets/fonts/MaterialIcons-LICENSE.txt",
                           ":/assets/fonts/NotoColorEmoji-LICENSE.txt"}) {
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
