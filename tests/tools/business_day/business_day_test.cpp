/*
 * Runs the business_day program as a separate process for each case and checks its exit code, and
 * for answered questions the line it prints. The London cases pin down closing, day change and
 * cash-out around the clock changes; the others cover how bad input is refused.
 */
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

struct Outcome {
  // -1 stands for a process that did not exit normally, which no case expects.
  int exitCode;
  QString line;
};

Outcome runTool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(QUORVEL_BUSINESS_DAY), arguments);
  // An EXPECT, because Google Test's ASSERT macros cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(process.waitForFinished(60'000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

// Saturday runs late, past 01:00 into Sunday; every other day 10:00 to 22:00.
const QString kHours = QStringLiteral(
    R"({"mon":{"open":600,"close":1320},"tue":{"open":600,"close":1320},"wed":{"open":600,"close":1320},)"
    R"("thu":{"open":600,"close":1320},"fri":{"open":600,"close":1320},"sat":{"open":1080,"close":90},)"
    R"("sun":{"open":600,"close":1320}})");

TEST(BusinessDayTool, AnswersInLondonAcrossBothOf2026sChanges) {
  if (!QTimeZone(QByteArrayLiteral("Europe/London")).isValid()) GTEST_SKIP() << "no time zone data";
  struct Case {
    QStringList arguments;
    QString expected;
  };
  // The hours are minutes from midnight. Saturday's close of 90 is below its open of 1080, so it
  // means 01:30 on Sunday. In autumn the first 01:30 is 00:30 UTC and the second 01:30 UTC, which
  // is why cash-out at 00:45 UTC is still notYet.
  const Case cases[] = {
      // Spring: 01:30 on Sunday 29 March never shows; the day closes when the clocks go forward.
      {{"closing", "2026-03-28"}, "2026-03-29T01:00:00.000000Z"},
      {{"new-day", "2026-03-29T00:59:59Z"}, "2026-03-28"},
      {{"new-day", "2026-03-29T01:00:00Z"}, "2026-03-29"},
      {{"cash-out", "2026-03-28", "2026-03-29T00:59:59Z"}, "notYet"},
      {{"cash-out", "2026-03-28", "2026-03-29T01:00:00Z"}, "ask"},
      {{"next-opening", "2026-03-28"}, "2026-03-29T09:00:00.000000Z"},
      {{"cash-out", "2026-03-28", "2026-03-29T09:00:00Z"}, "force"},
      // Autumn: 01:30 on Sunday 25 October shows twice; the day closes at the second.
      {{"closing", "2026-10-24"}, "2026-10-25T01:30:00.000000Z"},
      {{"new-day", "2026-10-25T01:29:59Z"}, "2026-10-24"},
      {{"cash-out", "2026-10-24", "2026-10-25T00:45:00Z"}, "notYet"},
      {{"next-opening", "2026-10-24"}, "2026-10-25T10:00:00.000000Z"},
      // Summer time: 10:00 in London is 09:00 UTC.
      {{"closing", "2026-07-01"}, "2026-07-01T21:00:00.000000Z"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = runTool(QStringList{kHours, QStringLiteral("Europe/London")} + c.arguments);
    EXPECT_EQ(outcome.exitCode, 0) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(outcome.line, c.expected) << c.arguments.join(' ').toStdString();
  }
}

TEST(BusinessDayTool, RefusesBadInput) {
  struct Case {
    QStringList arguments;
    int exitCode;
  };
  // Code 2 covers a wrong argument count or an unknown operation, code 1 a value that fails to
  // parse. The operation's name is looked at last, so "tomorrow" gives 2 only because its hours
  // and zone are valid.
  const Case cases[] = {
      {{kHours, "UTC", "closing"}, 2},
      {{kHours, "UTC", "cash-out", "2026-03-03"}, 2},
      {{kHours, "UTC", "tomorrow", "2026-03-03"}, 2},
      {{kHours, "UTC", "closing", "tuesday"}, 1},
      {{kHours, "Nowhere/Atlantis", "closing", "2026-03-03"}, 1},
      {{"{\"mon\": null}", "UTC", "closing", "2026-03-03"}, 1},
      {{"not json", "UTC", "closing", "2026-03-03"}, 1},
      {{kHours, "UTC", "new-day", "noon"}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(runTool(c.arguments).exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
}

}  // namespace
}  // namespace quorvel::testing
