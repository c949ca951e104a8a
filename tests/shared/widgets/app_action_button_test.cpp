// An action button's focus ring: when the keyboard brings focus to a button, a 2 px ring in the
// theme's teal is drawn just outside it, and it goes when the focus moves on.
#include "support/create_sample_window.h"

#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
// Keys go to the window as a QGuiApplication's would: Qt Test must not take it for a widgets
// application.
#undef QT_WIDGETS_LIB
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvel {
namespace {

class ActionButtonFocusRing : public ::testing::Test {
 protected:
  void SetUp() override {
    window = testing::createSampleWindow(engine, 600, 200, R"(
      property color ringInk: AppTheme.teal
      AppTextField { objectName: "before"; x: 20; y: 20; width: 200 }
      AppActionBar {
        x: 20; y: 100; width: 500
        alignment: Qt.AlignLeft
        actions: [
          AppAction { label: "Print"; kind: AppAction.Action; handler: function() {} },
          AppAction { label: "Save"; kind: AppAction.Main; handler: function() {} }
        ]
      })", "action_button_focus");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
      if (item->property("isActionButton").toBool()) buttons.append(item);
      for (QQuickItem* child : item->childItems()) collect(child);
    };
    collect(window->contentItem());
    ASSERT_EQ(buttons.size(), 2);
  }

  // The pixel 2 px left of the button's edge, halfway down: inside the ring when it shows.
  QColor besideLeftEdge(QQuickItem* button) {
    const QPointF at = button->mapToScene(QPointF(-2, button->height() / 2));
    return window->grabWindow().pixelColor(at.toPoint());
  }
  QColor ringInk() const { return window->property("ringInk").value<QColor>(); }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QList<QQuickItem*> buttons;
};

TEST_F(ActionButtonFocusRing, ShowsAroundTheButtonTheKeyboardFocusesAndGoesWithTheFocus) {
  const QColor page = besideLeftEdge(buttons[0]);
  EXPECT_NE(page, ringInk());

  window->findChild<QQuickItem*>(QStringLiteral("before"))->forceActiveFocus();
  QTest::keyClick(window.get(), Qt::Key_Tab);
  ASSERT_TRUE(buttons[0]->hasActiveFocus());
  EXPECT_EQ(besideLeftEdge(buttons[0]), ringInk());
  EXPECT_EQ(besideLeftEdge(buttons[1]), page);

  QTest::keyClick(window.get(), Qt::Key_Tab);
  ASSERT_TRUE(buttons[1]->hasActiveFocus());
  EXPECT_EQ(besideLeftEdge(buttons[0]), page);
  EXPECT_EQ(besideLeftEdge(buttons[1]), ringInk());
}

}  // namespace
}  // namespace quorvel
