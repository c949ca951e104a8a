// A tap inside an open dialog, or on the dim around it, reaches only the dialog: the tap handlers
// of the page beneath (the sidebar's entries, a screen's tiles) must not react, or a tap on a
// form's tile would also leave the page it belongs to.
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "support/create_sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
// Clicks go to the window as a QGuiApplication's would: Qt Test must not take it for a widgets
// application.
#undef QT_WIDGETS_LIB
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace quorvel {
namespace {

class ModalDim : public ::testing::Test {
 protected:
  void open(bool closeOnTapOutside) {
    window = testing::createSampleWindow(engine, 800, 600, R"(
      property int pageTaps: 0
      property int tileTaps: 0
      Rectangle {
        objectName: "page"
        anchors.fill: parent
        TapHandler { onTapped: win.pageTaps++ }
      }
      AppDialogFrame {
        objectName: "dialog"
        title: "Pick one"
        frameWidth: 400
        closeOnTapOutside: )" + QByteArray(closeOnTapOutside ? "true" : "false") + R"(
        ChoiceTile { objectName: "tile"; width: 200; label: "Just one"; onTapped: win.tileTaps++ }
      })", "modal_dim");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    dialog = window->findChild<QObject*>(QStringLiteral("dialog"));
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 2000));
  }

  void tapAt(QPoint point) {
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::qWait(50);
  }
  QPoint tileCentre() {
    auto* tile = window->findChild<QQuickItem*>(QStringLiteral("tile"));
    return tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
  }
  int count(const char* name) { return window->property(name).toInt(); }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QObject* dialog = nullptr;
};

TEST_F(ModalDim, ATapInTheDialogReachesItsTileAndNotThePageBeneath) {
  open(false);
  tapAt(tileCentre());
  EXPECT_EQ(count("tileTaps"), 1);
  EXPECT_EQ(count("pageTaps"), 0);

  // On the dim outside the frame: the dialog stays, the page does not react.
  tapAt(QPoint(10, 10));
  EXPECT_TRUE(dialog->property("visible").toBool());
  EXPECT_EQ(count("pageTaps"), 0);
}

TEST_F(ModalDim, ATapOutsideClosesADialogThatAllowsItWithoutTappingThePage) {
  open(true);
  QTest::qWait(int(kDialogSettle.count()) + 100);
  tapAt(QPoint(10, 10));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 2000));
  EXPECT_EQ(count("pageTaps"), 0);

  // Closed, the page takes taps again.
  tapAt(QPoint(10, 10));
  EXPECT_EQ(count("pageTaps"), 1);
}

// A dialog opened over another: the one on top holds the window (a tap on the dialog beneath does
// nothing), the one beneath gives up its modality only while covered (so the wheel reaches the
// top one), and is modal again once the top one closes.
TEST_F(ModalDim, ADialogOverADialogHoldsTheWindowAndTheOneBeneathIsModalAgainAfter) {
  open(false);
  ASSERT_TRUE(dialog->property("modal").toBool());
  const QPoint tile = tileCentre();
  QObject* top = nullptr;
  {
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
      import Quorvel.Kit
      AppDialogFrame { title: "On top"; frameWidth: 300; AppTextField { width: 200 } })",
                      QUrl(QStringLiteral("file:///modal_dim_top.qml")));
    top = component.createWithInitialProperties({{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())}});
    ASSERT_NE(top, nullptr) << component.errorString().toStdString();
    top->setParent(window.get());
  }
  QMetaObject::invokeMethod(top, "open");
  ASSERT_TRUE(QTest::qWaitFor([&] { return top->property("opened").toBool(); }, 2000));
  EXPECT_TRUE(top->property("modal").toBool());
  EXPECT_FALSE(dialog->property("modal").toBool()) << "covered, the dialog beneath keeps the wheel from the top one";

  tapAt(tile);
  EXPECT_EQ(count("tileTaps"), 0) << "a tap reached the dialog beneath";
  EXPECT_EQ(count("pageTaps"), 0);
  EXPECT_TRUE(top->property("visible").toBool());

  QMetaObject::invokeMethod(top, "close");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !top->property("visible").toBool(); }, 2000));
  EXPECT_TRUE(dialog->property("modal").toBool());
  tapAt(tile);
  EXPECT_EQ(count("tileTaps"), 1);
  delete top;
}

// A message that comes under a field grows the dialog downward from where it opened: nothing
// above it moves under the pointer (a centred dialog jumped up by half of each new line).
TEST(DialogGrowth, AMessageGrowsTheDialogDownwardOnly) {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window = testing::createSampleWindow(engine, 800, 600, R"(
      AppDialogFrame {
        objectName: "dialog"
        title: "Price"
        AppTextField { objectName: "price"; width: 300 }
        Text { objectName: "message"; visible: false; width: 300; height: 60; text: "Use numbers only." }
      })", "dialog_growth");
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QObject* dialog = window->findChild<QObject*>(QStringLiteral("dialog"));
  ASSERT_NE(dialog, nullptr);
  QMetaObject::invokeMethod(dialog, "open");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 2000));
  auto* field = window->findChild<QQuickItem*>(QStringLiteral("price"));
  ASSERT_NE(field, nullptr);
  const double top = dialog->property("y").toDouble();
  const double height = dialog->property("height").toDouble();
  const QPointF fieldAt = field->mapToScene(QPointF());
  window->findChild<QQuickItem*>(QStringLiteral("message"))->setVisible(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("height").toDouble() > height + 50; }, 2000));
  EXPECT_EQ(dialog->property("y").toDouble(), top);
  EXPECT_EQ(field->mapToScene(QPointF()), fieldAt) << "the field moved under the pointer";
}

// A notice opened by a button's click: the second click of a double click lands on the dim around
// it, and must not close it unseen (the change to give after a cash payment).
class OpenedByAButton : public ::testing::Test {
 protected:
  void SetUp() override {
    window = testing::createSampleWindow(engine, 800, 600, R"(
      Button {
        objectName: "pay"
        x: 20; y: 20; width: 200; height: 56
        text: "Complete Payment"
        onClicked: notice.open()
      }
      AppNoticeDialog {
        id: notice
        objectName: "notice"
        title: "Change to give"
        frameWidth: 400
        closeOnTapOutside: true
        Text { text: "£7.50" }
      })", "opened_by_a_button");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    notice = window->findChild<QObject*>(QStringLiteral("notice"));
    ASSERT_NE(notice, nullptr);
  }
  bool shown() const { return notice->property("visible").toBool(); }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QObject* notice = nullptr;
};

TEST_F(OpenedByAButton, TheSecondClickOfADoubleClickLeavesTheNoticeOpen) {
  QTest::mouseDClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 48));
  QTest::qWait(100);
  EXPECT_TRUE(shown()) << "the double click's second click closed the notice it opened";

  // A moment later the notice is dismissible as before.
  QTest::qWait(int(kDialogSettle.count()));
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 2000));
}

TEST_F(OpenedByAButton, AToastStandsAboveTheDialogAndItsDim) {
  QMetaObject::invokeMethod(notice, "open");
  ASSERT_TRUE(QTest::qWaitFor([&] { return notice->property("opened").toBool(); }, 2000));
  showAppSuccess(window->contentItem(), QStringLiteral("Test page sent."));
  auto* toasts = window->findChild<ToastOverlay*>();
  ASSERT_NE(toasts, nullptr);
  QQuickItem* card = nullptr;
  for (QQuickItem* child : toasts->childItems())
    if (child->isVisible()) card = child;
  ASSERT_NE(card, nullptr);
  QTest::qWait(600);  // slid in
  const QImage shot = testing::saveRenderShot(window.get(), QStringLiteral("toast_over_dialog.png"));
  const QPointF inside = card->mapToScene(QPointF(6, card->height() / 2));
  const QColor drawn = shot.pixelColor(inside.toPoint() * shot.devicePixelRatio());
  const QColor fill = toasts->fill();
  EXPECT_LE(std::abs(drawn.red() - fill.red()) + std::abs(drawn.green() - fill.green()) +
                std::abs(drawn.blue() - fill.blue()),
            24)
      << "drawn " << drawn.name().toStdString() << ", the toast's own " << fill.name().toStdString()
      << ": the dialog's dim lies over it";
}

}  // namespace
}  // namespace quorvel
