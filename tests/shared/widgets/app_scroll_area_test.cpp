// The kit's scrolling area makes its bar only while its content overflows a shown area: the bar
// then sits at the area's right edge, stays put as the content scrolls, and the content keeps
// clear of it; content that fits again lets it go.
#include "support/create_sample_window.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#undef QT_WIDGETS_LIB
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvel {
namespace {

class AppScrollAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = testing::createSampleWindow(engine, 400, 300, R"(
      AppScrollArea {
        objectName: "area"; x: 20; y: 20; width: 300; height: 200
        contentHeight: body.height
        Rectangle { id: body; objectName: "body"; width: parent.width; height: 150; color: "#DDD" }
      })", "app_scroll_area");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    area = window->findChild<QQuickItem*>(QStringLiteral("area"));
    body = window->findChild<QQuickItem*>(QStringLiteral("body"));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(body, nullptr);
  }
  // The area's scroll bar, wherever under the area it is held.
  QQuickItem* bar() const {
    QQuickItem* found = nullptr;
    const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
      for (QQuickItem* child : item->childItems()) {
        if (child->inherits("QQuickScrollBar")) found = child;
        visit(child);
      }
    };
    visit(area);
    return found;
  }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* area = nullptr;
  QQuickItem* body = nullptr;
};

TEST_F(AppScrollAreaTest, MakesItsBarOnlyWhileTheContentOverflowsAndKeepsItAtTheRightEdge) {
  EXPECT_EQ(bar(), nullptr) << "content that fits needs no bar";
  EXPECT_DOUBLE_EQ(body->width(), 300);

  body->setHeight(600);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar() != nullptr; }, 1000)) << "no bar over overflowing content";
  QQuickItem* shown = bar();
  EXPECT_TRUE(shown->isVisible());
  const auto edgeOf = [&] { return shown->mapRectToItem(area, QRectF(0, 0, shown->width(), shown->height())); };
  const QRectF before = edgeOf();
  EXPECT_NEAR(before.right(), area->width(), 0.5) << "the bar sits at the area's right edge";
  EXPECT_NEAR(before.top(), 0, 0.5);
  EXPECT_NEAR(before.height(), area->height(), 0.5);
  EXPECT_LT(body->width(), area->width() - shown->width()) << "the content runs under the bar";

  area->setProperty("contentY", 200);
  QTest::qWait(20);
  EXPECT_EQ(edgeOf(), before) << "the bar moved with the content";

  area->setProperty("contentY", 0);
  body->setHeight(150);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar() == nullptr; }, 1000)) << "the bar stayed after the content fit";
  EXPECT_DOUBLE_EQ(body->width(), 300);
}

TEST_F(AppScrollAreaTest, AnAreaWithoutHeightMakesNoBar) {
  area->setHeight(0);
  body->setHeight(600);
  QTest::qWait(20);
  EXPECT_EQ(bar(), nullptr);
  area->setHeight(200);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar() != nullptr; }, 1000));
}

}  // namespace
}  // namespace quorvel
