// Runs the menu reading program on a fresh folder and on one file of it.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// What one run of the program left behind: its exit code and both output streams as text.
struct ToolRun {
  int exitCode = -1;
  QString out;
  QString errors;
};

// Runs the program to its end and gives it up to ten minutes. The checks are EXPECT because ASSERT
// can't be used in a function that returns a value, so the test goes on after a failure here.
ToolRun runTool(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(QUORVEL_MENU_READING), args);
  EXPECT_TRUE(process.waitForFinished(600'000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(MenuReadingTool, ReadsTheGeneratedMenusWithAScoreEachAndOneFileAlone) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const ToolRun all = runTool({folder.path()});
  ASSERT_EQ(all.exitCode, 0) << all.errors.toStdString() << all.out.toStdString();
  // Fits only a score out of 40 dishes and 5 categories, so a change in the generated menu's size
  // makes the count of score lines below fail.
  const QRegularExpression scoreLine(QStringLiteral(R"(score: dishes (\d+)/40 right, categories (\d)/5, lost (\d+))"));
  auto matches = scoreLine.globalMatch(all.out);
  int scores = 0;
  while (matches.hasNext()) {
    const auto match = matches.next();
    ++scores;
    // Up to four of the 40 dishes may be misread, but all five categories must be found. The lost
    // count is matched without a limit.
    EXPECT_GE(match.captured(1).toInt(), 36) << all.out.toStdString();
    EXPECT_EQ(match.captured(2).toInt(), 5);
  }
  // One score for each of the three generated files. Without this check the loop above would pass
  // on output that holds no score at all.
  EXPECT_EQ(scores, 3) << all.out.toStdString();
  EXPECT_TRUE(all.out.contains(QStringLiteral("## ")));

  const QString pdf = QDir(folder.path()).filePath(QStringLiteral("menu_text.pdf"));
  // Reads the PDF the first run wrote, so that run must come first.
  const ToolRun one = runTool({QStringLiteral("--read"), pdf});
  EXPECT_EQ(one.exitCode, 0) << one.errors.toStdString();
  EXPECT_TRUE(one.out.startsWith(QStringLiteral("== ") + pdf)) << one.out.toStdString();
  EXPECT_FALSE(one.out.contains(QStringLiteral("score:")));
}

TEST(MenuReadingTool, ScoresTheNamedLayoutsWithTheirTruthBeside) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const ToolRun run = runTool({QStringLiteral("--corpus"), QStringLiteral("pdf"), folder.path(), QStringLiteral("one_column"),
                               QStringLiteral("three_columns_footer")});
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString() << run.out.toStdString();
  const QDir dir(folder.path());
  EXPECT_TRUE(dir.exists(QStringLiteral("one_column.pdf")));
  QFile truth(dir.filePath(QStringLiteral("three_columns_footer.truth.tsv")));
  ASSERT_TRUE(truth.open(QIODevice::ReadOnly));
  // A truth line is category, dish and price with tabs between them, and the price keeps two
  // decimals.
  EXPECT_TRUE(truth.readAll().startsWith("Starters\tTomato Soup\t4.50\n"));
  EXPECT_TRUE(run.out.contains(QStringLiteral("== three_columns_footer pdf\n"))) << run.out.toStdString();
  // Two layouts in one form give two score lines. Any number right out of 30 passes here; only the
  // shape of the line is fixed.
  EXPECT_EQ(run.out.count(QRegularExpression(QStringLiteral(R"(score: \d+/30 right \(\d+%\), \d+ wrong prices unmarked)"))), 2)
      << run.out.toStdString();
  // The table row is stricter than the score line: no wrong price may go unmarked in this layout.
  EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral(R"(\| one_column \| pdf \| \d+/30 \(\d+%\) \| 0 \|)"))))
      << run.out.toStdString();
  // An unknown form is a wrong call, exit code 2, not a failed reading.
  EXPECT_EQ(runTool({QStringLiteral("--corpus"), QStringLiteral("faxes"), folder.path()}).exitCode, 2);
}

TEST(MenuReadingTool, SaysWhatItCouldNotRead) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString broken = QDir(folder.path()).filePath(QStringLiteral("broken.pdf"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4\nnot really");
  // The bytes must be on disk before the program starts, as it opens the file from its own
  // process.
  file.close();
  const ToolRun unread = runTool({QStringLiteral("--read"), broken});
  EXPECT_EQ(unread.exitCode, 1);
  EXPECT_TRUE(unread.out.contains(QStringLiteral("not read: This PDF couldn't be read."))) << unread.out.toStdString();

  // Code 2 covers no arguments, an option without its file and a file that can't be opened. The
  // broken PDF above opened but could not be read, hence its code 1.
  EXPECT_EQ(runTool({}).exitCode, 2);
  EXPECT_EQ(runTool({QStringLiteral("--read")}).exitCode, 2);
  EXPECT_EQ(runTool({QStringLiteral("--read"), QDir(folder.path()).filePath(QStringLiteral("missing.pdf"))}).exitCode, 2);
}

}  // namespace
}  // namespace quorvel::testing
