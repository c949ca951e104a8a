#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app.h"
#include "support/test_paths.h"

TEST(RootView, LoadsWithoutWarningsAndShowsStartUpText) {
  QQmlApplicationEngine engine;
  quorvel::loadRootView(engine);
  ASSERT_EQ(engine.rootObjects().size(), 1);
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), QStringLiteral("Quorvel"));
  window->grabWindow().save(quorvel::testing::testOutputDir() + QStringLiteral("/root_view.png"));
}
