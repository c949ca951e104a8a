/*
 * Opens the app's real window through the Qt engine and checks its title, place and visibility,
 * and that the first-frame callback runs once. A project whose app library doesn't exist must make
 * opening fail and leave no window behind.
 */
#include "till_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickWindow>
#include <gtest/gtest.h>

using quorvel::host::TillWindow;

TEST(TillWindow, OpensTheAppsWindowPlacedTitledAndShownWithOneFirstFrame) {
  auto project = quorvel::host::engineProjectIn(QCoreApplication::applicationDirPath());
  project.arguments = {"--unused"};
  TillWindow till(project);
  int firstFrames = 0;
  // Set before opening, since the first frame may be drawn as soon as the window is shown.
  till.setOnFirstFrame([&] { ++firstFrames; });
  ASSERT_TRUE(till.open(QStringLiteral("Quorvel"), QPoint(10, 10), QSize(1280, 720)));
  QQuickWindow* window = till.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), QStringLiteral("Quorvel"));
  // The offscreen screen has 96 DPI and no scaling.
  EXPECT_EQ(window->geometry(), QRect(10, 10, 1280, 720));
  EXPECT_TRUE(window->isVisible());
  QDeadlineTimer deadline(10000);
  while (firstFrames == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asks for another frame, so the count below shows that later frames don't call the callback
  // again.
  window->update();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(firstFrames, 1);
}

TEST(TillWindow, FailsToOpenWithoutItsAppLibrary) {
  TillWindow till(quorvel::host::engineProjectIn(QStringLiteral("/nonexistent/quorvel")));
  EXPECT_FALSE(till.open(QStringLiteral("Quorvel"), QPoint(10, 10), QSize(1280, 720)));
  EXPECT_EQ(till.window(), nullptr);
}
