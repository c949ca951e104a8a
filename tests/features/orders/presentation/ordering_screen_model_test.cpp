#include "features/takeout/presentation/takeout_dialog_model.h"
#include "ordering_screen_fixture.h"
#include "ordering_test_support.h"
#include "shared/widgets/app_action.h"
#include "support/list_edits.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quorvel {
namespace {

using testing::ListEdits;
using testing::menuCategory;
using testing::menuDish;
using testing::planTable;

const std::vector<MenuCategoryModel> kCategories{menuCategory("mains", "Mains", 0xFF2563EB, 0),
                                                 menuCategory("drinks", "Drinks", 0xFF0F9D58, 1)};

std::vector<MenuItemModel> kDishes() {
  return {menuDish("burger", "Burger", "mains", 9, {}, "Beef patty, brioche bun"),
          menuDish("cola", "Cola", "drinks", 2.5),
          menuDish("soup", "Soup of the day", "mains", 5, {}, "Ask the kitchen"),
          menuDish("off", "Lobster", "mains", 30, {}, "", /*available=*/false),
          menuDish("stray", "Stray Dish", "gone-category", 4)};
}

// The items under `root` whose object name starts with `prefix`, by name (a Repeater's delegates
// hang from their visual parent, not as object children).
std::map<QString, QQuickItem*> itemsNamed(QQuickItem* root, const QString& prefix) {
  std::map<QString, QQuickItem*> found;
  QList<QQuickItem*> open{root};
  while (!open.isEmpty()) {
    QQuickItem* item = open.takeFirst();
    if (item->objectName().startsWith(prefix)) found.emplace(item->objectName(), item);
    open << item->childItems();
  }
  return found;
}

class OrderingScreenTest : public testing::OrderingScreenFixture {};

TEST_F(OrderingScreenTest, TablesTakeoutAndTheDraftsTable) {
  tables_ = {planTable("t4", "T4"), planTable("t1", "T1")};
  open();
  feedMenu(kDishes(), kCategories);
  // No table chosen yet: "Step 1", the selector open, the select-table prompt.
  EXPECT_TRUE(model_->selectorOpen());
  EXPECT_EQ(model_->headerKind(), OrderingScreenModel::NoTableHeader);
  EXPECT_EQ(model_->headerStatus(), "Step 1");
  EXPECT_EQ(model_->headerTitle(), "Tap to choose table");
  EXPECT_EQ(model_->body(), OrderingScreenModel::ChooseTableBody);
  EXPECT_EQ(model_->emptyMessage(), "Select a table above to start adding items.");
  const std::vector<TableChoiceRow>& choices = model_->tableChoices()->rows();
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].name, "Takeout");
  EXPECT_TRUE(choices[0].takeout);
  EXPECT_EQ(choices[0].status, "");
  EXPECT_EQ(choices[1].status, "Loading...");  // reservations not known yet
  reserved_.add({"t4"});
  settle();
  EXPECT_EQ(model_->tableChoices()->at(1)->status, "Reserved");

  // Choosing a table repaints its own row only.
  ListEdits edits(model_->tableChoices());
  choose("t4");
  EXPECT_EQ(edits.changedRows(), std::set<int>{1});
  EXPECT_FALSE(edits.reshaped());
  EXPECT_TRUE(model_->tableChoices()->at(1)->current);
  EXPECT_FALSE(model_->selectorOpen());
  EXPECT_EQ(model_->headerKind(), OrderingScreenModel::TableHeader);
  EXPECT_EQ(model_->headerTitle(), "T4");
  EXPECT_EQ(model_->body(), OrderingScreenModel::GridBody);
  EXPECT_EQ(model_->countLine(), "0 items in cart");
  EXPECT_EQ(model_->emptyMessage(), "No items added yet.");
  model_->toggleSelector();
  EXPECT_EQ(model_->countLine(), "");  // hidden while the selector is open
  model_->toggleSelector();

  // A draft on a table that left the plan behaves as if none was chosen.
  flow()->selectTable("t9");
  settle();
  EXPECT_EQ(model_->headerKind(), OrderingScreenModel::NoTableHeader);
  EXPECT_EQ(model_->body(), OrderingScreenModel::ChooseTableBody);
  EXPECT_FALSE(model_->canConfirm());
}

TEST_F(OrderingScreenTest, NoTablesOffersTakeoutOnly) {
  tables_ = {};
  open();
  feedMenu(kDishes(), kCategories);
  ASSERT_EQ(model_->tableChoices()->rowCount(), 1);
  EXPECT_EQ(model_->body(), OrderingScreenModel::AddTableBody);
  EXPECT_EQ(model_->promptTitle(), "Add a table before taking orders");
  EXPECT_EQ(model_->promptAction(), "Go to Tables");
  std::vector<QString> went;
  model_->setNavigator([&went](QString route) { went.push_back(route); });
  model_->promptPressed();
  EXPECT_EQ(went, std::vector<QString>{"/tables"});
  choose("takeout");
  EXPECT_EQ(model_->body(), OrderingScreenModel::GridBody);
  EXPECT_EQ(model_->headerKind(), OrderingScreenModel::TakeoutHeader);
}

TEST_F(OrderingScreenTest, SearchChipsAndHints) {
  open();
  feedMenu(kDishes(), kCategories);
  choose("t1");
  // Unavailable dishes never show; the stray dish files under "Uncategorized".
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"burger", "cola", "soup", "stray"}));
  EXPECT_EQ(chipKeys(), (std::vector<std::string>{"All*", "__favourites__", "mains", "drinks", "Uncategorized"}));
  model_->setSearchQuery("BRIOCHE");  // only in the description, other case
  EXPECT_EQ(shownIds(), std::vector<std::string>{"burger"});
  model_->setSearchQuery("");

  // Favourites: the hint with a blank search, the no-results hint with a search.
  model_->tapChip("__favourites__");
  EXPECT_EQ(model_->body(), OrderingScreenModel::NoFavouritesBody);
  EXPECT_EQ(model_->promptTitle(), "No favourites yet");
  model_->setSearchQuery("x");
  EXPECT_EQ(model_->body(), OrderingScreenModel::NoResultsBody);
  EXPECT_EQ(model_->promptTitle(), "No items match. Try a different search or category.");
  model_->setSearchQuery("");
  setFavourites({"cola"});
  EXPECT_EQ(shownIds(), std::vector<std::string>{"cola"});
  EXPECT_TRUE(model_->dishes()->tiles()[0].favourite);

  // A chosen category that vanishes: no chip selected, no results until another chip.
  model_->tapChip("drinks");
  EXPECT_EQ(shownIds(), std::vector<std::string>{"cola"});
  feedMenu(kDishes(), {kCategories[0]});
  EXPECT_EQ(chipKeys(), (std::vector<std::string>{"All", "__favourites__", "mains", "Uncategorized"}));
  EXPECT_EQ(model_->body(), OrderingScreenModel::NoResultsBody);
  model_->tapChip("All");
  EXPECT_EQ(model_->body(), OrderingScreenModel::GridBody);

  // Every dish unavailable: the no-results hint, not the empty-menu prompt.
  std::vector<MenuItemModel> off = kDishes();
  for (MenuItemModel& dish : off) dish.isAvailable = false;
  feedMenu(off, kCategories);
  EXPECT_EQ(model_->body(), OrderingScreenModel::NoResultsBody);
  feedMenu({}, kCategories);
  EXPECT_EQ(model_->body(), OrderingScreenModel::EmptyMenuBody);
  EXPECT_EQ(model_->promptAction(), "Go to Menu");
}

// A chip row changes only where a chip does: typing never touches it, a tap repaints the chips
// that lose and gain the selection, a renamed category its own chip.
TEST_F(OrderingScreenTest, ChipsChangeWithTheMenuAndTheChipNotWithTheSearch) {
  open();
  feedMenu(kDishes(), kCategories);
  choose("t1");
  ListEdits edits(model_->chips());
  for (const char* query : {"c", "co", "x", ""}) model_->setSearchQuery(query);
  EXPECT_EQ(edits.changedRows(), std::set<int>{});
  model_->tapChip("drinks");
  EXPECT_EQ(edits.changedRows(), (std::set<int>{0, 3}));
  EXPECT_EQ(chipKeys(), (std::vector<std::string>{"All", "__favourites__", "mains", "drinks*", "Uncategorized"}));
  edits.clear();
  std::vector<MenuCategoryModel> renamed = kCategories;
  renamed[0].name = "Big Plates";
  feedMenu(kDishes(), renamed);
  EXPECT_EQ(edits.changedRows(), std::set<int>{2});
  EXPECT_FALSE(edits.reshaped());
  EXPECT_EQ(model_->chipList()[2].label, "Big Plates");
}

TEST_F(OrderingScreenTest, PopularChipFollowsItsSnapshot) {
  open();
  feedMenu(kDishes(), kCategories);
  choose("t1");
  // Tapping Popular while nothing ranked is on sale: "All" stays selected with every dish.
  setRanking({"off"});
  EXPECT_EQ(chipKeys()[2], "mains");  // no Popular chip
  model_->tapChip("__popular__");
  EXPECT_EQ(chipKeys()[0], "All*");
  EXPECT_EQ(shownIds().size(), 4u);

  setRanking({"soup", "cola"});
  EXPECT_EQ(chipKeys()[2], "__popular__");
  model_->tapChip("__popular__");
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"soup", "cola"}));  // in rank order
  // The ranking empties: the chip stays while it is in effect, the grid keeps its snapshot and
  // the badges follow the live ranking.
  setRanking({});
  EXPECT_EQ(chipKeys()[2], "__popular__*");
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"soup", "cola"}));
  EXPECT_FALSE(model_->dishes()->tiles()[0].popular);
}

TEST_F(OrderingScreenTest, FailedCategoriesStillShowTheDishes) {
  open();
  feedDishes(kDishes());
  EXPECT_EQ(model_->menuFact()->state(), AsyncFact::Loading);  // categories still loading hold the menu
  failCategories();
  choose("t1");
  EXPECT_EQ(model_->menuFact()->state(), AsyncFact::Known);
  EXPECT_EQ(model_->categoriesWarning(),
            "Couldn't load the categories. Some dishes may not ask all their choices.");
  EXPECT_EQ(chipKeys(), (std::vector<std::string>{"All*", "__favourites__"}));
  for (const DishTile& tile : model_->dishes()->tiles()) {
    EXPECT_TRUE(tile.hasChoices);
    EXPECT_TRUE(tile.pill.isEmpty());
    EXPECT_EQ(tile.color, QColor::fromRgba(0xFF64748B));
  }
}

TEST_F(OrderingScreenTest, DishTapsAddLinesAndTheSummaryFollows) {
  open();
  feedMenu({menuDish("cola", "Cola", "drinks", 2.5), menuDish("pizza", "Pizza", "mains", 10, {"size"})}, kCategories);
  choose("t1");
  EXPECT_FALSE(model_->canClear());
  EXPECT_FALSE(model_->canConfirm());
  model_->tapDish("cola");  // no choices: added at once
  model_->tapDish("cola");  // equal lines merge
  settle();
  ASSERT_EQ(draft().items.size(), 1u);
  EXPECT_EQ(draft().items[0].quantity, 2);
  EXPECT_EQ(draft().items[0].category, "Drinks");
  EXPECT_EQ(model_->countLine(), "2 items in cart");

  // With choices the dialog answers; Cancel adds nothing.
  std::vector<std::string> asked;
  std::optional<DishChoicesResult> answer;
  model_->setAskDishChoices([&](MenuItemModel dish, std::optional<MenuCategoryModel> category) -> QCoro::Task<std::optional<DishChoicesResult>> {
    asked.push_back(dish.id + "/" + (category ? category->id : "-"));
    co_return answer;
  });
  model_->tapDish("pizza");
  settle();
  EXPECT_EQ(draft().items.size(), 1u);
  answer = DishChoicesResult{{{"size", "Size", "l", "Large", 2}}, "well done"};
  model_->tapDish("pizza");
  settle();
  EXPECT_EQ(asked, (std::vector<std::string>{"pizza/mains", "pizza/mains"}));
  ASSERT_EQ(draft().items.size(), 2u);
  EXPECT_EQ(draft().items[1].note, "well done");
  ASSERT_EQ(model_->lines()->rowCount(), 2);
  const OrderLineRow& line = *model_->lines()->at(1);
  EXPECT_EQ(line.id, QString::fromStdString(draft().items[1].id));
  EXPECT_EQ(line.name, "Pizza");
  EXPECT_EQ(line.quantity, "1x");
  EXPECT_DOUBLE_EQ(line.price, 12);
  EXPECT_EQ(line.options, QStringList{"Large"});
  EXPECT_EQ(line.note, "Note: well done");
  EXPECT_TRUE(line.stripe);
  EXPECT_DOUBLE_EQ(model_->subtotal(), 17);
  EXPECT_TRUE(model_->canClear());
  EXPECT_TRUE(model_->canConfirm());
  EXPECT_EQ(model_->clearMessage(), "Cola, Pizza will be removed. This can't be undone.");

  // The note field follows a new draft only.
  model_->editNote("window seat");
  settle();
  EXPECT_EQ(draft().note, "window seat");
  EXPECT_EQ(model_->noteText(), "window seat");
  model_->decrease(QString::fromStdString(draft().items[1].id));  // at 1 the line goes, no question
  settle();
  EXPECT_EQ(draft().items.size(), 1u);
  model_->clearOrder();
  settle();
  EXPECT_TRUE(draft().items.empty());
  EXPECT_EQ(model_->noteText(), "");
  EXPECT_FALSE(model_->showsNote());
}

TEST_F(OrderingScreenTest, SendingATableOrder) {
  tables_ = {planTable("t4", "T4")};
  open();
  feedMenu({menuDish("cola", "Cola", "drinks", 2.5)}, kCategories);
  choose("t4");
  model_->tapDish("cola");
  settle();
  gated_->gate = std::make_shared<Completer<bool>>();
  model_->confirmOrder();
  settle();
  // While it is stored: Clear and Confirm locked, the lines still editable.
  EXPECT_TRUE(model_->sending());
  EXPECT_FALSE(model_->canConfirm());
  EXPECT_FALSE(model_->canClear());
  model_->increase(QString::fromStdString(draft().items[0].id));
  settle();
  EXPECT_EQ(draft().items[0].quantity, 2);
  gated_->gate->complete(true);
  settle();
  EXPECT_FALSE(model_->sending());
  EXPECT_EQ(toastText(), "Order sent for T4.");
  // The cola added while the order was stored stays in the next draft.
  ASSERT_EQ(draft().items.size(), 1u);
  EXPECT_EQ(draft().items[0].quantity, 1);
  EXPECT_EQ(draft().tableId, "t4");
  ASSERT_EQ(model_->visitOrders()->rowCount(), 1);
  const VisitOrderRow& card = *model_->visitOrders()->at(0);
  EXPECT_TRUE(card.header.startsWith("Submitted at ")) << card.header.toStdString();
  EXPECT_EQ(card.lines, "1x Cola");
  EXPECT_DOUBLE_EQ(card.total, 2.5);  // a table order before tax
  EXPECT_FALSE(card.voided);
  EXPECT_EQ(card.id, QString::fromStdString(card.order.id));
  EXPECT_EQ(model_->visitLine(), "Orders on this table: 1");
}

// A pasted page of text as the order's note says its limit under the field and holds the send
// back until it is shortened; a right-to-left table name stands isolated in the toast, so the
// sentence keeps its order ("Order sent for طاولة 3." not "Order sent for 3 طاولة.").
TEST_F(OrderingScreenTest, ALongNoteWaitsAndARightToLeftNameIsIsolated) {
  const std::string arabic = "\u0637\u0627\u0648\u0644\u0629 3";
  tables_ = {planTable("t3", arabic)};
  open();
  feedMenu({menuDish("cola", "Cola", "drinks", 2.5)}, kCategories);
  choose("t3");
  model_->tapDish("cola");
  settle();
  QSignalSpy noteErrors(model_, &OrderingScreenModel::noteErrorChanged);
  model_->editNote(QString(501, QLatin1Char('n')));
  settle();
  EXPECT_GE(noteErrors.count(), 1);
  EXPECT_EQ(model_->noteError(), "An order note can be at most 500 characters.");
  EXPECT_FALSE(model_->canConfirm());
  model_->confirmOrder();
  settle();
  EXPECT_FALSE(model_->sending());
  EXPECT_EQ(model_->visitOrders()->rowCount(), 0) << "nothing was sent";

  model_->editNote(QString(500, QLatin1Char('n')));
  settle();
  EXPECT_EQ(model_->noteError(), "");
  EXPECT_TRUE(model_->canConfirm());
  EXPECT_EQ(model_->headerTitle(), QString(QChar(0x2068)) + QString::fromStdString(arabic) + QChar(0x2069));
  model_->confirmOrder();
  settle();
  EXPECT_EQ(toastText(), QStringLiteral("Order sent for ") + QChar(0x2068) + QString::fromStdString(arabic) +
                             QChar(0x2069) + QStringLiteral("."));
}

// The summary keeps the delegates of the rows that stay: adding a dish adds its line, another tap
// of a dish repaints that line, removing a line drops it alone, and the cards of the orders sent
// on the visit are left as they are while the draft changes.
TEST_F(OrderingScreenTest, TheSummaryKeepsTheDelegatesOfRowsThatStay) {
  tables_ = {planTable("t4", "T4")};
  open();
  feedMenu({menuDish("cola", "Cola", "drinks", 2.5), menuDish("fries", "Fries", "mains", 3.5),
            menuDish("soup", "Soup", "mains", 5)},
           kCategories);
  choose("t4");
  model_->tapDish("soup");
  settle();
  model_->confirmOrder();
  settle();
  ASSERT_EQ(model_->visitOrders()->rowCount(), 1);
  QQmlComponent component(&engine_);
  component.setData("import Quorvel.Kit\nimport Quorvel.Orders\nOrderSummaryPanel { width: 400 }\n", QUrl(QStringLiteral("file:///summary.qml")));
  std::unique_ptr<QQuickItem> panel(qobject_cast<QQuickItem*>(
      component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model_)}})));
  ASSERT_TRUE(panel) << component.errorString().toStdString();
  panel->setParentItem(screen_);
  model_->tapDish("cola");
  model_->tapDish("fries");
  settle();
  const QString lineName = QStringLiteral("order-line-");
  const std::map<QString, QQuickItem*> lines = itemsNamed(panel.get(), lineName);
  const std::map<QString, QQuickItem*> sent = itemsNamed(panel.get(), QStringLiteral("sent-order-"));
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(sent.size(), 1u);
  const QString cola = lineName + QString::fromStdString(draft().items[0].id);
  const QString fries = lineName + QString::fromStdString(draft().items[1].id);
  ListEdits sentEdits(model_->visitOrders());

  model_->tapDish("cola");
  model_->tapDish("soup");
  settle();
  std::map<QString, QQuickItem*> now = itemsNamed(panel.get(), lineName);
  EXPECT_EQ(now.size(), 3u);
  EXPECT_EQ(now[cola], lines.at(cola));
  EXPECT_EQ(now[fries], lines.at(fries));
  EXPECT_EQ(now[cola]->property("quantity").toString(), "2x");
  model_->removeLine(QString::fromStdString(draft().items[1].id));
  settle();
  now = itemsNamed(panel.get(), lineName);
  EXPECT_EQ(now.size(), 2u);
  EXPECT_EQ(now.count(fries), 0u);
  EXPECT_EQ(now[cola], lines.at(cola));

  EXPECT_EQ(itemsNamed(panel.get(), QStringLiteral("sent-order-")), sent);
  EXPECT_EQ(sentEdits.changedRows(), std::set<int>{});
  EXPECT_FALSE(sentEdits.reshaped());
}

TEST_F(OrderingScreenTest, SendFailureShowsTheErrorsTextAndKeepsTheDraft) {
  tables_ = {planTable("t4", "T4")};
  open();
  feedMenu({menuDish("cola", "Cola", "drinks", 2.5)}, kCategories);
  choose("t4");
  model_->tapDish("cola");
  settle();
  member_ = testing::knownMember(false, "invited");
  container_->invalidate(tableMemberProvider);
  container_->invalidate(currentMemberProvider);
  settle();
  const OrderModel before = draft();
  model_->confirmOrder();
  settle();
  EXPECT_FALSE(model_->sending());
  EXPECT_TRUE(toastText().contains("Ask the owner")) << toastText().toStdString();
  EXPECT_EQ(draft(), before);
}

TEST_F(OrderingScreenTest, TakeoutSendsAfterTheDialog) {
  open();
  feedMenu({menuDish("cola", "Cola", "drinks", 2.5)}, kCategories);
  choose("takeout");
  model_->tapDish("cola");
  settle();
  std::optional<TakeoutResult> answer;
  int asked = 0;
  model_->setAskTakeout([&](BusinessSettings) -> QCoro::Task<std::optional<TakeoutResult>> {
    ++asked;
    co_return answer;
  });
  // Cancelled: nothing sent, no toast, the draft and the flag as before.
  const OrderModel before = draft();
  model_->confirmOrder();
  settle();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(toastText(), "");
  EXPECT_EQ(draft(), before);
  EXPECT_FALSE(model_->sending());

  TakeoutResult result;
  result.customerName = "Ada";
  result.paymentMethod = PaymentMethod::cash;
  result.cashReceivedPence = 1000;
  answer = result;
  model_->confirmOrder();
  settle();
  EXPECT_EQ(toastText(), "Takeout order placed.");
  ASSERT_NE(dialog(), nullptr);  // the change to give: £10.00 against £3.00 with tax
  EXPECT_EQ(dialog()->property("title").toString(), "Paid \u00B7 Ada");
  QMetaObject::invokeMethod(dialog(), "finish", Q_ARG(QVariant, QVariant()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 2000));
  EXPECT_TRUE(draft().items.empty());
}

TEST_F(OrderingScreenTest, FavouriteHoldAddsOrAsksBeforeRemoving) {
  open();
  feedMenu({menuDish("cola", "Cola", "drinks", 2.5)}, kCategories);
  choose("t1");
  std::vector<std::string> writes;
  bool adds = true;
  bool offline = false;
  model_->setPrepareFavourite([&](std::string id) -> QCoro::Task<std::optional<FavouriteToggle>> {
    if (offline) throw FriendlyMessageException("No internet connection. Check your network and try again.");
    FavouriteToggle toggle;
    toggle.adds = adds;
    toggle.saveChange = [&writes, id, adds]() -> QCoro::Task<void> {
      writes.push_back((adds ? "+" : "-") + id);
      co_return;
    };
    co_return toggle;
  });
  std::vector<QString> questions;
  bool confirm = false;
  model_->setAskRisk([&](RiskQuestion question) -> QCoro::Task<bool> {
    questions.push_back(question.title + " / " + question.message);
    co_return confirm;
  });
  model_->holdDish("cola");
  settle();
  EXPECT_EQ(writes, std::vector<std::string>{"+cola"});
  EXPECT_EQ(toastText(), "Cola added to Favourites.");

  adds = false;
  model_->holdDish("cola");
  settle();
  EXPECT_EQ(questions, std::vector<QString>{"Remove from Favourites? / Cola will be removed from your Favourites."});
  EXPECT_EQ(writes.size(), 1u);  // declined
  confirm = true;
  model_->holdDish("cola");
  settle();
  EXPECT_EQ(writes.back(), "-cola");
  EXPECT_EQ(toastText(), "Cola removed from Favourites.");

  offline = true;
  model_->holdDish("cola");
  settle();
  EXPECT_EQ(toastText(), "No internet connection. Check your network and try again.");
  EXPECT_EQ(writes.size(), 2u);
}

TEST_F(OrderingScreenTest, DecliningTheMoveKeepsDraftAndList) {
  open();
  feedMenu({menuDish("cola", "Cola", "drinks", 2.5)}, kCategories);
  choose("t1");
  model_->tapDish("cola");
  settle();
  int asked = 0;
  model_->setAskMove([&](DraftMoveQuestion) -> QCoro::Task<bool> {
    ++asked;
    co_return false;
  });
  model_->toggleSelector();
  choose("t2");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(draft().tableId, "t1");
  EXPECT_TRUE(model_->selectorOpen());
}

// The screen may go while a send waits on the takeout dialog: nothing touches it afterwards.
TEST_F(OrderingScreenTest, ScreenGoneDuringASend) {
  open();
  feedMenu({menuDish("cola", "Cola", "drinks", 2.5)}, kCategories);
  choose("takeout");
  model_->tapDish("cola");
  settle();
  auto gate = std::make_shared<Completer<bool>>();
  model_->setAskTakeout([gate](BusinessSettings) -> QCoro::Task<std::optional<TakeoutResult>> {
    co_await gate->future();
    co_return std::nullopt;
  });
  model_->confirmOrder();
  settle();
  delete model_;
  model_ = nullptr;
  gate->complete(true);
  settle();
  EXPECT_EQ(toastText(), "");
}

}  // namespace
}  // namespace quorvel
