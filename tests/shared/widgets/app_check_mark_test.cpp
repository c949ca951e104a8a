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

#include <memory>

namespace quorvel {
namespace {

class AppCheckMarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = testing::createSampleWindow(engine, 400, 200, R"(
      property bool ticked: false
      property int toggles: 0
      Column {
        x: 20; y: 20; spacing: 20
        Row {
          spacing: 20
          CheckBox { objectName: "standard"; checked: win.ticked; checkable: false }
          AppCheckMark { objectName: "mark"; name: "Bread"; checked: win.ticked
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
  int toggles() const { return window->property("toggles").toInt(); }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* mark = nullptr;
  QQuickItem* standard = nullptr;
};

TEST_F(AppCheckMarkTest, LooksAsTheStandardCheckBoxTickedOrNotWithItsTouchTarget) {
  EXPECT_EQ(mark->size(), standard->size());
  for (const bool ticked : {false, true}) {
    window->setProperty("ticked", ticked);
    QTest::qWait(50);
    EXPECT_EQ(shotOf(mark), shotOf(standard)) << (ticked ? "ticked" : "not ticked");
  }
}

TEST_F(AppCheckMarkTest, ATapOrSpaceSaysToggledOnceAndTheCallersStateShows) {
  const QPoint centre = mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2)).toPoint();
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_EQ(toggles(), 1);
  EXPECT_TRUE(mark->property("checked").toBool());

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
