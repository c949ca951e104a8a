// Runs the menu scenario program on a fresh folder: the menu after the restore is the menu
// before Delete Menu, and the import merges by name.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace quorvel::testing {
namespace {

TEST(MenuScenario, ARestoredMenuIsTheDeletedOneAndAnImportMergesByName) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess process;
  process.start(QStringLiteral(QUORVEL_MENU_SCENARIO), {folder.path()});
  ASSERT_TRUE(process.waitForFinished(240'000));
  const QString errors = QString::fromUtf8(process.readAllStandardError());
  ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  ASSERT_EQ(process.exitCode(), 0) << errors.toStdString();

  std::map<QString, QStringList> stages;
  QString stage;
  QStringList extra;
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QStringLiteral("== ")))
      stage = line.mid(3);
    else if (line.startsWith(QStringLiteral("import counts:")))
      extra << line;
    else
      stages[stage] << line;
  }
  const QStringList before = stages[QStringLiteral("before delete")];
  ASSERT_FALSE(before.isEmpty());
  EXPECT_TRUE(before.filter(QStringLiteral("menuItems d_soup ")).size() == 1) << before.join('\n').toStdString();
  EXPECT_TRUE(stages[QStringLiteral("after delete")].isEmpty());
  EXPECT_EQ(stages[QStringLiteral("after restore")], before);
  EXPECT_EQ(extra, QStringList{QStringLiteral("import counts: categories 1, choices 0, items 1, prices 1")});
  const QStringList imported = stages[QStringLiteral("after import")];
  EXPECT_EQ(imported.size(), before.size() + 2);  // Desserts and the brownie
  EXPECT_EQ(imported.filter(QStringLiteral("\"basePrice\":10.0")).size(), 1);  // the burger's new price
  EXPECT_TRUE(imported.filter(QStringLiteral("d_soup2")).isEmpty());  // already on the menu
}

}  // namespace
}  // namespace quorvel::testing
