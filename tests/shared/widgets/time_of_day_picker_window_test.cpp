// The time picker in a window: a click on a number picks it, and the wheel turns a column, as well
// as a drag does.
#include "shared/widgets/time_of_day_picker.h"
#include "support/create_sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>
// Clicks go to the window as a QGuiApplication's would: Qt Test must not take it for a widgets
// application.
#undef QT_WIDGETS_LIB
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvel {
namespace {

// Opens the picker at 9:00 AM in a real window and hands each test the model behind it, so input
// goes in through the window and the result is read from the model.
class TimeOfDayPickerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window = testing::createSampleWindow(engine, 800, 600, R"(
      TimeOfDayPicker {
        objectName: "picker"
        helpText: "Opens at"
        startMinutes: 9 * 60
        Component.onCompleted: open()
      })", "time_picker");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The popup opens when the component completes; this gives it time to settle before items are
    // looked up by position and opacity.
    QTest::qWait(400);
    clock = window->findChild<TimeOfDayPickerModel*>();
    ASSERT_NE(clock, nullptr);
    // The expected times in the tests are counted from this start, so a different one stops the
    // test here.
    ASSERT_EQ(clock->text(), "9:00 AM");
  }

  QQuickItem* column(const char* name) const { return window->findChild<QQuickItem*>(QString::fromUtf8(name)); }

  // The shown number `text` in `column`.
  QQuickItem* number(QQuickItem* in, const QString& text) const {
    QQuickItem* found = nullptr;
    // Searches the item tree depth first and keeps the first match. A std::function is used
    // because the lambda has to call itself. Nearly transparent numbers are passed over, and null
    // comes back when nothing matches, which callers assert on.
    std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
      if (!found && item->isVisible() && item->opacity() > 0.2 && item->property("text").toString() == text &&
          item->inherits("QQuickText"))
        found = item;
      for (QQuickItem* child : item->childItems()) look(child);
    };
    look(in);
    return found;
  }

  QQmlEngine engine;
  // Declared after the engine so that it is destroyed before it; the model below belongs to the
  // window's objects and is only borrowed.
  std::unique_ptr<QQuickWindow> window;
  TimeOfDayPickerModel* clock = nullptr;
};

TEST_F(TimeOfDayPickerWindow, AClickOnANumberPicksIt) {
  QQuickItem* ten = number(column("hoursColumn"), QStringLiteral("10"));
  ASSERT_NE(ten, nullptr) << "10 shows below 9";
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier,
                    ten->mapToScene(QPointF(ten->width() / 2, ten->height() / 2)).toPoint());
  EXPECT_TRUE(QTest::qWaitFor([&] { return clock->hour12() == 10; }, 2000)) << clock->text().toStdString();

  // The minutes start at 00 and the column wraps round, so 59 is the neighbour above.
  QQuickItem* fiftyNine = number(column("minutesColumn"), QStringLiteral("59"));
  ASSERT_NE(fiftyNine, nullptr) << "59 shows above 00";
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier,
                    fiftyNine->mapToScene(QPointF(fiftyNine->width() / 2, fiftyNine->height() / 2)).toPoint());
  EXPECT_TRUE(QTest::qWaitFor([&] { return clock->minute() == 59; }, 2000)) << clock->text().toStdString();
  testing::saveRenderShot(window.get(), QStringLiteral("time_picker_clicked.png"));
}

TEST_F(TimeOfDayPickerWindow, TheWheelTurnsAColumn) {
  const auto turn = [&](const char* name, int delta) {
    QQuickItem* over = column(name);
    const QPointF at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
    // The angle delta counts 120 to a notch. The event is sent to the window rather than to the
    // column, so the position over the column's centre decides which one turns.
    QWheelEvent wheel(at, window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &wheel);
    QTest::qWait(50);
  };
  turn("minutesColumn", -120);
  turn("minutesColumn", -120);
  EXPECT_EQ(clock->text(), "9:02 AM");
  // A positive delta goes back a number: 9 becomes 8 while the two minutes already turned stay.
  turn("hoursColumn", 120);
  EXPECT_EQ(clock->text(), "8:02 AM");
}

}  // namespace
}  // namespace quorvel
