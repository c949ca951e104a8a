// Runs the menu import scenario program on fresh folders: the short test page is read, reviewed
// and written (the result line names the counts, the stored menu holds the read dishes with the
// typed prices and the new price, the history entry is marked imported); a page that can't be
// read stops the import before the write with a non-zero exit and the menu as it was.
#include "support/menu_import_story.h"
#include "support/menu_test_page.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::testing {
namespace {

struct ScenarioRun {
  int exitCode = -1;
  QString errors;
  std::string firstLine;
  StoredMenu menu;
  std::vector<std::string> historyLines;
};

ScenarioRun runScenario(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(QUORVEL_MENU_IMPORT_SCENARIO), arguments);
  ScenarioRun run;
  if (!process.waitForFinished(240'000)) {
    process.kill();
    process.waitForFinished();
    run.errors = "timed out";
    return run;
  }
  run.errors = QString::fromUtf8(process.readAllStandardError());
  if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
  const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (lines.isEmpty()) return run;
  run.firstLine = lines.front().toStdString();
  std::vector<std::string> documents;
  for (const QString& line : lines.mid(1)) {
    documents.push_back(line.toStdString());
    if (line.contains(R"("collection":"menuImportDrafts")")) run.historyLines.push_back(line.toStdString());
  }
  run.menu = readStoredMenu(documents);
  return run;
}

TEST(MenuImportScenario, ThePrintedPageIsReadReviewedAndWrittenOnAFileBackedCloud) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const ScenarioRun run = runScenario({folder.path()});
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString() << run.firstLine;
  EXPECT_EQ(run.firstLine, "result: Imported 5 menu items and 1 category. Updated 1 price.");

  const std::map<std::string, double> typed{{"Garlic Bread", 3.95}, {"Market Fish", 17.5}};
  ASSERT_EQ(run.menu.dishes.size(), shortMenuDishes().size());
  for (const PrintedDish& printed : shortMenuDishes()) {
    SCOPED_TRACE(printed.name);
    const auto stored = run.menu.dishes.find(printed.name);
    ASSERT_NE(stored, run.menu.dishes.end());
    EXPECT_EQ(stored->second.stored, 1);
    EXPECT_EQ(stored->second.category, printed.category);
    EXPECT_DOUBLE_EQ(stored->second.price, printed.pence ? double(printed.pence) / 100 : typed.at(printed.name));
  }
  for (const char* category : {"Starters", "Mains"}) EXPECT_EQ(std::ranges::count(run.menu.categories, category), 1) << category;
  ASSERT_EQ(run.historyLines.size(), 1u);
  EXPECT_NE(run.historyLines[0].find(R"("status":"imported")"), std::string::npos) << run.historyLines[0];
  EXPECT_TRUE(QFile::exists(folder.filePath("cloud.sqlite")));
}

TEST(MenuImportScenario, AnUnreadablePageStopsBeforeTheWriteWithAFailingExit) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString junk = folder.filePath("menu.pdf");
  {
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a menu");
  }
  const ScenarioRun run = runScenario({folder.filePath("run"), junk});
  EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
  EXPECT_EQ(run.firstLine,
            "stopped: Couldn't read the menu: This PDF couldn't be read. Save it again without a password, or use photos.");
  ASSERT_EQ(run.menu.dishes.size(), 1u);
  EXPECT_EQ(run.menu.dishes.begin()->first, "Fish Pie");
  EXPECT_EQ(run.menu.dishes.begin()->second.price, kStoredFishPiePrice);
  EXPECT_TRUE(run.historyLines.empty());
}

}  // namespace
}  // namespace quorvel::testing
