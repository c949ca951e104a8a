#include "core/theme/color_rules.h"
#include "core/theme/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace quorvel {
namespace {

QColor rgb(QRgb value) { return QColor::fromRgba(value); }

TEST(ColorRules, ContrastRatioFollowsTheWcagDefinition) {
  EXPECT_DOUBLE_EQ(colors::contrastRatio(Qt::white, Qt::black), 21.0);
  EXPECT_DOUBLE_EQ(colors::contrastRatio(rgb(palette::teal), rgb(palette::teal)), 1.0);
  EXPECT_DOUBLE_EQ(colors::contrastRatio(rgb(palette::teal), Qt::white),
                   colors::contrastRatio(Qt::white, rgb(palette::teal)));
  // Alpha plays no part.
  QColor clear = rgb(palette::ink);
  clear.setAlpha(10);
  EXPECT_DOUBLE_EQ(colors::contrastRatio(clear, Qt::white), colors::contrastRatio(rgb(palette::ink), Qt::white));
  EXPECT_NEAR(colors::contrastRatio(rgb(palette::muted), Qt::white), 4.83, 0.01);
}

TEST(ColorRules, TextOnPicksTheSideThatReadsBetter) {
  struct Case {
    QRgb fill;
    QRgb expected;
  };
  const Case cases[] = {
      {palette::teal, 0xFFFFFFFF},       {palette::warning, 0xFFFFFFFF}, {palette::success, 0xFFFFFFFF},
      {0xFF06B6D4, 0xFF000000},          {0xFF84CC16, 0xFF000000},       {0xFF757575, 0xFFFFFFFF},
      {0xFF767676, 0xFF000000},          {0xFFFFFFFF, 0xFF000000},       {0xFF000000, 0xFFFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(colors::textOn(rgb(c.fill)).rgba(), c.expected) << std::hex << c.fill;
}

TEST(ColorRules, TextOnBreaksAnExactTieTowardWhite) {
  // Find a grey where both sides read equally; none is exact in 8 bits, so check the rule
  // at the boundary: the last grey that gives white has white at least as good as black.
  for (int level = 0; level < 256; ++level) {
    const QColor grey(level, level, level);
    const double white = colors::contrastRatio(Qt::white, grey);
    const double black = colors::contrastRatio(Qt::black, grey);
    EXPECT_EQ(colors::textOn(grey) == QColor(Qt::white), white >= black) << level;
  }
}

TEST(ColorRules, TintsAndChipFillsBlendOverWhite) {
  EXPECT_EQ(colors::tintOf(rgb(palette::teal)), QColor(231, 242, 242));
  EXPECT_EQ(colors::restingChipFill(QColor(0, 0, 0)), QColor(71, 71, 71));
  EXPECT_EQ(colors::cardChipFill(QColor(0, 0, 0)), QColor(46, 46, 46));
  EXPECT_EQ(colors::tintOf(Qt::white), QColor(Qt::white));
  EXPECT_NEAR(colors::dangerIconSurface().alphaF(), 0.18, 0.003);
  EXPECT_EQ(colors::dangerIconSurface().rgb(), rgb(palette::dangerBase).rgb());
}

TEST(ColorRules, TextOnTintWalksTowardBlackUntilItReads) {
  // A colour that already reads on its own tint comes back unchanged.
  EXPECT_EQ(colors::textOnTint(rgb(palette::ink)), rgb(palette::ink));
  // Pale and bright colours are darkened just enough: the answer is one of the twenty mixes
  // toward black, and every lighter mix fails to read on the tint.
  auto mix = [](const QColor& c, int step) {
    const double keep = 1.0 - step * 0.05;
    return QColor(int(std::lround(c.red() * keep)), int(std::lround(c.green() * keep)),
                  int(std::lround(c.blue() * keep)));
  };
  for (QRgb value : {0xFF84CC16u, 0xFF06B6D4u, 0xFFF97316u, 0xFFEEEEEEu, 0xFF11817Bu}) {
    const QColor color = rgb(value);
    const QColor text = colors::textOnTint(color);
    const QColor tint = colors::tintOf(color);
    EXPECT_GE(colors::contrastRatio(text, tint), 4.5) << std::hex << value;
    int step = 0;
    while (step < 20 && mix(color, step) != text) ++step;
    ASSERT_LT(step, 20) << std::hex << value;
    for (int lighter = 0; lighter < step; ++lighter)
      EXPECT_LT(colors::contrastRatio(mix(color, lighter), tint), 4.5) << std::hex << value;
  }
  EXPECT_NE(colors::textOnTint(rgb(0xFF84CC16)), rgb(0xFF84CC16));
  // White on its own (white) tint darkens to the first grey that reads: 55 % toward black.
  EXPECT_EQ(colors::textOnTint(Qt::white), QColor(115, 115, 115));
}

TEST(ColorRules, CustomRoleColorIsStableAndReachesTheWholePalette) {
  EXPECT_EQ(colors::customRoleColor(QStringLiteral("role-kitchen")),
            colors::customRoleColor(QStringLiteral("role-kitchen")));
  // Fixed values: the hash must not change between builds or devices.
  EXPECT_EQ(colors::customRoleColor(QString()).rgba(), palette::customRoles[2166136261u % 6]);
  std::set<QRgb> seen;
  for (int i = 0; i < 200; ++i) seen.insert(colors::customRoleColor(QStringLiteral("role-%1").arg(i)).rgba());
  EXPECT_EQ(seen.size(), 6u);
  for (QRgb value : seen)
    EXPECT_NE(std::find(std::begin(palette::customRoles), std::end(palette::customRoles), value),
              std::end(palette::customRoles));
}

TEST(ColorRules, BusyFillKeepsTheKindsColourDimmedWithTheSpinnerVisible) {
  // A filled button at work: lighter than its own colour, still of its hue (not the disabled
  // grey), and a white spinner on it reads at 3:1 at least.
  for (QRgb fill : {palette::teal, palette::destructive}) {
    const QColor busy = colors::busyFill(rgb(fill));
    EXPECT_GE(colors::contrastRatio(busy, Qt::white), 3.0) << std::hex << fill;
    EXPECT_NE(busy.rgba(), palette::outline) << std::hex << fill;
    EXPECT_NEAR(busy.hslHueF(), rgb(fill).hslHueF(), 0.02) << std::hex << fill;
    EXPECT_GE(busy.lightnessF(), rgb(fill).lightnessF()) << std::hex << fill;
  }
  EXPECT_EQ(colors::busyFill(rgb(palette::teal)).rgba(), colors::overWhite(rgb(palette::teal), 0.8).rgba());
  // A colour that white cannot read on even undimmed keeps itself.
  EXPECT_EQ(colors::busyFill(rgb(0xFF84CC16)).rgba(), QRgb(0xFF84CC16));
}

}  // namespace
}  // namespace quorvel
