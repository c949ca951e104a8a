// A tap inside an open dialog, or on the dim around it, reaches only the dialog: the tap handlers
// of the page beneath (the sidebar's entries, a screen's tiles) must not react, or a tap on a
// form's tile would also leave the page it belongs to.
#include "support/sample_window.h"

#include <QQmlComponent>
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

class ModalDim : public ::testing::Test {
 protected:
  void open(bool closeOnTapOutside) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(testing::sampleWindowQml(800, 600, R"(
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
      })").toUtf8(),
                      QUrl(QStringLiteral("file:///modal_dim.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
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
  tapAt(QPoint(10, 10));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 2000));
  EXPECT_EQ(count("pageTaps"), 0);

  // Closed, the page takes taps again.
  tapAt(QPoint(10, 10));
  EXPECT_EQ(count("pageTaps"), 1);
}

}  // namespace
}  // namespace quorvel
