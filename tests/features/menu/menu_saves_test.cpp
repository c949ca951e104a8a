/*
 * Drives the menu notifiers against a fake repository that records each write as text and keeps it
 * running until the test ends it. A call is either refused at once with an exception, or its write
 * goes under a key in the saves registry, where equal requests share one write and different ones
 * wait their turn. The usual course is to call, settle the event loop, read what was asked, end or
 * fail a write by its index, and then read the outcomes. The fixture's lists are fed before a
 * call, since the notifiers check against them. Import plans, choice usage and the edit permission
 * are tested without the fixture.
 */
#include "core/data/business/business_scope.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/cloud_fixture.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/firestore/stream_test_helpers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/error_types.h"
#include "core/providers/completer.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/auth/providers/member_providers.h"
#include "core/providers/known.h"
#include "menu_test_support.h"
#include "support/member_fixtures.h"
#include "support/training_mode_fixtures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::testing::finish;
using cloud::testing::settle;
using menu_testing::thrownText;

// Records every cloud write the notifiers ask for; each write ends when the test says.
class FakeWrites final : public MenuFirestoreRepository {
 public:
  FakeWrites() : MenuFirestoreRepository("biz_1", nullptr, nullptr, {}) {}
  // The members are mutable because the repository's methods are const, while the fake has to
  // remember what it was asked and open new streams.
  mutable testing::Sources<MenuItemsSnapshot> items;
  mutable testing::Sources<MenuCategoriesSnapshot> categories;
  mutable testing::Sources<MenuChoicesSnapshot> choices;
  Stream<MenuItemsSnapshot> watchMenuItems() const override { return items.factory()(); }
  Stream<MenuCategoriesSnapshot> watchCategories() const override { return categories.factory()(); }
  Stream<MenuChoicesSnapshot> watchChoices() const override { return choices.factory()(); }

  mutable std::vector<std::string> asked;   // "<write> <what>"
  // Index i here belongs to asked[i], as started() adds to both lists together. The tests end a
  // write by that index.
  mutable std::vector<Completer<bool>> ends;  // one a write, in order

  // The text leaves out the category and the price, so two saves that differ only there read the
  // same in asked.
  QCoro::Task<void> saveMenuItem(MenuItemModel dish) const override { return started("save " + dish.id + " " + dish.name); }
  QCoro::Task<void> deleteMenuItem(std::string id) const override { return started("delete " + id); }
  QCoro::Task<std::string> createCategory(std::string name, std::string id) const override {
    return named(started("create " + name), id);
  }
  // Records just the id and the name, with "-" for a save that leaves the name as it is.
  QCoro::Task<void> saveCategory(std::string id, std::vector<std::string>, std::optional<std::uint32_t>,
                                 std::optional<std::string> name, std::vector<std::string>) const override {
    return started("category " + id + " " + name.value_or("-"));
  }
  QCoro::Task<void> reorderCategories(std::vector<std::string> ids) const override {
    return started("order " + std::to_string(ids.size()));
  }
  QCoro::Task<void> deleteCategory(std::string id, std::optional<std::string> target) const override {
    return started("delete category " + id + " to " + target.value_or("-"));
  }
  QCoro::Task<void> saveChoice(MenuChoice choice, bool isNew) const override {
    return started("choice " + choice.id + (isNew ? " new" : " known"));
  }
  // The number is the sum of the two named lists; the ids in the two unnamed ones don't show in
  // the text.
  QCoro::Task<ChoiceUsageCounts> setChoiceUsage(std::string id, std::vector<std::string> categoriesOn,
                                                std::vector<std::string> dishesOn, std::vector<std::string>,
                                                std::vector<std::string>) const override {
    return usage(started("usage " + id + " " + std::to_string(categoriesOn.size() + dishesOn.size())));
  }
  QCoro::Task<ChoiceDeleteCounts> deleteChoice(std::string id) const override {
    return counted(started("delete choice " + id));
  }
  // The order is dishes, choices, categories, which isn't the order in which the menu copy counts
  // them further down.
  QCoro::Task<void> deleteEntireMenu(std::vector<std::string> dishIds, std::vector<std::string> choiceIds,
                                     std::vector<std::string> categoryIds) const override {
    return started("delete menu " + std::to_string(dishIds.size()) + " " + std::to_string(choiceIds.size()) + " " +
                   std::to_string(categoryIds.size()));
  }
  // The recorded text has only the sizes, so the lists themselves are kept for tests that look
  // inside. A later import overwrites them.
  mutable std::vector<MenuCategoryModel> importedCategories;
  mutable std::vector<MenuChoice> importedChoices;
  mutable std::vector<MenuItemModel> importedDishes;
  mutable std::vector<MenuPriceChange> importedPrices;
  QCoro::Task<void> importMenu(std::vector<MenuCategoryModel> categories, std::vector<MenuChoice> choices,
                               std::vector<MenuItemModel> dishes, std::vector<MenuPriceChange> prices) const override {
    importedCategories = categories;
    importedChoices = choices;
    importedDishes = dishes;
    importedPrices = prices;
    return started("import " + std::to_string(categories.size()) + " " + std::to_string(choices.size()) + " " +
                   std::to_string(dishes.size()) + " " + std::to_string(prices.size()));
  }
  QCoro::Task<void> moveMenuItems(std::vector<std::string> ids, std::string target) const override {
    std::string what = "move to " + target;
    for (const auto& id : ids) what += " " + id;
    return started(what);
  }

 private:
  // This is a plain function, not a coroutine: the text is in asked as soon as the notifier makes
  // the call, before anything waits.
  QCoro::Task<void> started(std::string what) const {
    asked.push_back(std::move(what));
    ends.emplace_back();
    // Passes a copy of the completer. The vector may move its elements when the next write is
    // added, so a reference held by a waiting write could dangle.
    return waitFor(ends.back());
  }
  // The parameter is taken by value and so lives in the coroutine's frame for as long as it waits.
  // When the test completes the write with an error, the await throws it on to the caller.
  static QCoro::Task<void> waitFor(Completer<bool> end) {
    auto waiting = end.future();
    co_await waiting;
  }
  // Answers with fixed counts once the write has ended, so a test can tell that exactly these came
  // back through the notifier. A failed write throws at the await and gives no counts.
  static QCoro::Task<ChoiceUsageCounts> usage(QCoro::Task<void> write) {
    co_await write;
    co_return ChoiceUsageCounts{4, 1};
  }
  static QCoro::Task<ChoiceDeleteCounts> counted(QCoro::Task<void> write) {
    co_await write;
    co_return ChoiceDeleteCounts{2, 3};
  }
  static QCoro::Task<std::string> named(QCoro::Task<void> write, std::string id) {
    co_await write;
    co_return id;
  }
};

// An active member who isn't the owner, so the right to edit hangs on the menuWrite switch alone.
MemberModel staffWithMenuSwitch(bool on) {
  MemberModel member = testing::memberWith(false, "active");
  member.permissions.set("menuWrite", on);
  return member;
}

// A task's outcome once the event loop has run: "" done, the error text, or "running".
template <class T>
struct Outcome {
  // Set on failure too: done with an empty text means success, done with a text means failure.
  bool done = false;
  std::string text;
};
template <class T>
QCoro::Task<void> recordInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
  // The result of the task is thrown away and only its ending is kept. Without the catch, a failed
  // save would leave done false and look as if it were still running.
  try {
    co_await task;
  } catch (const std::exception& error) {
    outcome->text = error.what();
  }
  outcome->done = true;
}
template <class T>
std::shared_ptr<Outcome<T>> watch(QCoro::Task<T> task) {
  // The outcome is shared because the recording coroutine can run on long after this function has
  // returned. A call that refuses at once throws before there is a task to watch, so such calls go
  // through thrownText instead.
  auto outcome = std::make_shared<Outcome<T>>();
  recordInto(std::move(task), outcome);
  return outcome;
}

class MenuSavesTest : public ::testing::Test {
 protected:
  // The starting point lets every guard pass: online, menu switch on, training mode off. Tests
  // that need another state call make again.
  MenuSavesTest() {
    make(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online), MemberValue::data(staffWithMenuSwitch(true)),
         AsyncValue<bool>::data(false));
  }
  ~MenuSavesTest() override {
    // Must come before the container goes: the waiting saves resume here, while the notifiers and
    // the registry still exist.
    endAll();
    container_.reset();
  }

  // Builds the whole setup anew, also in the middle of a test. The repository is new each time, so
  // asked is empty and the write indexes start again from 0. Only process_ and the other plain
  // fields carry over.
  void make(AsyncValue<ConnectionStatus> connection, MemberValue member, AsyncValue<bool> training) {
    // Ends the old writes while the old repository and container are still in place; the first
    // time there is no repository and nothing happens.
    endAll();
    container_.reset();
    repository_ = std::make_shared<FakeWrites>();
    auto repository = repository_;
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        processStateProvider.overrideWithValue(process_),
        currentBusinessIdProvider.overrideWithValue("biz_1"),
        menuFirestoreRepositoryProvider.overrideWithValue(std::shared_ptr<MenuFirestoreRepository>(repository)),
        connectionStatusProvider.overrideWithValue(connection),
        menuMemberReaderProvider.overrideWithValue([member] { return member; }),
        quorvel::testing::trainingModeIs(training),
        currentUidProvider.overrideWithValue(TextReader([uid = uid_] { return uid; })),
    });
    // The notifiers are read before any snapshot is sent, as reading them opens the streams that
    // last() then reaches in the new repository.
    dishes_ = container_->read(menuProvider.notifier());
    categories_ = container_->read(menuCategoriesProvider.notifier());
    choices_ = container_->read(menuChoicesProvider.notifier());
    repository_->choices.last().add({{sauce()}, false});
    // Two dishes in c1 and one in c2, so c1 can't be deleted without a target and moving d3 to c2
    // changes nothing.
    repository_->items.last().add({{dish("d1", "c1"), dish("d2", "c1"), dish("d3", "c2")}, false});
    repository_->categories.last().add({{MenuCategoryModel{"c1", "Mains", 0, 0, {}},
                                         MenuCategoryModel{"c2", "Sides", 0, 1, {}}},
                                        false});
  }
  // Also used as imported content: the import test relies on an equal choice being found again
  // under the stored id "x".
  static MenuChoice sauce() {
    return MenuChoice{"x", "Sauce", ChoicePick::one, std::nullopt, false, {{"a", "Mayo", 0, false}}};
  }
  static MenuItemModel dish(const std::string& id, const std::string& categoryId) {
    return MenuItemModel{id, "Dish " + id, categoryId, 4.5, true, "", {}, {}};
  }
  // Read from the container at each call, since make replaces the registry along with the
  // container.
  MenuSaves& saves() { return *container_->read(menuSavesProvider); }
  // Throws if that write was never asked for. Settling lets the callers finish and lets the next
  // save of the same key start, so both can be checked right after.
  void end(std::size_t write) {
    repository_->ends.at(write).complete(true);
    settle();
  }
  // Ends every write still running, and those that start meanwhile, so nothing is left waiting.
  void endAll() {
    if (!repository_) return;
    // The size is read again on each round because ending a write can start one that was waiting.
    // With one write running and one queued behind it, round 0 adds the entry that round 1 then
    // ends.
    for (std::size_t i = 0; i < repository_->ends.size(); ++i)
      if (!repository_->ends[i].isCompleted()) end(i);
  }
  // The error is the kind a save shows to the user, so its text should reach each caller
  // unchanged.
  void fail(std::size_t write, const std::string& text) {
    repository_->ends.at(write).completeError(CaughtError::of(FriendlyMessageException(text)));
    settle();
  }

  testing::ScopedRecordingSink reports_;
  // make copies this into the container, so a change takes effect only with the next make.
  std::optional<std::string> uid_ = "staff1";
  std::shared_ptr<FakeWrites> repository_;
  // The menu cache lives here, fresh for each test and kept across its containers.
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  std::unique_ptr<ProviderContainer> container_;
  std::shared_ptr<MenuNotifier> dishes_;
  std::shared_ptr<MenuCategoryNotifier> categories_;
  std::shared_ptr<MenuChoiceNotifier> choices_;
};

TEST_F(MenuSavesTest, TheGuardRefusesInItsOrder) {
  using Connection = AsyncValue<ConnectionStatus>;
  const auto online = Connection::data(ConnectionStatus::online);
  const auto active = MemberValue::data(staffWithMenuSwitch(true));
  const auto off = AsyncValue<bool>::data(false);
  struct Case {
    const char* what;
    Connection connection;
    MemberValue member;
    AsyncValue<bool> training;
    std::string text;
  };
  // The checks run as connection, member, training. Each case leaves the later ones loading or
  // blocking to show that they aren't reached: offline is reported although the member is still
  // unknown.
  const std::vector<Case> cases{
      {"status unknown", Connection::loading(), MemberValue::loading(), AsyncValue<bool>::loading(),
       "Still loading. Try again."},
      {"offline", Connection::data(ConnectionStatus::offline), MemberValue::loading(), AsyncValue<bool>::loading(),
       "No internet connection. Check your network and try again."},
      {"member unknown", online, MemberValue::loading(), AsyncValue<bool>::loading(), "Still loading. Try again."},
      {"no switch", online, MemberValue::data(staffWithMenuSwitch(false)), AsyncValue<bool>::loading(), ""},
      {"training unknown", online, active, AsyncValue<bool>::loading(), "Still loading. Try again."},
      {"training on", online, active, AsyncValue<bool>::data(true), "Leave training mode to edit the menu."},
      {"owner", online, testing::knownMember(true, "active"), off, ""},
  };
  for (const Case& c : cases) {
    make(c.connection, c.member, c.training);
    // When the guard lets the call through, the text is "" and the write stays running; the next
    // make ends it.
    const std::string refused = thrownText([&] { dishes_->deleteItem("d1"); });
    if (std::string(c.what) == "no switch")
      EXPECT_FALSE(refused.empty()) << c.what;  // the switch's own text
    else
      EXPECT_EQ(refused, c.text) << c.what;
    // One registered save is expected for the owner alone. The "no switch" case has an empty text
    // in the table too, but it is refused, so it is kept out by name.
    EXPECT_EQ(saves().size(), c.text.empty() && std::string(c.what) != "no switch" ? 1u : 0u) << c.what;
  }

  // The name is checked before the guard when creating, after it when renaming.
  make(Connection::data(ConnectionStatus::offline), active, off);
  // The connection is down, yet the name's own text comes back, so creating looks at the name
  // first. The rename below has a blank name as well and gets the connection text.
  EXPECT_EQ(thrownText([&] { categories_->createCategory("   "); }), "Enter a category name.");
  EXPECT_EQ(thrownText([&] { categories_->createCategory(" mains "); }), "Category \"Mains\" already exists.");
  EXPECT_EQ(thrownText([&] { categories_->saveCategory("c1", {}, std::nullopt, std::string(" "), {}); }),
            "No internet connection. Check your network and try again.");
}

TEST_F(MenuSavesTest, EachOperationChecksBeforeTheRegistryIsTouched) {
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string text;
  };
  // All of these throw from the call itself, not through the task. The target " c1 " is trimmed
  // before it is compared, so the padding doesn't hide that a category would move its dishes into
  // itself.
  const std::vector<Case> cases{
      {"dish without category", [&] { dishes_->saveItem(dish("d9", " ")); }, "Dish d9: Choose a category."},
      {"dish asking a choice twice", [&] { dishes_->saveItem(dish("d9", "c1").withChoiceIds({"x", "x"})); },
       "Dish d9: a choice is on the dish twice."},
      {"category with dishes, no target", [&] { dishes_->deleteCategory("c1"); },
       "Choose the category to move its dishes to."},
      {"category with dishes into itself", [&] { dishes_->deleteCategory("c1", std::string(" c1 ")); },
       "Choose the category to move its dishes to."},
      {"move to no category", [&] { dishes_->assignItemsToCategory({"d1"}, "  "); }, "Choose a category."},
      {"rename blank", [&] { categories_->saveCategory("c1", {}, std::nullopt, std::string(""), {}); },
       "Enter a category name."},
      {"rename onto another", [&] { categories_->saveCategory("c1", {}, std::nullopt, std::string("sides"), {}); },
       "That category name already exists. To merge, delete this category and move its dishes there."},
  };
  for (const Case& c : cases) {
    // The registry is looked at after each case, so a refused call that left an entry behind would
    // be caught at once.
    EXPECT_EQ(thrownText(c.call), c.text) << c.what;
    EXPECT_EQ(saves().size(), 0u) << c.what;
  }
  EXPECT_TRUE(repository_->asked.empty());

  // An empty category needs no target; renaming to its own name in other capitals is fine.
  auto emptied = watch(dishes_->deleteCategory("c9"));
  auto renamed = watch(categories_->saveCategory("c1", {}, std::nullopt, std::string("MAINS"), {}));
  // Nothing to move: done at once, nothing written or registered.
  auto moved = watch(dishes_->assignItemsToCategory({"d3", "nobody"}, "c2"));
  settle();
  EXPECT_TRUE(moved->done);
  // The rename is written as "Mains": the name is cleaned before it is saved, so "MAINS" doesn't
  // get through as typed.
  EXPECT_EQ(repository_->asked, (std::vector<std::string>{"delete category c9 to -", "category c1 Mains"}));
  // d3 is in c2 already and "nobody" isn't a dish, so two ids are left. They follow the menu's
  // list, d1 before d2, although they were asked for the other way round.
  auto movedSome = watch(dishes_->assignItemsToCategory({"d3", "d2", "d1", "nobody"}, "c2"));
  EXPECT_EQ(repository_->asked.back(), "move to c2 d1 d2");  // known order, already-there left out
}

TEST_F(MenuSavesTest, IdenticalSavesShareOneWriteAndADifferentOneWaits) {
  const MenuItemModel soup = dish("d1", "c1");
  // All four calls concern the dish d1 and so share a key. The second equals the first and joins
  // it; the third has another category and has to wait; the delete waits behind the third.
  auto first = watch(dishes_->saveItem(soup));
  auto again = watch(dishes_->saveItem(soup));
  auto changed = watch(dishes_->saveItem(soup.withCategoryId("c2")));
  auto deleted = watch(dishes_->deleteItem("d1"));
  settle();
  ASSERT_EQ(repository_->asked, (std::vector<std::string>{"save d1 Dish d1"}));  // the rest wait

  // The first fails: both its callers hear it, and the next save of the key still runs.
  fail(0, "That category no longer exists. Try again.");
  EXPECT_TRUE(first->done && again->done);
  EXPECT_EQ(first->text, "That category no longer exists. Try again.");
  EXPECT_EQ(again->text, first->text);
  // Two writes asked by now: the failed one and the changed save, which has just started and still
  // runs, with the delete behind it.
  ASSERT_EQ(repository_->asked.size(), 2u);
  EXPECT_FALSE(changed->done);
  EXPECT_FALSE(deleted->done);

  end(1);  // the changed save; then the delete runs
  ASSERT_EQ(repository_->asked.size(), 3u);
  EXPECT_EQ(repository_->asked[2], "delete d1");
  end(2);
  EXPECT_TRUE(changed->done && deleted->done);

  // A refused request meanwhile doesn't touch the registry or the running save.
  make(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online), MemberValue::data(staffWithMenuSwitch(true)),
       AsyncValue<bool>::data(false));
  auto a = watch(categories_->createCategory("drinks"));
  auto b = watch(categories_->createCategory(" DRINKS "));  // the same cleaned name: one category
  settle();
  // The new repository counts from 0 again. Both names clean to "Drinks", so the second call adds
  // no write of its own.
  ASSERT_EQ(repository_->asked, (std::vector<std::string>{"create Drinks"}));
  EXPECT_EQ(thrownText([&] { categories_->saveCategory("c1", {}, std::nullopt, std::string(""), {}); }),
            "Enter a category name.");
  EXPECT_EQ(saves().size(), 1u);
  end(0);
  EXPECT_TRUE(a->done && b->done);
  EXPECT_EQ(a->text, "");
  // An ended write leaves the registry, so a later equal request would start a new one instead of
  // getting the old result.
  EXPECT_EQ(saves().size(), 0u);
}

TEST_F(MenuSavesTest, SavesOfOneKeyRunInTheOrderAsked) {
  auto first = watch(dishes_->saveItem(dish("d1", "c1")));
  auto second = watch(dishes_->saveItem(dish("d1", "c2")));
  auto third = watch(dishes_->deleteItem("d1"));
  auto other = watch(dishes_->deleteItem("d2"));  // another key runs at once
  settle();
  // The write indexes are now fixed: 0 is the first save of d1 and 1 is the delete of d2. The
  // waiting ones get 2 and 3 when they start.
  EXPECT_EQ(repository_->asked, (std::vector<std::string>{"save d1 Dish d1", "delete d2"}));
  end(0);
  EXPECT_TRUE(first->done);
  ASSERT_EQ(repository_->asked.size(), 3u);
  EXPECT_EQ(repository_->asked[2], "save d1 Dish d1");  // the second values, c2
  // The key is made of the kind and the id, which is why d2 never waits for d1.
  EXPECT_TRUE(saves().holds("item:d1"));
  end(2);
  ASSERT_EQ(repository_->asked.size(), 4u);
  EXPECT_EQ(repository_->asked[3], "delete d1");
  // The last write of d1 ends while the delete of d2, begun at the start, is still running: the
  // two keys don't hold each other up.
  end(3);
  end(1);
  EXPECT_TRUE(second->done && third->done && other->done);
  EXPECT_EQ(saves().size(), 0u);
}

TEST_F(MenuSavesTest, ChoiceWritesKnowANewChoiceAndPassTheCountsOn) {
  // The same id as the stored choice, so its own name in other capitals is no duplicate. An empty
  // text means the call went through.
  EXPECT_EQ(thrownText([&] { choices_->saveChoice(sauce().withName(" SAUCE ").withUpTo(std::nullopt)); }), "");
  auto fresh = watch(choices_->saveChoice(MenuChoice{"y", "Size", ChoicePick::one, std::nullopt, false,
                                                     {{"s", "Small", 0, false}}}));
  // Another id with a name that is taken. The two earlier saves are still running, and the refused
  // one adds nothing to asked.
  EXPECT_EQ(thrownText([&] {
              choices_->saveChoice(MenuChoice{"z", " sauce ", ChoicePick::one, std::nullopt, false,
                                              {{"a", "Mayo", 0, false}}});
            }),
            "sauce: A choice with this name already exists.");
  EXPECT_EQ(repository_->asked, (std::vector<std::string>{"choice x known", "choice y new"}));

  auto counts = std::make_shared<ChoiceDeleteCounts>();
  // The task and the target are parameters, not captures: parameters live in the coroutine's
  // frame, while captures would stay in the lambda object.
  auto deleting = [](QCoro::Task<ChoiceDeleteCounts> task, std::shared_ptr<ChoiceDeleteCounts> into) -> QCoro::Task<void> {
    *into = co_await task;
  };
  deleting(choices_->deleteChoice("x"), counts);
  // Also ends a write that starts only once an earlier one has ended, so the delete is finished
  // whether or not it had to wait for the save of "x".
  endAll();
  EXPECT_EQ(*counts, (ChoiceDeleteCounts{2, 3}));
  EXPECT_EQ(repository_->asked.back(), "delete choice x");
  EXPECT_TRUE(fresh->done);

  // 499 ids in all go through; 500 are refused by the call, the registry untouched.
  const std::vector<std::string> many(250, "d1");
  // The two dish lists alone make 250 + 250 = 500, one above the limit.
  EXPECT_EQ(thrownText([&] { choices_->setChoiceUsage("x", {"c1"}, many, {}, many); }),
            "Choose up to 499 dishes at a time.");
  EXPECT_EQ(saves().size(), 0u);
  auto usage = std::make_shared<ChoiceUsageCounts>();
  auto using_ = [](QCoro::Task<ChoiceUsageCounts> task, std::shared_ptr<ChoiceUsageCounts> into) -> QCoro::Task<void> {
    *into = co_await task;
  };
  // 250 + 249 = 499, just within the limit. The recorded number is 250 because the fake doesn't
  // count the last list.
  using_(choices_->setChoiceUsage("x", {}, many, {}, std::vector<std::string>(249, "d2")), usage);
  endAll();
  EXPECT_EQ(*usage, (ChoiceUsageCounts{4, 1}));
  EXPECT_EQ(repository_->asked.back(), "usage x 250");
}


QCoro::Task<void> copyRecorded(std::shared_ptr<std::vector<std::string>> copies, std::string failure,
                               std::vector<MenuItemModel> dishes, std::vector<MenuCategoryModel> categories,
                               std::vector<MenuChoice> choices) {
  copies->push_back(std::to_string(dishes.size()) + " " + std::to_string(categories.size()) + " " +
                    std::to_string(choices.size()));
  // The copy is noted first and fails afterwards, so a refused copy still shows up as tried.
  // Inside a coroutine the exception travels in the task and is thrown where that is awaited.
  if (!failure.empty()) throw FriendlyMessageException(failure);
  co_return;
}

TEST_F(MenuSavesTest, DeleteMenuCopiesFirstAndSharesARunningDelete) {
  auto copies = std::make_shared<std::vector<std::string>>();
  // This lambda only calls the coroutine and hands its task on. The shared pointer is copied into
  // that call, so the copy doesn't depend on the lambda living on.
  MenuCopySaver saving = [copies](auto d, auto k, auto c) { return copyRecorded(copies, "", d, k, c); };
  auto first = watch(dishes_->deleteEntireMenu(*categories_, *choices_, saving));
  auto second = watch(dishes_->deleteEntireMenu(*categories_, *choices_, saving));
  settle();
  // One copy for two requests: the second joins before it makes a copy of its own. The numbers are
  // dishes, categories, choices; the write on the next line has choices and categories the other
  // way round.
  EXPECT_EQ(*copies, (std::vector<std::string>{"3 2 1"}));
  EXPECT_EQ(repository_->asked, (std::vector<std::string>{"delete menu 3 1 2"}));
  fail(0, "A dish was added on another tablet meanwhile. Delete Menu again.");
  // Both callers get the failure and the registry is empty again, so a new attempt isn't blocked
  // by the old one.
  EXPECT_EQ(first->text, "A dish was added on another tablet meanwhile. Delete Menu again.");
  EXPECT_EQ(second->text, first->text);
  EXPECT_EQ(saves().size(), 0u);

  // A copy that fails deletes nothing.
  MenuCopySaver failing = [copies](auto d, auto k, auto c) { return copyRecorded(copies, "copy refused", d, k, c); };
  auto refused = watch(dishes_->deleteEntireMenu(*categories_, *choices_, failing));
  settle();
  EXPECT_EQ(refused->text, "copy refused");
  // The one entry is the earlier failed delete. The refused copy stopped this attempt before it
  // asked for a write.
  EXPECT_EQ(repository_->asked.size(), 1u);
}

TEST_F(MenuSavesTest, DeleteMenuWithNoOneSignedInDeletesNothing) {
  // Has to be set before make, which takes its own copy of the uid.
  uid_ = std::nullopt;
  make(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online), MemberValue::data(staffWithMenuSwitch(true)),
       AsyncValue<bool>::data(false));
  // The provider gives a function, which is then called. The refusal comes through the task here
  // and not as an exception from the call, hence watch and not thrownText.
  auto outcome = watch(container_->read(deleteEntireMenuProvider)());
  settle();
  EXPECT_TRUE(outcome->done);
  EXPECT_EQ(outcome->text, "No one is signed in.");
  EXPECT_TRUE(repository_->asked.empty());
}


// Works on its own copy, so the shared choices in the tests keep their ids.
MenuChoice choiceWithId(MenuChoice choice, std::string id) {
  choice.id = std::move(id);
  return choice;
}
// The default price is that of the fixture's dishes, so renaming alone doesn't look like a change
// of price.
MenuItemModel dishNamed(MenuItemModel dish, std::string name, double price = 4.5) {
  dish.name = std::move(name);
  dish.basePrice = price;
  return dish;
}

TEST(MenuImportPlans, CategoriesByNameAndChoicesByContent) {
  const std::vector<MenuCategoryModel> existing{{"c1", "Mains", 0xFF2A9D8Fu, 4, {}}};
  // Planning is a static function over plain lists, so it needs neither a container nor a
  // repository.
  const MenuCategoryPlan categories = MenuCategoryNotifier::planCategoriesIn(
      existing, {{"i1", " mains ", 0, 0, {}}, {"i2", "Soups", 0, 0, {}}, {"i3", "SOUPS", 0, 0, {}}, {"i4", "  ", 0, 0, {}}});
  ASSERT_EQ(categories.toCreate.size(), 1u);
  EXPECT_EQ(categories.toCreate[0].id, "i2");
  // The new category goes behind the highest stored position: 4 + 1 = 5. Categories that are only
  // matched use up no position.
  EXPECT_EQ(categories.toCreate[0].position, 5);
  // i1 finds the stored "Mains". i3 has the same key as i2 and points to it, so a name twice in
  // the import gives one category. The blank i4 maps to "", which means no category.
  EXPECT_EQ(categories.idFor, (std::map<std::string, std::string>{{"i1", "c1"}, {"i2", "i2"}, {"i3", "i2"}, {"i4", ""}}));
  EXPECT_EQ(existing.size(), 1u);

  const MenuChoice sauce{"x", "Sauce", ChoicePick::one, std::nullopt, false, {{"a", "Mayo", 0, false}}};
  const MenuChoice ketchup{"k", "Sauce", ChoicePick::one, std::nullopt, false, {{"a", "Ketchup", 0, false}}};
  // i1 has the stored content and reuses "x". i2 has a taken name but other answers, so it is new
  // and numbered. i3 matches i2 by content even though i2 has been renamed "Sauce (2)". i4 differs
  // from both, and with "sauce" and "(2)" taken it becomes "sauce (3)" in its own capitals.
  const MenuChoicePlan choices = MenuChoiceNotifier::planChoicesIn(
      {sauce}, {choiceWithId(sauce.withName(" sauce "), "i1"), choiceWithId(ketchup, "i2"),
                choiceWithId(ketchup.withName(" sauce "), "i3"),
                choiceWithId(ketchup.withName("sauce").withAnswers({{"b", "Mustard", 0, false}}), "i4")});
  std::vector<std::string> names;
  for (const auto& choice : choices.toCreate) names.push_back(choice.name);
  // Equal content reuses the stored choice (or one planned earlier); a taken name is numbered.
  EXPECT_EQ(names, (std::vector<std::string>{"Sauce (2)", "sauce (3)"}));
  EXPECT_EQ(choices.idFor, (std::map<std::string, std::string>{{"i1", "x"}, {"i2", "i2"}, {"i3", "i2"}, {"i4", "i4"}}));
}

QCoro::Task<void> countsInto(QCoro::Task<MenuImportCounts> task, std::shared_ptr<MenuImportCounts> into) {
  *into = co_await task;
}

TEST_F(MenuSavesTest, AnImportMergesByNameAndWritesOnlyWhatIsNew) {
  const MenuChoice sauce = MenuSavesTest::sauce();
  // Starts with nines so that four zeros can only come from the import. The dish matches "Dish d1"
  // by key, and no price change is left: 4.504 comes to 4.50, which d1 costs already, 0 isn't a
  // price, and "gone" isn't a dish.
  auto counts = std::make_shared<MenuImportCounts>(MenuImportCounts{9, 9, 9, 9});
  // Everything already there: nothing written, four zeros.
  countsInto(dishes_->importMenu({{"i1", " MAINS ", 0, 0, {}}}, *categories_, *choices_, {choiceWithId(sauce, "i9")},
                                 {dishNamed(dish("n1", "i1"), " dish D1 ")}, {{4.504, "d1"}, {0, "d2"}, {6, "gone"}},
                                 {"i9"}),
             counts);
  settle();
  EXPECT_EQ(*counts, MenuImportCounts{});
  EXPECT_TRUE(repository_->asked.empty());

  // New dishes under an existing and a new category; the equal choice is reused, the price change kept.
  auto first = std::make_shared<MenuImportCounts>();
  auto second = std::make_shared<MenuImportCounts>();
  const std::vector<MenuCategoryModel> importCategories{{"i1", "Mains", 0, 0, {}}, {"i2", "Desserts", 0, 0, {}}};
  // "Pie" asks for i9 twice, and i9 has the content of the stored choice. "Cake" and "cake " have
  // the same key in the same category, so three dishes come down to two.
  const std::vector<MenuItemModel> importDishes{dishNamed(dish("n1", "i1"), "Pie").withChoiceIds({"i9", "i9"}),
                                                dishNamed(dish("n2", "i2"), "Cake"),
                                                dishNamed(dish("n3", "i2"), "cake ")};
  countsInto(dishes_->importMenu(importCategories, *categories_, *choices_, {choiceWithId(sauce, "i9")}, importDishes,
                                 {{6.0, "d1"}}, {}),
             first);
  countsInto(dishes_->importMenu(importCategories, *categories_, *choices_, {choiceWithId(sauce, "i9")}, importDishes,
                                 {{6.0, "d1"}}, {}),
             second);
  settle();
  // One category (Desserts), no choice, two dishes and one price. The second import is equal to
  // the first and shares its write, and both get the same counts.
  EXPECT_EQ(repository_->asked, (std::vector<std::string>{"import 1 0 2 1"}));
  endAll();
  EXPECT_EQ(*first, (MenuImportCounts{1, 0, 2, 1}));
  EXPECT_EQ(*second, *first);
  // The dish is written with the stored category's id, not the "i1" of the import, and its two
  // mentions of i9 become a single "x". A category that is new keeps the import's id, so "Cake"
  // stays under i2.
  EXPECT_EQ(repository_->importedDishes[0].categoryId, "c1");
  EXPECT_EQ(std::vector<std::string>(repository_->importedDishes[0].choiceIds.begin(),
                                     repository_->importedDishes[0].choiceIds.end()),
            (std::vector<std::string>{"x"}));
  EXPECT_EQ(repository_->importedDishes[1].categoryId, "i2");
  EXPECT_EQ(repository_->importedPrices, (std::vector<MenuPriceChange>{{6.0, "d1"}}));

  // A dish whose price was not read fails the save, naming it; a dish of a blank category too.
  auto refused = watch(dishes_->importMenu({}, *categories_, *choices_, {}, {dishNamed(dish("n4", "c1"), "Tart", 0)},
                                           {}, {}));
  // The category with a blank name leads to no category, so the dish is refused by the same rule
  // as a dish saved without one.
  auto blank = watch(dishes_->importMenu({{"i3", " ", 0, 0, {}}}, *categories_, *choices_, {},
                                         {dishNamed(dish("n5", "i3"), "Flan")}, {}, {}));
  settle();
  EXPECT_EQ(refused->text, "Tart: Price not read. Enter a price.");
  EXPECT_EQ(blank->text, "Flan: Choose a category.");
  // Still the one write of the good import: a single dish that fails stops its whole import.
  EXPECT_EQ(repository_->asked.size(), 1u);
}


TEST_F(MenuSavesTest, DerivedViewsFollowTheLists) {
  // The callbacks do nothing. The listeners are held to the end of the test so that the derived
  // values are in use while the lists change beneath them.
  auto colours = container_->listen(categoryColorsProvider, [](const auto&) {});
  auto uncategorized = container_->listen(uncategorizedMenuItemsProvider, [](const auto&) {});
  auto usage = container_->listen(choiceUsageProvider, [](const auto&) {});
  auto available = container_->listen(availableMenuItemsProvider, [](const auto&) {});
  // Replaces the whole list, so d2 is gone. d4 points to a category that doesn't exist and has a
  // price for "x" without asking it.
  repository_->items.last().add({{dish("d1", "c1").withChoiceIds({"x"}), dish("d3", "c2"),
                                  dishNamed(dish("d4", "gone"), "Old").withChoicePrices({{"x", {{"a", 1.0}}}})},
                                 false});
  repository_->categories.last().add({{MenuCategoryModel{"c1", "Mains", 1, 0, {"x"}},
                                       MenuCategoryModel{"c2", "Mains", 2, 1, {}}},
                                      false});
  settle();
  // Colours go by name, and both categories are called "Mains": the later one, with colour 2,
  // wins.
  EXPECT_EQ(container_->read(categoryColorsProvider).value(), (std::map<std::string, std::uint32_t>{{"Mains", 2}}));
  std::vector<std::string> ids;
  // Kept in a variable because value() may refer into it; looping over a temporary's value would
  // leave the loop reading something already destroyed.
  const auto uncategorizedNow = container_->read(uncategorizedMenuItemsProvider);
  for (const auto& d : uncategorizedNow.value()) ids.push_back(d.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"d4"}));
  // d1 asks x through its category and as its own: once. d4's category is gone: only its own
  // choices count, and it has none, though it prices x.
  EXPECT_EQ(container_->read(choiceUsageProvider).value(), (std::map<std::string, ChoiceUsage>{{"x", {1, 0}}}));
  // All three dishes count as available, even d4: a missing category doesn't take a dish off the
  // list.
  EXPECT_EQ(container_->read(availableMenuItemsProvider).value().size(), 3u);
}

TEST(MenuChoiceUsage, CountsDishesAndTheirOwnPrices) {
  const MenuCategoriesById categories{{"c1", MenuCategoryModel{"c1", "Mains", 0, 0, {"x", "y"}}}};
  const std::vector<MenuItemModel> dishes{
      MenuItemModel{"d1", "A", "c1", 1, true, "", {"y", "z"}, {{"y", {{"a", 1.0}}}, {"z", {}}}},
      MenuItemModel{"d2", "B", "gone", 1, true, "", {"z"}, {{"x", {{"a", 1.0}}}}},
  };
  // The first number counts dishes that ask the choice, the second those among them that price it
  // themselves. d1 asks y in two ways but counts once, and its empty price list for z counts as no
  // price. The price d2 has for x is ignored, since without its category it asks only z: z has 2
  // dishes, x has 1.
  EXPECT_EQ(choiceUsageOf(dishes, categories),
            (std::map<std::string, ChoiceUsage>{{"x", {1, 0}}, {"y", {1, 1}}, {"z", {2, 0}}}));
  EXPECT_TRUE(choiceUsageOf({}, categories).empty());
}

TEST(MenuEditable, OwnerOrMenuSwitchWithTrainingKnownOff) {
  struct Case {
    const char* what;
    AsyncValue<MaybeMember> member;
    AsyncValue<bool> training;
    bool editable;
  };
  const auto off = AsyncValue<bool>::data(false);
  // Training mode has to be known to be off: while it is loading, even the owner can't edit. A
  // member known to have no record and one still loading give the same answer.
  const std::vector<Case> cases{
      {"owner", AsyncValue<MaybeMember>::data(testing::memberWith(true, "active")), off, true},
      {"owner, training loading", AsyncValue<MaybeMember>::data(testing::memberWith(true, "active")),
       AsyncValue<bool>::loading(), false},
      {"owner, training on", AsyncValue<MaybeMember>::data(testing::memberWith(true, "active")),
       AsyncValue<bool>::data(true), false},
      {"switch on", AsyncValue<MaybeMember>::data(staffWithMenuSwitch(true)), off, true},
      {"switch off", AsyncValue<MaybeMember>::data(staffWithMenuSwitch(false)), off, false},
      {"no record", AsyncValue<MaybeMember>::data(std::nullopt), off, false},
      {"loading", AsyncValue<MaybeMember>::loading(), off, false},
  };
  for (const Case& c : cases) {
    // A container for each case, so that no value cached by an earlier case can answer for a later
    // one.
    ProviderContainer container({currentMemberProvider.overrideWithValue(c.member),
                                 quorvel::testing::trainingModeIs(c.training)});
    EXPECT_EQ(container.read(menuEditableProvider), c.editable) << c.what;
  }
}


TEST_F(MenuSavesTest, OnlyTheOwnerRestoresADeletedMenuPastTheWriteGuard) {
  // This member has the menu switch on and no other guard stands in the way, so the refusal comes
  // from not being the owner.
  auto staff = watch(container_->read(restoreDeletedMenuProvider)(MenuCopy{}, std::nullopt));
  settle();
  EXPECT_EQ(staff->text, "Only the owner can restore a deleted menu.");
  // Being the owner gets past the first check only; the usual write guard follows and stops on
  // training mode.
  make(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online), testing::knownMember(true, "active"),
       AsyncValue<bool>::data(true));
  auto training = watch(container_->read(restoreDeletedMenuProvider)(MenuCopy{}, std::nullopt));
  settle();
  EXPECT_EQ(training->text, "Leave training mode to edit the menu.");
  // This looks at the repository made for the owner; the staff attempt ran against the one before
  // it.
  EXPECT_TRUE(repository_->asked.empty());
}

}  // namespace
}  // namespace quorvel
