/*
 * Checks how a saved menu copy is restored over a current menu: first the plan alone, computed
 * from plain models, then whole restores against an in-process document store. The fixture joins a
 * client, an `OnlineWriter` and a `MenuCopyStore`, and wraps the writer's transaction runner so
 * that every attempt's puts, changes and removes land in a shared log. Tests seed the current menu
 * directly through the client, save a copy through the store, restore it, and then read back
 * documents or the log. Because saving uses the same writer as restoring, the log must be cleared
 * in between wherever attempts are counted by index.
 */
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/cloud_fixture.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/firestore/server_doc.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "features/menu/data/menu_copy_restore.h"
#include "features/menu/data/menu_copy_store.h"
#include "menu_test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::testing::Device;
using cloud::testing::finish;
using cloud::testing::user;
using menu_testing::jsonText;
using menu_testing::thrownText;

// Serves both as the signed-in user and as the key of the business paths, so a second device
// signed in with it reaches the same menu.
const std::string kOwnerMenuRestore = "owner1";

// Colour is fixed, so categories differ only in id, name, position and linked choices, which are
// what the restore compares or rewrites.
MenuCategoryModel categoryOf(const std::string& id, const std::string& name, std::int64_t position,
                             std::vector<std::string> choiceIds = {}) {
  return MenuCategoryModel{id, name, 0xFF2A9D8Fu, position, std::move(choiceIds)};
}
// A dish can refer to a choice in two separate ways, through `choiceIds` or through a key in
// `prices`; the relink test uses one without the other.
MenuItemModel dishOf(const std::string& id, const std::string& name, const std::string& categoryId,
                     std::vector<std::string> choiceIds = {}, ChoicePrices prices = {}) {
  return MenuItemModel{id, name, categoryId, 5.0, true, "", std::move(choiceIds), std::move(prices)};
}
// The first option is the same everywhere, while the second takes its id and name from the caller.
// Two choices can therefore agree by name yet differ in option ids, which forces prices to be
// rekeyed.
MenuChoice spiceOf(const std::string& id, const std::string& name, const std::string& hotId,
                   const std::string& hotName) {
  return MenuChoice{id, name, ChoicePick::one, std::nullopt, false, {{"m", "Mild", 0, false}, {hotId, hotName, 0, false}}};
}
MenuCopy copyOf(std::vector<MenuCategoryModel> categories, std::vector<MenuChoice> choices,
                std::vector<MenuItemModel> dishes) {
  MenuCopy copy;
  // The id "c1" matters to the plan test only, where a new category's id is built from it. `saved`
  // passes on just the three lists, so a copy read back carries the id the store gave it.
  copy.summary = MenuCopySummary{"c1", Instant(), std::int64_t(dishes.size())};
  copy.categories = std::move(categories);
  copy.choices = std::move(choices);
  copy.dishes = std::move(dishes);
  copy.chunkIds = {"catalog"};
  return copy;
}

// Names here differ in case on purpose ("mains" against "Mains"), as matching by name has to
// ignore case for the replacements below to come out.
TEST(MenuRestorePlan, WhatIsWrittenReplacedAndDeleted) {
  const MenuCopy copy = copyOf({categoryOf("m0", "mains", 0), categoryOf("s0", "starters", 1)},
                               {spiceOf("x0", "spice", "h", "hot")},
                               {dishOf("d1", "soup", "s0"), dishOf("d2", "Stew", "m0"), dishOf("d3", "Tea", "gone"),
                                dishOf("d4", "Coffee", "gone")});
  // d3 and d4 are filed under "gone", a category the copy does not hold, so two dishes need an
  // answer about where to go. The next copy files its only dish under m0 and needs none.
  EXPECT_EQ(restoreQuestions(copy), 2u);
  EXPECT_EQ(restoreQuestions(copyOf({categoryOf("m0", "Mains", 0)}, {}, {dishOf("d1", "Soup", "m0")})), 0u);
  // With such dishes present, an answer made only of spaces counts as no name and is refused. A
  // copy without them accepts `nullopt`.
  EXPECT_THROW(restorePlan(copy, {}, {}, {}, std::string("   ")), ArgumentError);
  EXPECT_NO_THROW(restorePlan(copyOf({categoryOf("m0", "Mains", 0)}, {}, {dishOf("d1", "Soup", "m0")}), {}, {}, {},
                              std::nullopt));

  // Mains and Starters have namesakes in the copy; Soups and Drinks do not, so they are the ones
  // expected to stay.
  const std::vector<MenuCategoryModel> current{categoryOf("m1", "Mains", 0), categoryOf("k1", "Soups", 1, {"x1"}),
                                               categoryOf("st", "Starters", 2), categoryOf("dr", "Drinks", 3)};
  // "Other" shares the id x0 with the copy's choice but not its name, while "Spice" shares the
  // name but not the id.
  const std::vector<MenuChoice> choices{spiceOf("x1", "Spice", "hot", "Hot"), spiceOf("x0", "Other", "a", "A")};
  const std::vector<MenuItemModel> dishes{dishOf("d9", "Soup", "st"), dishOf("d2", "Stew", "m1"),
                                          dishOf("d8", "Soup", "k1")};
  // The answer is trimmed and compared without case, so " drinks " finds the current category dr
  // and no new one is made.
  const MenuRestorePlan plan = restorePlan(copy, current, choices, dishes, std::string(" drinks "));
  // Each pair reads from the current id to the copy's id that takes over from it.
  EXPECT_EQ(plan.categoryReplacements, (MenuIdReplacements{{"m1", "m0"}, {"st", "s0"}}));
  EXPECT_EQ(plan.choiceReplacements, (MenuIdReplacements{{"x1", "x0"}}));  // same id x0: not a replacement
  std::vector<std::string> kept;
  for (const auto& category : plan.keptCategories) kept.push_back(category.id);
  EXPECT_EQ(kept, (std::vector<std::string>{"k1", "dr"}));
  EXPECT_EQ(plan.categoriesToWrite.size(), 2u);  // filed under the kept 'Drinks'
  EXPECT_EQ(plan.dishesToWrite[2].categoryId, "dr");
  EXPECT_EQ(plan.dishesToWrite[0].categoryId, "s0");
  // d2 has the same id as the copy's Stew, so it is written over and not deleted. d8 is also
  // called Soup, but sits under the kept k1, so it is a different dish.
  EXPECT_EQ(plan.dishesToDelete, (std::vector<std::string>{"d9"}));  // 'Soup' under 'Starters' only

  // No category of that name: a new one after the others.
  const MenuRestorePlan made = restorePlan(copy, {}, {}, {}, std::string(" drinks "));
  ASSERT_EQ(made.categoriesToWrite.size(), 3u);
  // The new id ends in the copy's own id, c1. The name is trimmed and capitalised, and position 2
  // follows the copy's categories at 0 and 1.
  EXPECT_EQ(made.categoriesToWrite[2].id, "category_restore_c1");
  EXPECT_EQ(made.categoriesToWrite[2].name, "Drinks");
  EXPECT_EQ(made.categoriesToWrite[2].position, 2);
  EXPECT_EQ(made.dishesToWrite[3].categoryId, "category_restore_c1");
}

// Each transaction attempt's writes as "<op> <collection>/<id>".
class LoggedWrite final : public SetUpWrite {
 public:
  // Holds plain references, so the wrapped write and the log entry must both outlive this object.
  LoggedWrite(SetUpWrite& inner, std::vector<std::string>& log) : inner_(inner), log_(log) {}
  QCoro::Task<StoredDocument> read(cloud::DocumentReference d) override { return inner_.read(std::move(d)); }
  // The note comes before the forwarded call, so a write that the inner object refuses is still in
  // the log.
  void put(const cloud::DocumentReference& d, cloud::ValueMap m) override { note("put", d), inner_.put(d, std::move(m)); }
  // Merges pass through without a note, as do reads and queries. An attempt that only merges or
  // reads therefore appears as an empty list.
  void merge(const cloud::DocumentReference& d, cloud::ValueMap m) override { inner_.merge(d, std::move(m)); }
  void change(const cloud::DocumentReference& d, cloud::ValueMap m) override {
    note("change", d), inner_.change(d, std::move(m));
  }
  void remove(const cloud::DocumentReference& d) override { note("remove", d), inner_.remove(d); }
  QCoro::Task<QueriedDocuments> queryAll(cloud::CollectionReference c) override { return inner_.queryAll(c); }
  QCoro::Task<QueriedDocuments> queryEqual(cloud::CollectionReference c, std::string f, cloud::Value v) override {
    return inner_.queryEqual(std::move(c), std::move(f), std::move(v));
  }
  QCoro::Task<QueriedDocuments> queryContaining(cloud::CollectionReference c, std::string f, cloud::Value v) override {
    return inner_.queryContaining(std::move(c), std::move(f), std::move(v));
  }

 private:
  void note(const char* op, const cloud::DocumentReference& d) {
    // Uses the last collection's id and not the full path, giving for example "remove choices/s1".
    log_.push_back(std::string(op) + " " + d.parent().id() + "/" + d.id());
  }
  SetUpWrite& inner_;
  std::vector<std::string>& log_;
};

// One inner list per attempt, in the order the attempts started; a transaction that is retried
// adds another list.
struct RestoreLog {
  std::vector<std::vector<std::string>> attempts;
  // Counts entries that begin with `prefix`; `rfind(prefix, 0)` can match only at the start.
  // `attempt` is not range-checked, so assert the number of attempts first.
  std::size_t count(std::size_t attempt, const std::string& prefix) const {
    return std::count_if(attempts[attempt].begin(), attempts[attempt].end(),
                         [&](const std::string& op) { return op.rfind(prefix, 0) == 0; });
  }
};

// Runs once per attempt. `body`, `log` and the `logged` wrapper live in this coroutine's frame,
// which keeps them alive until the awaited body ends.
QCoro::Task<void> loggedRun(OnlineWriter::Body body, SetUpWrite* write, std::shared_ptr<RestoreLog> log) {
  log->attempts.emplace_back();
  // The wrapper refers to the last list inside a growing vector, so no other attempt may start,
  // and the log may not be cleared, while this one runs.
  LoggedWrite logged(*write, log->attempts.back());
  auto run = body(logged);
  co_await run;
}

// Awaits the step to its end before the transaction is even started, so the transaction's own
// reads already see what the step wrote.
QCoro::Task<void> beforeRun(std::function<QCoro::Task<void>()> step, OnlineWriter::TransactionRunner inner,
                            OnlineWriter::Body body) {
  auto first = step();
  co_await first;
  auto run = inner(std::move(body));
  co_await run;
}

class MenuRestoreTest : public ::testing::Test {
 protected:
  // Runs after the members below are initialised, which `useBefore` needs because it takes
  // `owner_` and `log_`.
  MenuRestoreTest() { useBefore({}); }

  // `before(n)` runs before the n-th transaction (from 1) when it gives a step.
  void useBefore(std::function<std::function<QCoro::Task<void>()>(int)> before) {
    auto inner = OnlineWriter::transactionsOf(owner_.client);
    auto log = log_;
    // Held through a shared pointer because `std::function` may be copied, and all copies must
    // share one count. It starts again at zero with each `useBefore` call, whereas `log_` carries
    // on.
    auto runs = std::make_shared<int>(0);
    OnlineWriter::TransactionRunner runner = [inner, log, runs, before](OnlineWriter::Body body) {
      // Logging sits inside the runner, around the body, so it sees each attempt; the count `n`
      // sits outside and moves once per transaction.
      OnlineWriter::Body logged = [body, log](SetUpWrite& write) { return loggedRun(body, &write, log); };
      const int n = ++*runs;
      if (before)
        if (auto step = before(n)) return beforeRun(step, inner, std::move(logged));
      return inner(std::move(logged));
    };
    writer_ = OnlineWriter::create([] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
                                   std::move(runner), OnlineWriter::serverChecksOf());
    // The store is given the writer, so both are rebuilt together; a store made earlier would go
    // on using the old runner.
    store_ = std::make_shared<MenuCopyStore>(kOwnerMenuRestore, owner_.client, writer_, &firestoreServerDoc, &firestoreServerDocs);
  }

  template <class T>
  void putAll(const cloud::CollectionReference& collection, const std::vector<T>& items) {
    // Commits at most 400 documents per batch: 600 dishes go as 0 to 399 and then 400 to 599.
    // These writes bypass `writer_`, so they are neither logged nor counted.
    for (std::size_t at = 0; at < items.size(); at += 400) {
      auto batch = owner_.client->batch();
      for (std::size_t i = at; i < std::min(items.size(), at + 400); ++i) batch.set(collection.doc(items[i].id), items[i].toMap());
      finish(batch.commit());
    }
  }
  // Gives `nullopt` when the document does not exist, which is how the tests check a delete.
  std::optional<cloud::ValueMap> stored(const cloud::DocumentReference& document) {
    return finish(firestoreServerDoc(document));
  }
  // Keeps the order the query returns, and the tests compare whole lists, so expected ids are
  // written in that order.
  std::vector<std::string> idsIn(const cloud::CollectionReference& collection) {
    std::vector<std::string> ids;
    for (const auto& [id, data] : finish(firestoreServerDocs(collection))) ids.push_back(id);
    return ids;
  }
  // Saves the copy in the cloud (so the restore can delete it) and reads it back.
  MenuCopy saved(const MenuCopy& copy) {
    const std::string id = finish(store_->save(copy.categories, copy.choices, copy.dishes, kOwnerMenuRestore));
    return finish(store_->read(id));
  }

  ScopedVirtualClock clock_;
  testing::ScopedRecordingSink reports_;
  std::shared_ptr<cloud::DocumentStore> server_ = std::make_shared<cloud::DocumentStore>();
  // Member order matters from here: the device needs `server_`, the paths need its client, and the
  // collections need the paths.
  Device owner_{server_, user(kOwnerMenuRestore)};
  cloud::FirestoreBusinessPaths paths_{owner_.client};
  cloud::CollectionReference categories_ = paths_.categories(kOwnerMenuRestore);
  cloud::CollectionReference choices_ = paths_.choices(kOwnerMenuRestore);
  cloud::CollectionReference dishes_ = paths_.menuItems(kOwnerMenuRestore);
  std::shared_ptr<RestoreLog> log_ = std::make_shared<RestoreLog>();
  std::shared_ptr<OnlineWriter> writer_;
  std::shared_ptr<MenuCopyStore> store_;
};

TEST_F(MenuRestoreTest, ReplacedCategoriesAndDishesGiveWayToTheCopy) {
  // k2 has no namesake in the copy, so both it and its dish d7 have to come through untouched.
  const std::vector<MenuCategoryModel> current{categoryOf("m1", "Mains", 0), categoryOf("k2", "Soups", 1),
                                               categoryOf("st", "Starters", 2)};
  const std::vector<MenuItemModel> dishes{dishOf("d5", "Pie", "m1"), dishOf("d9", "Soup", "st"),
                                          dishOf("d7", "Broth", "k2")};
  putAll(categories_, current);
  putAll(dishes_, dishes);
  const MenuCopy copy = saved(copyOf({categoryOf("m0", "mains", 0), categoryOf("s0", "starters", 1)}, {},
                                     {dishOf("d1", "soup", "s0"), dishOf("d2", "Stew", "m0")}));
  finish(store_->restore(copy, current, {}, dishes, std::nullopt));
  // m1 and st were replaced by the copy's m0 and s0; Soups, which the copy lacks, stays.
  EXPECT_EQ(idsIn(categories_), (std::vector<std::string>{"k2", "m0", "s0"}));
  // d9 is gone because the copy's soup d1 takes its place under the replaced Starters. Pie has no
  // match in the copy, so d5 stays.
  EXPECT_EQ(idsIn(dishes_), (std::vector<std::string>{"d1", "d2", "d5", "d7"}));
  EXPECT_EQ(stored(dishes_.doc("d5"))->at("categoryId").asText(), "m0");  // moved off the replaced m1
  EXPECT_FALSE(stored(paths_.menuCopy(kOwnerMenuRestore, copy.summary.id)));
  EXPECT_TRUE(idsIn(paths_.menuCopyChunks(kOwnerMenuRestore, copy.summary.id)).empty());
}

TEST_F(MenuRestoreTest, AReplacedChoiceIsRelinkedInPassesOf400WithItsPrices) {
  const std::vector<MenuCategoryModel> current{categoryOf("k1", "Mains", 0, {"s1"})};
  const std::vector<MenuChoice> choices{spiceOf("s1", "Spice", "hot1", "Hot")};
  std::vector<MenuItemModel> dishes;
  // Odd dishes link s1 through `choiceIds`, even ones only through a price of 1.5 for hot1. Both
  // kinds have to be found, 300 of each.
  for (int i = 0; i < 600; ++i)
    dishes.push_back(i % 2 ? dishOf("d" + std::to_string(i), "Dish " + std::to_string(i), "k1", {"s1"})
                           : dishOf("d" + std::to_string(i), "Dish " + std::to_string(i), "k1", {},
                                    {{"s1", {{"hot1", 1.5}}}}));
  putAll(categories_, current);
  putAll(choices_, choices);
  putAll(dishes_, dishes);
  const MenuCopy copy = saved(copyOf({}, {spiceOf("s0", "spice", "hot0", "hot")}, {}));
  // Drops the attempts made while saving, so index 0 is the restore's first transaction.
  log_->attempts.clear();
  finish(store_->restore(copy, current, choices, dishes, std::nullopt));
  // The choice, then the relink passes (the category and 399 dishes, then 201, then none), the
  // replaced choice's delete and the copy's.
  ASSERT_EQ(log_->attempts.size(), 6u);
  // The category takes one of the pass's 400 places, leaving 399 for dishes: 601 documents in all,
  // so 201 remain for the next pass.
  EXPECT_EQ(log_->count(1, "put categories/k1"), 1u);
  EXPECT_EQ(log_->count(1, "change menuItems/"), 399u);
  EXPECT_EQ(log_->count(2, "change menuItems/"), 201u);
  // The empty pass is what shows that no link to s1 is left, and only then is s1 removed.
  EXPECT_TRUE(log_->attempts[3].empty());
  EXPECT_EQ(log_->attempts[4], (std::vector<std::string>{"remove choices/s1"}));
  EXPECT_EQ(stored(categories_.doc("k1"))->at("choiceIds").asArray().front().asText(), "s0");
  // Both levels are rekeyed: s1 becomes s0, and hot1 becomes hot0 because the option names agree
  // apart from case. The price itself is kept.
  EXPECT_EQ(jsonText(stored(dishes_.doc("d0"))->at("choicePrices").asMap()), R"({"s0":{"hot0":1.5}})");
  EXPECT_EQ(stored(dishes_.doc("d1"))->at("choiceIds").asArray().front().asText(), "s0");
  EXPECT_FALSE(stored(choices_.doc("s1")));
}

TEST_F(MenuRestoreTest, ADryRunRefusalWritesNothing) {
  // "Mains" and "MAINS" count as one name, so the copy clashes with itself before anything is
  // written.
  const MenuCopy copy = saved(copyOf({categoryOf("a", "Mains", 0), categoryOf("b", "MAINS", 1)}, {}, {}));
  log_->attempts.clear();
  EXPECT_EQ(thrownText([&] { finish(store_->restore(copy, {}, {}, {}, std::nullopt)); }),
            "That category name already exists.");
  // Here the category links a choice id that neither the copy nor the current menu holds.
  const MenuCopy asking = saved(copyOf({categoryOf("a", "Mains", 0, {"gone"})}, {}, {}));
  // Clearing again removes this save's attempts, so the empty log below speaks for the second
  // refusal; the check on `categories_` covers both.
  log_->attempts.clear();
  EXPECT_EQ(thrownText([&] { finish(store_->restore(asking, {}, {}, {}, std::nullopt)); }),
            "That choice no longer exists. Try again.");
  EXPECT_TRUE(log_->attempts.empty());
  EXPECT_TRUE(idsIn(categories_).empty());
}

// Takes the reference and data by value, so they stay valid in the coroutine's frame after the
// lambda that called it has returned.
QCoro::Task<void> setElsewhere(cloud::DocumentReference document, cloud::ValueMap data) {
  auto write = document.set(std::move(data));
  co_await write;
}

TEST_F(MenuRestoreTest, AChoiceAddedAfterTheRelinkStopsTheRestoreUntilItRunsAgain) {
  const std::vector<MenuChoice> choices{spiceOf("s1", "Spice", "hot1", "Hot")};
  const std::vector<MenuCategoryModel> current{categoryOf("k1", "Mains", 0)};
  putAll(categories_, current);
  putAll(choices_, choices);
  const MenuCopy copy = saved(copyOf({}, {spiceOf("s0", "spice", "hot0", "hot")}, {}));
  // A second client on the same server, standing for a change made elsewhere while the owner's
  // restore is under way.
  Device other(server_, user(kOwnerMenuRestore));
  const auto added = cloud::FirestoreBusinessPaths(other.client).menuItems(kOwnerMenuRestore).doc("d9");
  // Transactions: 1 the choice, 2 the relink pass finding nothing, 3 the replaced choice's delete.
  useBefore([added](int n) -> std::function<QCoro::Task<void>()> {
    // Numbers count from this `useBefore` call, made after the copy was saved, so the save's own
    // transactions do not shift them.
    if (n != 3) return {};
    // d9 links s1 after the relink pass found nothing, so deleting s1 now would leave the dish
    // pointing at a missing choice.
    return [added] { return setElsewhere(added, dishOf("d9", "Soup", "k1", {"s1"}).toMap()); };
  });
  EXPECT_EQ(thrownText([&] { finish(store_->restore(copy, current, choices, {}, std::nullopt)); }),
            "\"Spice\" was added to a dish while restoring. Restore the menu again.");
  // The copy is deleted last, so a restore that stops here still has it and can be run again.
  EXPECT_TRUE(stored(paths_.menuCopy(kOwnerMenuRestore, copy.summary.id)));
  EXPECT_TRUE(stored(choices_.doc("s1")));

  useBefore({});
  // The second run is handed the dish list with d9 in it, as the caller supplies the current menu.
  // The relink then moves d9 to s0, and s1 can go.
  const std::vector<MenuItemModel> now{dishOf("d9", "Soup", "k1", {"s1"})};
  finish(store_->restore(copy, current, choices, now, std::nullopt));
  EXPECT_FALSE(stored(choices_.doc("s1")));
  EXPECT_EQ(stored(dishes_.doc("d9"))->at("choiceIds").asArray().front().asText(), "s0");
  EXPECT_FALSE(stored(paths_.menuCopy(kOwnerMenuRestore, copy.summary.id)));
}

}  // namespace
}  // namespace quorvel
