// The kit's light tick box: drawn as the standard check box is, ticked or not, and a tap or Space
// on it says toggled once while the caller keeps the state.
#include "support/create_sample_window.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
// Clicks go to the window as a QGuiApplication's would: Qt Test must not take it for a widgets
// application.
#undef QT_WIDGETS_LIB
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quorvel {
namespace {

class AppCheckMarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = testing::createSampleWindow(engine, 400, 200, R"(
      property bool ticked: false
      property bool on: true
      property int toggles: 0
      Column {
        x: 20; y: 20; spacing: 20
        Row {
          spacing: 20
          CheckBox { objectName: "standard"; checked: win.ticked; checkable: false; enabled: win.on }
          AppCheckMark { objectName: "mark"; name: "Bread"; checked: win.ticked; enabled: win.on
                         onToggled: { win.toggles++; win.ticked = !win.ticked } }
        }
        AppTextField { objectName: "before"; width: 200 }
      })", "app_check_mark");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    mark = window->findChild<QQuickItem*>(QStringLiteral("mark"));
    standard = window->findChild<QQuickItem*>(QStringLiteral("standard"));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(standard, nullptr);
  }
  QImage shotOf(QQuickItem* item) {
    const QImage frame = window->grabWindow();
    return frame.copy(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect());
  }
  // The largest difference of one colour channel between two same-sized shots.
  static int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      }
    return largest;
  }
  int toggles() const { return window->property("toggles").toInt(); }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* mark = nullptr;
  QQuickItem* standard = nullptr;
};

TEST_F(AppCheckMarkTest, LooksAsTheStandardCheckBoxTickedOrNotEnabledOrNotWithItsTouchTarget) {
  EXPECT_EQ(mark->size(), standard->size());
  // Ticked off again last: the mark must go as well as come. Disabled, the standard box tints its
  // mark to its disabled ink where this one draws it at half strength: within one level a channel.
  const struct {
    bool ticked;
    bool enabled;
  } looks[] = {{false, true}, {true, true}, {true, false}, {false, false}, {false, true}};
  for (const auto& look : looks) {
    window->setProperty("ticked", look.ticked);
    window->setProperty("on", look.enabled);
    QTest::qWait(50);
    EXPECT_LE(largestDifference(shotOf(mark), shotOf(standard)), 1)
        << (look.ticked ? "ticked" : "not ticked") << ", " << (look.enabled ? "enabled" : "disabled");
  }
}

TEST_F(AppCheckMarkTest, ATapOrSpaceSaysToggledOnceAndADragOffSaysNothing) {
  const QPoint centre = mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2)).toPoint();
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_EQ(toggles(), 1);
  EXPECT_TRUE(mark->property("checked").toBool());

  // A press dragged off the box is not a tap: nothing toggles, and the box looks unpressed again.
  const QPoint away = centre + QPoint(0, 80);
  QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_TRUE(mark->property("pressed").toBool());
  QTest::mouseMove(window.get(), away);
  QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, away);
  EXPECT_EQ(toggles(), 1);
  EXPECT_FALSE(mark->property("pressed").toBool());

  // Reached by Tab from the field after it, as a check box is; Space ticks it off again.
  window->findChild<QQuickItem*>(QStringLiteral("before"))->forceActiveFocus();
  QTest::keyClick(window.get(), Qt::Key_Backtab);
  ASSERT_TRUE(mark->hasActiveFocus());
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_EQ(toggles(), 2);
  EXPECT_FALSE(mark->property("checked").toBool());
}

}  // namespace
}  // namespace quorvel
