// Runs the menu import scenario program on a fresh folder: the result line names the counts, the
// stored menu holds the read dishes with the typed prices and the new price, and the history
// entry is marked imported.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace quorvel::testing {
namespace {

TEST(MenuImportScenario, APrintedMenuIsReadReviewedAndWrittenOnAFileBackedCloud) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess process;
  process.start(QStringLiteral(QUORVEL_MENU_IMPORT_SCENARIO), {folder.path()});
  ASSERT_TRUE(process.waitForFinished(240'000));
  const QString errors = QString::fromUtf8(process.readAllStandardError());
  const QStringList lines =
      QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  ASSERT_EQ(process.exitCode(), 0) << errors.toStdString() << lines.join('\n').toStdString();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front(), "result: Imported 5 menu items and 1 category. Updated 1 price.");

  std::map<QString, double> dishPrices;  // by name
  QStringList categories;
  QStringList statuses;
  for (const QString& line : lines.mid(1)) {
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(line.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    const QString collection = document.value("collection").toString();
    const QJsonObject data = document.value("data").toObject();
    if (collection == "menuItems")
      dishPrices[data.value("name").toString()] = data.value("basePrice").toDouble();
    else if (collection == "categories")
      categories << data.value("name").toString();
    else if (collection == "menuImportDrafts")
      statuses << document.value("status").toString();
  }
  const std::map<QString, double> expected{{"Fish Pie", 14.0},      {"Tomato Soup", 4.5}, {"Garlic Bread", 3.95},
                                           {"Prawn Cocktail", 7.25}, {"Market Fish", 17.5}, {"Lamb Shank", 19.0}};
  EXPECT_EQ(dishPrices, expected);
  categories.sort();
  EXPECT_EQ(categories, (QStringList{"Mains", "Starters"}));
  EXPECT_EQ(statuses, QStringList{"imported"});
}

}  // namespace
}  // namespace quorvel::testing
