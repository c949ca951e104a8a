#include "shared/widgets/row_list.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

struct Row {
  QString key;
  QString label;
  int amount = 0;
  bool operator==(const Row&) const = default;
};

RowList<Row> makeList() {
  return RowList<Row>({{"key", [](const Row& r) { return QVariant(r.key); }},
                       {"label", [](const Row& r) { return QVariant(r.label); }},
                       {"amount", [](const Row& r) { return QVariant(r.amount); }}},
                      [](const Row& r) { return r.key; });
}

std::vector<Row> rowsOf(const std::string& keys) {
  std::vector<Row> rows;
  for (const char c : keys) rows.push_back({QString(QChar(c)), QStringLiteral("label ") + QChar(c), int(c)});
  return rows;
}

QString keysOf(const QAbstractListModel& model) {
  QString keys;
  for (int i = 0; i < model.rowCount(); ++i) keys += model.data(model.index(i), Qt::UserRole + 1).toString();
  return keys;
}

// Every change of order, membership and count ends with the new list shown, through edits
// that Qt's model tester checks as they happen.
TEST(RowList, ShowsEachNewListThroughConsistentEdits) {
  struct Case {
    std::string from, to;
  };
  const std::vector<Case> cases = {
      {"", "abc"},     {"abc", ""},     {"abc", "abc"},   {"abc", "cba"},   {"abcdef", "afbecd"},
      {"abc", "xaybz"}, {"abcde", "be"}, {"abcde", "edxa"}, {"ab", "ba"},      {"abcdefgh", "hgfedcba"},
  };
  for (const Case& c : cases) {
    auto list = makeList();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.replace(rowsOf(c.from));
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&list, &RowListModel::countChanged);
    list.replace(rowsOf(c.to));
    EXPECT_EQ(keysOf(list), QString::fromStdString(c.to)) << c.from << " -> " << c.to;
    EXPECT_EQ(list.property("count").toInt(), int(c.to.size()));
    EXPECT_EQ(resets.count(), 0) << c.from << " -> " << c.to;
    EXPECT_EQ(counts.count(), c.from.size() == c.to.size() ? 0 : 1) << c.from << " -> " << c.to;
  }
}

// A kept row is moved, not removed and inserted, and only its changed roles are told: a delegate
// keeps its state and only what changed is drawn again.
TEST(RowList, AKeptRowMovesAndTellsOnlyItsChangedRoles) {
  auto list = makeList();
  list.replace(rowsOf("abc"));
  QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
  QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
  QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

  std::vector<Row> next = rowsOf("cab");
  next[0].amount = 7;
  list.replace(next);
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(moved.count(), 1);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
  EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::UserRole + 3});

  changed.clear();
  list.replace(next);
  EXPECT_EQ(changed.count(), 0) << "the same list again changes nothing";
  EXPECT_EQ(list.at(0)->amount, 7);
  EXPECT_EQ(list.at(3), nullptr);
  EXPECT_EQ(list.at(-1), nullptr);
}

// New rows in a run go in with one insert, and a run of gone rows leaves with one removal.
TEST(RowList, RunsOfNewAndGoneRowsAreOneEditEach) {
  auto list = makeList();
  list.replace(rowsOf("abcdefg"));
  QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
  list.replace(rowsOf("axyzg"));
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(keysOf(list), "axyzg");
}

// Keys must be unique; a list that repeats one is still shown whole, afresh.
TEST(RowList, AListWithARepeatedKeyIsShownAfresh) {
  auto list = makeList();
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.replace(rowsOf("abc"));
  QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
  list.replace(rowsOf("abca"));
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(keysOf(list), "abca");
  list.replace(rowsOf("ca"));
  EXPECT_EQ(keysOf(list), "ca");
}

// A delegate that binds to its row (as the kit's cards hand it on) shows a row's changed role
// without being made again.
TEST(RowList, ADelegateBoundToItsRowFollowsAChangedRole) {
  auto list = makeList();
  list.replace(rowsOf("ab"));
  QQmlEngine engine;
  engine.rootContext()->setContextProperty(QStringLiteral("rowList"), &list);
  QQmlComponent component(&engine);
  component.setData("import QtQuick\n"
                    "Column { Repeater { model: rowList; delegate: Loader {\n"
                    "  required property var model\n"
                    "  sourceComponent: Text { property var row; objectName: 'row'; text: row ? row.label : '' }\n"
                    "  onLoaded: item.row = model } } }",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  // Delegates hang from their items, not as object children.
  const auto rowItems = [&] {
    QList<QQuickItem*> found, open{qobject_cast<QQuickItem*>(root.get())};
    while (!open.isEmpty()) {
      QQuickItem* item = open.takeFirst();
      if (item->objectName() == QStringLiteral("row")) found << item;
      open << item->childItems();
    }
    return found;
  };
  const auto texts = [&] {
    QStringList shown;
    for (QQuickItem* text : rowItems()) shown << text->property("text").toString();
    shown.sort();
    return shown;
  };
  const QList<QQuickItem*> before = rowItems();
  ASSERT_EQ(texts(), (QStringList{"label a", "label b"}));
  std::vector<Row> next = rowsOf("ab");
  next[1].label = QStringLiteral("label b, changed");
  list.replace(next);
  EXPECT_EQ(texts(), (QStringList{"label a", "label b, changed"}));
  EXPECT_EQ(rowItems(), before) << "the delegates are the same ones";
}

}  // namespace
}  // namespace quorvel
