#include "core/format/bidi_isolate.h"

#include <QTextLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const QString kFsi(QChar(0x2068));
const QString kPdi(QChar(0x2069));
const QString kTable3 = QString::fromUtf8("\u0637\u0627\u0648\u0644\u0629 3");  // "Table 3" in Arabic

TEST(BidiIsolate, OnlyTextThatCanReorderIsWrapped) {
  struct Case {
    const char* what;
    QString text;
    QString isolated;
  };
  const QString hebrew = QString::fromUtf8("\u05E9\u05D5\u05DC\u05D7\u05DF 4");
  const QString arabicDigits = QString::fromUtf8("\u0663");
  const Case cases[] = {
      {"latin", QStringLiteral("Table 3"), QStringLiteral("Table 3")},
      {"greek and emoji", QString::fromUtf8("\u03A4\u03C1\u03B1\u03C0\u03AD\u03B6\u03B9 \xF0\x9F\x8D\x95"),
       QString::fromUtf8("\u03A4\u03C1\u03B1\u03C0\u03AD\u03B6\u03B9 \xF0\x9F\x8D\x95")},
      {"digits only", QStringLiteral("12"), QStringLiteral("12")},
      {"empty", QString(), QString()},
      {"arabic", kTable3, kFsi + kTable3 + kPdi},
      {"hebrew", hebrew, kFsi + hebrew + kPdi},
      {"arabic-indic digit", arabicDigits, kFsi + arabicDigits + kPdi},
      // A name's own controls are dropped: an override or a stray pop would reach past the
      // isolate into our sentence.
      {"override", QString::fromUtf8("Bar\u202E 1"), kFsi + QStringLiteral("Bar 1") + kPdi},
      {"stray pop", QString::fromUtf8("A\u2069\u202C B"), kFsi + QStringLiteral("A B") + kPdi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isolated(c.text), c.isolated);
    EXPECT_EQ(isolated(c.text.toStdString()), c.isolated.toStdString());
  }
}

// Where each character of `text` lands on one line laid out as a screen's Text does, with the
// paragraph's direction taken from the text.
std::vector<double> xOfEach(const QString& text) {
  QTextLayout layout(text);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(2000);
  layout.endLayout();
  std::vector<double> xs;
  for (int i = 0; i < text.size(); ++i) xs.push_back(line.cursorToX(i));
  return xs;
}

// "طاولة 3  9:11 AM": set in as it is, the Arabic name makes the whole row right-to-left and the
// clock lands on the left ("AM 9:11 3 طاولة"); isolated, the row stays in our order.
TEST(BidiIsolate, AnIsolatedNameKeepsTheSentenceInItsOrder) {
  const auto clockRightOfName = [](const QString& name) {
    const QString row = name + QStringLiteral("  9:11 AM");
    const std::vector<double> xs = xOfEach(row);
    const double clock = xs[row.indexOf(QLatin1Char('9'))];
    for (int i = 0; i < name.size(); ++i)
      if (xs[i] > clock) return false;
    return true;
  };
  EXPECT_FALSE(clockRightOfName(kTable3)) << "the fault this guards against";
  EXPECT_TRUE(clockRightOfName(isolated(kTable3)));
}

}  // namespace
}  // namespace quorvel
