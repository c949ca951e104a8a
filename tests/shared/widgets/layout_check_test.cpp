// The render tests' layout check must see each kind of fault it promises, and pass a sound page:
// a check that quietly passes everything would let every screen's layout go unwatched.
#include "support/layout_check.h"
#include "support/create_sample_window.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

// Each test lays a small QML body out in a real 400x300 window and reads the faults back as text,
// which anyHas then searches.
class LayoutCheck : public ::testing::Test {
 protected:
  QStringList faultsOf(const char* body) {
    window = testing::createSampleWindow(engine, 400, 300, body, "layout_check");
    if (!window) return {};
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Gives the items time to finish their layout after the window appears, since faults are read
    // from their final positions.
    QTest::qWait(50);
    return testing::layoutFaults(window.get());
  }

  // Both parts must occur in the same fault. The name is matched with its quotes, so "over" isn't
  // found inside the word overlaps.
  static bool anyHas(const QStringList& faults, const QString& name, const QString& what) {
    for (const QString& fault : faults)
      if (fault.contains(QStringLiteral("\"%1\"").arg(name)) && fault.contains(what)) return true;
    return false;
  }

  // Declared before the window so that it is destroyed after it, as the window's QML objects need
  // their engine.
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(LayoutCheck, ASoundPageHasNoFaults) {
  const QStringList faults = faultsOf(R"(
    Column {
      x: 20; y: 20; spacing: 12
      Button { objectName: "first"; text: "Save"; width: 120; height: 48 }
      Button { objectName: "second"; text: "Cancel"; width: 120; height: 48 }
      Text { width: 300; text: "A long line that is allowed to be cut short"; elide: Text.ElideRight; property bool elideAllowed: true }
    })");
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LayoutCheck, EachKindOfFaultIsNamed) {
  // Each item breaks one rule by its numbers: offWindow ends at 360 + 120 = 480 of 400, clipped at
  // 30 + 48 = 78 of 60, and under and over share an area of 40 by 28.
  const QStringList faults = faultsOf(R"(
    Button { objectName: "offWindow"; text: "Far"; x: 360; y: 20; width: 120; height: 48 }
    Item {
      x: 20; y: 100; width: 60; height: 60; clip: true
      Button { objectName: "clipped"; text: "Cut"; y: 30; width: 50; height: 48 }
    }
    Button { objectName: "under"; text: "One"; x: 120; y: 100; width: 100; height: 48 }
    Button { objectName: "over"; text: "Two"; x: 180; y: 120; width: 100; height: 48 }
    Text { objectName: "cutName"; x: 20; y: 200; width: 60; elide: Text.ElideRight; text: "A name far too long for its place" }
    Button { objectName: "tiny"; text: "x"; x: 300; y: 200; width: 20; height: 20 })");
  const struct {
    const char* item;
    const char* fault;
  } expected[] = {
      {"offWindow", "reaches outside the 400x300 window"},
      {"clipped", "is cut by"},
      {"under", "overlaps"},
      {"cutName", "is cut with an ellipsis"},
      {"tiny", "is smaller than the"},
  };
  // EXPECT rather than ASSERT, so one missing fault doesn't hide the others.
  for (const auto& c : expected)
    EXPECT_TRUE(anyHas(faults, QString::fromUtf8(c.item), QString::fromUtf8(c.fault)))
        << c.item << ": " << c.fault << "\nfound:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace quorvel
