/*
 * Checks the arithmetic that places the window: a rectangle given for 96 DPI is scaled to a
 * monitor's DPI in device pixels, then divided by the screen's ratio to get Qt coordinates. It
 * also checks that a screen is found for points far off the desktop.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using quorvel::host::qtGeometryFor;
using quorvel::host::scaledWindowRect;

TEST(WindowPlacement, ScalesOriginAndSizeByMonitorDpiTruncatingTowardZero) {
  struct Case {
    double dpi;
    QRect expected;
  };
  // The factor is the DPI over 96. At 120 it is 1.25: the origin 10 becomes 12.5 and is cut to 12,
  // and 1280 by 720 becomes 1600 by 900.
  const Case cases[] = {
      {96, QRect(10, 10, 1280, 720)},
      {120, QRect(12, 12, 1600, 900)},
      {144, QRect(15, 15, 1920, 1080)},
      {168, QRect(17, 17, 2240, 1260)},  // 17.5 truncates to 17
      {192, QRect(20, 20, 2560, 1440)},
      {72, QRect(7, 7, 960, 540)},        // 7.5 truncates to 7
      {97, QRect(10, 10, 1293, 727)},     // 1293.33 and 727.5 truncate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaledWindowRect(QPoint(10, 10), QSize(1280, 720), c.dpi), c.expected) << "at " << c.dpi << " DPI";
  }
}

TEST(WindowPlacement, DevicePixelsBecomeQtCoordinatesOfTheScreensScale) {
  // Qt scales its coordinates by the screen's ratio; the same device pixels must come back.
  EXPECT_EQ(qtGeometryFor(QRect(15, 15, 1920, 1080), 1.5), QRect(10, 10, 1280, 720));
  EXPECT_EQ(qtGeometryFor(QRect(15, 15, 1920, 1080), 1.0), QRect(15, 15, 1920, 1080));
  // This direction rounds instead of truncating: 17 / 1.75 is 9.71 and must give 10, which
  // restores the origin that scaling had cut from 17.5 to 17.
  EXPECT_EQ(qtGeometryFor(QRect(17, 17, 2240, 1260), 1.75), QRect(10, 10, 1280, 720));
  EXPECT_EQ(qtGeometryFor(QRect(10, 10, 1280, 720), 0.0), QRect(10, 10, 1280, 720));  // no ratio reported
}

TEST(WindowPlacement, FindsAScreenForAnyPoint) {
  ASSERT_NE(quorvel::host::screenNearest(QPoint(10, 10)), nullptr);
  ASSERT_NE(quorvel::host::screenNearest(QPoint(-50000, 90000)), nullptr);  // far outside every screen
  EXPECT_GT(quorvel::host::monitorDpi(*QGuiApplication::primaryScreen()), 0.0);
}
