/*
 * Runs the menu repository against a document store held by the test, through a device signed in
 * as the owner and a writer that is told it is online. Cases put documents, then either listen to
 * a live list or read inside a transaction, and check order, skipped documents and how a listen
 * fails or recovers. The transaction's private reads are reached through a peer struct, and a
 * wrapping writer can note reads or slip in a change between a query and what follows it. The last
 * cases build snapshots by hand to check sorting and the reuse of records between snapshots.
 */
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/server_doc.h"
#include "core/data/firestore/snapshots.h"
#include "core/data/firestore/cloud_fixture.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/firestore/stream_test_helpers.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "features/menu/data/linked_categories.h"
#include "features/menu/data/linked_choices.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/reused_records.h"
#include "menu_test_support.h"

#include <gtest/gtest.h>

namespace quorvel {

// The transaction reads are private to the repository's writes; the tests reach them here.
struct MenuFirestoreRepositoryPeer {
  // The repository and the writer are taken by reference, so the caller must keep both alive until
  // the task is done.
  static QCoro::Task<FiledDishes> filedUnder(const MenuFirestoreRepository& repository, SetUpWrite& write,
                                             std::string categoryId, std::optional<std::size_t> limit) {
    return repository.filedUnder(write, std::move(categoryId), limit);
  }
  static QCoro::Task<std::vector<MenuCategoryModel>> serverCategories(const MenuFirestoreRepository& repository,
                                                                      SetUpWrite& write) {
    return repository.serverCategories(write);
  }
  // These are references into the repository and hold only as long as it lives.
  static const cloud::CollectionReference& menuItems(const MenuFirestoreRepository& r) { return r.menuItemsRef_; }
  static const cloud::CollectionReference& categories(const MenuFirestoreRepository& r) { return r.categoriesRef_; }
  static const cloud::CollectionReference& choices(const MenuFirestoreRepository& r) { return r.choicesRef_; }
};

namespace {

using namespace std::chrono_literals;
using cloud::testing::Device;
using cloud::testing::finish;
using cloud::testing::settle;
using cloud::testing::user;
using Peer = MenuFirestoreRepositoryPeer;

const std::string kOwner = "owner1";  // a restaurant's id is its owner's uid

// Built through the model's own toMap, so the map has the keys the parser asks for. Cases then
// erase or overwrite one of them to make a document malformed.
cloud::ValueMap dishMap(const std::string& id, const std::string& name, const std::string& categoryId = "c1") {
  return MenuItemModel{id, name, categoryId, 5.0, true, "", {}, {}}.toMap();
}

cloud::ValueMap categoryMap(const std::string& id, const std::string& name, std::int64_t position) {
  return MenuCategoryModel{id, name, 0xFF000000u, position, {}}.toMap();
}

// Delegates to the transaction's writer, counting reads and running a step after each query.
class WatchedWrite final : public SetUpWrite {
 public:
  // Keeps only a reference, so the wrapper must not be used after the transaction attempt that
  // supplied the inner writer.
  explicit WatchedWrite(SetUpWrite& inner) : inner_(inner) {}
  std::vector<std::string> reads;
  // May be left empty, in which case the rows are simply passed on. It runs after queryEqual, not
  // after the other two queries.
  std::function<QCoro::Task<void>()> afterQuery;

  QCoro::Task<StoredDocument> read(cloud::DocumentReference document) override {
    // This is a plain function and not a coroutine, so the id is noted when the read is asked for,
    // not when it is answered. It is also taken before the document is moved away.
    reads.push_back(document.id());
    return inner_.read(std::move(document));
  }
  void put(const cloud::DocumentReference& d, cloud::ValueMap m) override { inner_.put(d, std::move(m)); }
  void merge(const cloud::DocumentReference& d, cloud::ValueMap m) override { inner_.merge(d, std::move(m)); }
  void change(const cloud::DocumentReference& d, cloud::ValueMap m) override { inner_.change(d, std::move(m)); }
  void remove(const cloud::DocumentReference& d) override { inner_.remove(d); }
  QCoro::Task<QueriedDocuments> queryAll(cloud::CollectionReference c) override { return inner_.queryAll(c); }
  QCoro::Task<QueriedDocuments> queryEqual(cloud::CollectionReference c, std::string f, cloud::Value v) override {
    return queryThenStep(this, inner_.queryEqual(std::move(c), std::move(f), std::move(v)));
  }
  QCoro::Task<QueriedDocuments> queryContaining(cloud::CollectionReference c, std::string f,
                                                cloud::Value v) override {
    return inner_.queryContaining(std::move(c), std::move(f), std::move(v));
  }

 private:
  // The step runs when the rows are in hand but not yet passed on, so a change made in it is newer
  // than the rows. self is a bare pointer used after a suspension, so the wrapper has to live
  // until this task ends.
  static QCoro::Task<QueriedDocuments> queryThenStep(WatchedWrite* self, QCoro::Task<QueriedDocuments> query) {
    QueriedDocuments rows = co_await query;
    if (self->afterQuery) {
      auto step = self->afterQuery();
      co_await step;
    }
    co_return rows;
  }
  SetUpWrite& inner_;
};

class MenuRepositoryTest : public ::testing::Test {
 protected:
  MenuRepositoryTest() {
    writer_ = OnlineWriter::create([] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
                                   OnlineWriter::transactionsOf(owner_.client), OnlineWriter::serverChecksOf());
    repository_ = std::make_shared<MenuFirestoreRepository>(kOwner, owner_.client, writer_, &firestoreServerDoc);
  }

  void put(const cloud::CollectionReference& collection, const std::string& id, cloud::ValueMap data) {
    finish(collection.doc(id).set(std::move(data)));
  }

  // Runs `read` (given the attempt's writer) in one transaction of the owner's client.
  template <class T>
  T inTransaction(std::function<QCoro::Task<T>(SetUpWrite&)> read) {
    // Shared because the coroutine that fills it and this function both need it. The optional also
    // spares T a default constructor.
    auto result = std::make_shared<std::optional<T>>();
    auto runner = OnlineWriter::transactionsOf(owner_.client);
    finish(runner([read, result](SetUpWrite& write) { return keep(read(write), result); }));
    // Relies on the read having completed, since an empty optional must not be dereferenced.
    return std::move(**result);
  }
  // The task and the result are taken by value, so the coroutine's frame owns them while it is
  // suspended.
  template <class T>
  static QCoro::Task<void> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result) {
    // A transaction can be attempted more than once. emplace replaces what an earlier attempt
    // left, so the answer of the last attempt is returned.
    result->emplace(co_await task);
  }

  const cloud::CollectionReference& dishes() const { return Peer::menuItems(*repository_); }
  const cloud::CollectionReference& categories() const { return Peer::categories(*repository_); }

  // Members are built in the order written and destroyed in reverse, so the virtual clock is there
  // before the store, device and repository, and goes after them.
  ScopedVirtualClock clock_;
  testing::ScopedRecordingSink reports_;
  std::shared_ptr<cloud::DocumentStore> server_ = std::make_shared<cloud::DocumentStore>();
  // Uses server_, so it has to be declared after it.
  Device owner_{server_, user(kOwner)};
  std::shared_ptr<OnlineWriter> writer_;
  std::shared_ptr<MenuFirestoreRepository> repository_;
};

TEST_F(MenuRepositoryTest, NoRestaurantGivesOneEmptyListAndEnds) {
  // With an empty id the null client and writer are enough: each stream gives one empty snapshot
  // and ends. The dish list is marked as not from the cache, so it can be taken for a known empty
  // menu instead of a cold cache.
  MenuFirestoreRepository none("", nullptr, nullptr, {});
  testing::Reader<MenuItemsSnapshot> items;
  testing::Reader<MenuCategoriesSnapshot> categories;
  testing::Reader<MenuChoicesSnapshot> choices;
  items.listen(none.watchMenuItems());
  categories.listen(none.watchCategories());
  choices.listen(none.watchChoices());
  settle();
  ASSERT_EQ(items.values.size(), 1u);
  EXPECT_TRUE(items.values[0].list.empty());
  EXPECT_FALSE(items.values[0].fromCache);
  EXPECT_TRUE(items.done && categories.done && choices.done);
  EXPECT_EQ(categories.values.size(), 1u);
  EXPECT_EQ(choices.values.size(), 1u);
}

TEST_F(MenuRepositoryTest, LiveListsSkipMalformedDocumentsAndKeepTheirOrders) {
  put(dishes(), "d1", dishMap("d1", "apple pie"));
  put(dishes(), "d2", dishMap("d2", "Zucchini"));
  put(dishes(), "d3", dishMap("d3", "Éclair"));  // beyond Z and z in code units
  auto broken = dishMap("d4", "Soup");
  // Without its name d4 does not read. It has to be left out and reported while the listen goes on
  // with the other dishes.
  broken.erase("name");
  put(dishes(), "d4", broken);
  put(categories(), "k1", categoryMap("k1", "b", 2));
  put(categories(), "k2", categoryMap("k2", "z", 1));
  put(categories(), "k3", categoryMap("k3", "A", 1));

  testing::Reader<MenuItemsSnapshot> items;
  testing::Reader<MenuCategoriesSnapshot> ordered;
  items.listen(repository_->watchMenuItems());
  ordered.listen(repository_->watchCategories());
  settle();
  ASSERT_FALSE(items.values.empty());
  std::vector<std::string> names;
  for (const auto& dish : items.values.back().list) names.push_back(dish.name);
  // Names go by code unit and not by alphabet: Z is 5A, a is 61 and É is C9, so the capital Z
  // comes before the small a.
  EXPECT_EQ(names, (std::vector<std::string>{"Zucchini", "apple pie", "Éclair"}));
  EXPECT_FALSE(items.values.back().fromCache);
  ASSERT_FALSE(ordered.values.empty());
  names.clear();
  for (const auto& category : ordered.values.back().list) names.push_back(category.name);
  // A and z share position 1 and are ordered by name; b follows with position 2.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "z", "b"}));
  EXPECT_NE(std::find(reports_.contexts().begin(), reports_.contexts().end(),
                      QStringLiteral("menu items: skipped malformed document d4")),
            reports_.contexts().end());

  // A change arrives as a new list; metadata alone brings nothing.
  const auto before = items.values.size();
  put(dishes(), "d5", dishMap("d5", "Bread"));
  settle();
  ASSERT_EQ(items.values.size(), before + 1);
  // These are the three readable dishes and Bread. The malformed d4 is still left out.
  EXPECT_EQ(items.values.back().list.size(), 4u);
}

TEST_F(MenuRepositoryTest, ARefusalEndsTheReadAndAnOrdinaryErrorIsRetriedQuietly) {
  put(dishes(), "d1", dishMap("d1", "Soup"));
  testing::Reader<MenuItemsSnapshot> items;
  items.listen(repository_->watchMenuItems());
  settle();
  ASSERT_EQ(items.values.size(), 1u);

  // An ordinary break is hidden from the reader, who sees neither an error nor an end. It shows in
  // the crash reports alone.
  server_->breakListeners(cloud::ResourcePath::parse("businesses/" + kOwner + "/menuItems"));
  settle();
  EXPECT_TRUE(items.errors.empty());
  EXPECT_FALSE(items.done);
  EXPECT_EQ(reports_.contexts().back(), QStringLiteral("menu items: stream"));
  // Written while nothing is listening, so it has to turn up in the first snapshot of the new
  // listen.
  put(dishes(), "d2", dishMap("d2", "Bread"));
  settle();
  EXPECT_EQ(items.values.size(), 1u);  // not listening during the back-off
  // The back-off is timed by the virtual clock, so without this step the retry would not come.
  clock_->advance(5s);
  settle();
  ASSERT_EQ(items.values.size(), 2u);
  EXPECT_EQ(items.values.back().list.size(), 2u);

  const auto reportsBefore = reports_.contexts().size();
  // A refusal, unlike the break above, is passed on to the reader as one error followed by the end
  // of the stream, and no retry hides it.
  server_->refuseListeners(cloud::ResourcePath::parse("businesses/" + kOwner + "/menuItems"));
  settle();
  ASSERT_EQ(items.errors.size(), 1u);
  try {
    // Rethrown to reach the typed exception and its code. An error of another type would not be
    // caught here and would fail the test.
    items.errors[0].rethrow();
  } catch (const CloudException& error) {
    EXPECT_EQ(error.code(), "permission-denied");
  }
  EXPECT_TRUE(items.done);
  EXPECT_EQ(reports_.contexts().size(), reportsBefore);  // left to the listener health
}

// A coroutine of its own, so that its frame holds the shared pointer and keeps the repository
// alive while the read is suspended.
QCoro::Task<FiledDishes> filedUnder(std::shared_ptr<MenuFirestoreRepository> repository, SetUpWrite& write,
                                    std::string id, std::optional<std::size_t> limit) {
  auto read = Peer::filedUnder(*repository, write, std::move(id), limit);
  co_return co_await read;
}

TEST_F(MenuRepositoryTest, FiledUnderStopsAtItsLimit) {
  auto batch = owner_.client->batch();
  // 401 is one more than the limit used below, so the limited read has to stop at 400 and say that
  // there are more.
  for (int i = 0; i < 401; ++i) batch.set(dishes().doc("d" + std::to_string(i)), dishMap("d" + std::to_string(i), "Dish", "c1"));
  // Filed under c2. If the category were ignored, the read without a limit would give 402 dishes
  // and not 401.
  batch.set(dishes().doc("other"), dishMap("other", "Other", "c2"));
  finish(batch.commit());

  // A local copy lets the lambdas capture the shared pointer itself and not the fixture.
  auto repository = repository_;
  const FiledDishes limited = inTransaction<FiledDishes>(
      [repository](SetUpWrite& write) { return filedUnder(repository, write, "c1", 400); });
  EXPECT_EQ(limited.dishes.size(), 400u);
  EXPECT_TRUE(limited.more);
  const FiledDishes all = inTransaction<FiledDishes>(
      [repository](SetUpWrite& write) { return filedUnder(repository, write, "c1", std::nullopt); });
  EXPECT_EQ(all.dishes.size(), 401u);
  EXPECT_FALSE(all.more);
}

// The query still finds d2 under c1, but a second device moves it to c2 before the dishes are
// read. The result has to follow the document as read and not the row that the query returned, so
// d1 is left alone.
TEST_F(MenuRepositoryTest, FiledUnderDropsADishMovedBetweenQueryAndRead) {
  put(dishes(), "d1", dishMap("d1", "Soup", "c1"));
  put(dishes(), "d2", dishMap("d2", "Stew", "c1"));
  Device other(server_, user(kOwner));
  auto repository = repository_;
  auto moved = std::make_shared<bool>(false);
  const FiledDishes filed = inTransaction<FiledDishes>([repository, other = other.client, moved](SetUpWrite& write) {
    // Shared, because the coroutine returned below goes on after this lambda has returned and
    // needs the wrapper until its read is done.
    auto watched = std::make_shared<WatchedWrite>(write);
    watched->afterQuery = [other, moved]() -> QCoro::Task<void> {
      // The move is made after the first query only. Should the transaction be attempted again,
      // the step does nothing, so one attempt can finish undisturbed.
      if (*moved) return []() -> QCoro::Task<void> { co_return; }();
      *moved = true;
      return other->doc("businesses/" + kOwner + "/menuItems/d2").update({{"categoryId", "c2"}});
    };
    // The pointers are passed as arguments and not captured. Captures live in the closure, a
    // temporary that is gone when the coroutine resumes, while parameters are kept in the
    // coroutine's frame.
    return [](std::shared_ptr<MenuFirestoreRepository> r, std::shared_ptr<WatchedWrite> w) -> QCoro::Task<FiledDishes> {
      auto read = Peer::filedUnder(*r, *w, "c1", std::nullopt);
      co_return co_await read;
    }(repository, watched);
  });
  ASSERT_EQ(filed.dishes.size(), 1u);
  EXPECT_EQ(filed.dishes[0].id, "d1");
  EXPECT_TRUE(filed.dishes[0].stored.exists);
}

// Takes the wrapper as a shared pointer, so the frame keeps it alive for as long as the linked
// read uses the reference.
QCoro::Task<LinkedCategories> readLinked(std::shared_ptr<WatchedWrite> write, cloud::CollectionReference collection,
                                         std::vector<std::string> ids) {
  auto read = LinkedCategories::read(*write, std::move(collection), std::move(ids));
  co_return co_await read;
}

TEST_F(MenuRepositoryTest, LinkedCategoriesReadEachIdOnceAndTellTheirFates) {
  put(categories(), "k1", categoryMap("k1", "Mains", 0));
  auto unreadable = categoryMap("k2", "Sides", 1);
  // A colour given as text makes k2 present but unreadable. That is a third fate beside k1, which
  // reads, and gone, which is not stored.
  unreadable.set("color", "red");
  put(categories(), "k2", unreadable);
  auto reads = std::make_shared<std::vector<std::string>>();
  const auto collection = categories();
  const LinkedCategories linked = inTransaction<LinkedCategories>([collection, reads](SetUpWrite& write) {
    auto watched = std::make_shared<WatchedWrite>(write);
    // A QCoro task runs at once up to its first suspension, so the reads are already noted when
    // the next line copies them. Waiting for each answer before asking for the next would leave k1
    // alone in the list. Of the six ids, the two blank ones ask for nothing and the second k1 is
    // dropped, which makes three reads.
    auto task = readLinked(watched, collection, {"", " ", "k1", "k1", "k2", "gone"});
    *reads = watched->reads;  // every read was asked for before the first answer came
    return task;
  });
  EXPECT_EQ(*reads, (std::vector<std::string>{"k1", "k2", "gone"}));
  EXPECT_EQ(linked.readable("k1").name, "Mains");
  EXPECT_EQ(menu_testing::thrownText([&] { linked.require("gone"); }),
            "That category no longer exists. Try again.");
  EXPECT_EQ(menu_testing::thrownText([&] { linked.require("  "); }), "Choose a category.");
  // For a document that is there but does not read, require gives an empty optional and leaves the
  // decision to its caller, whereas readable throws and names the id.
  EXPECT_FALSE(linked.require("k2").has_value());
  EXPECT_EQ(menu_testing::thrownText([&] { linked.readable("k2"); }),
            "A category could not be read (k2). Fix or delete it, then try again.");
  // readableIfThere accepts that a category is absent, as the check on gone below shows, but still
  // throws for one that is unreadable, so damage is not mistaken for absence.
  EXPECT_EQ(menu_testing::thrownText([&] { linked.readableIfThere("k2"); }),
            "A category could not be read (k2). Fix or delete it, then try again.");
  EXPECT_EQ(linked.readableIfThere("gone"), std::nullopt);
  EXPECT_TRUE(linked.filed().empty());

  // The whole collection from the server, the unreadable one left out and reported.
  auto repository = repository_;
  const auto server = inTransaction<std::vector<MenuCategoryModel>>([repository](SetUpWrite& write) {
    return [](std::shared_ptr<MenuFirestoreRepository> r, SetUpWrite& w) -> QCoro::Task<std::vector<MenuCategoryModel>> {
      auto read = Peer::serverCategories(*r, w);
      co_return co_await read;
    }(repository, write);
  });
  ASSERT_EQ(server.size(), 1u);
  EXPECT_EQ(server[0].id, "k1");
  EXPECT_EQ(reports_.contexts().back(), QStringLiteral("menu categories: skipped malformed document k2"));

  const LinkedCategories planned = LinkedCategories::planned({MenuCategoryModel{"k1", "Planned", 0, 0, {}}});
  // The first argument wins where both know an id: k1 is Planned and not the stored Mains. k2 is
  // not in the plan and keeps the fate found by the read.
  const LinkedCategories merged = LinkedCategories::both(planned, linked);
  EXPECT_EQ(merged.readable("k1").name, "Planned");
  EXPECT_FALSE(merged.require("k2").has_value());
  // The plan alone has no collection, so the merged result has to take it from the side that was
  // read.
  EXPECT_TRUE(merged.collection().has_value());
  EXPECT_FALSE(planned.collection().has_value());
}

QCoro::Task<LinkedChoices> readChoices(SetUpWrite& write, cloud::CollectionReference collection,
                                       std::vector<std::string> ids) {
  auto read = LinkedChoices::read(write, std::move(collection), std::move(ids));
  co_return co_await read;
}

TEST_F(MenuRepositoryTest, LinkedChoicesHoldAnswersOrNone) {
  const auto collection = Peer::choices(*repository_);
  put(collection, "x", MenuChoice{"x", "Sauce", ChoicePick::one, std::nullopt, false, {{"a", "A", 0, false}}}.toMap());
  auto broken = MenuChoice{"y", "Size", ChoicePick::one, std::nullopt, false, {}}.toMap();
  // The stored word is one in small letters, so this capital makes y present but unreadable.
  broken.set("pick", "One");
  put(collection, "y", broken);
  const LinkedChoices linked = inTransaction<LinkedChoices>(
      [collection](SetUpWrite& write) { return readChoices(write, collection, {"x", "y", "x", "gone"}); });
  // Four ids give two entries, because x is asked for twice and gone is not stored. A missing
  // choice has no entry at all, while an unreadable one has an entry without answers.
  ASSERT_EQ(linked.entries().size(), 2u);
  ASSERT_TRUE(linked.entries().at("x").has_value());
  EXPECT_EQ(linked.entries().at("x")->at(0).name, "A");
  EXPECT_FALSE(linked.entries().at("y").has_value());
  EXPECT_TRUE(linked.linked().empty());
}

TEST_F(MenuRepositoryTest, DishFromAStoredDocument) {
  EXPECT_EQ(MenuFirestoreRepository::dishFrom("d", StoredDocument{false, std::nullopt}), std::nullopt);
  // A document that is there but does not read gives nullopt just as a missing one does, so the
  // returned value cannot tell the two apart. This one is also reported.
  EXPECT_EQ(MenuFirestoreRepository::dishFrom("d", StoredDocument{true, cloud::ValueMap{}}), std::nullopt);
  EXPECT_EQ(reports_.contexts().back(), QStringLiteral("menu items: skipped malformed document d"));
  EXPECT_EQ(MenuFirestoreRepository::dishFrom("d", StoredDocument{true, dishMap("d", "Soup")})->name, "Soup");
}

TEST(MenuSnapshotOrder, ManyDishesSortByNameAndEqualNamesKeepTheirDocumentOrder) {
  // Forty dishes scrambled so that the new order has several cycles; every name is used twice.
  // Every seventh document is malformed and skipped, so list places and document places differ;
  // two of them have no name to sort by, one none at all and one a number in its place.
  testing::ScopedRecordingSink reports;
  std::vector<cloud::DocumentSnapshot> documents;
  std::vector<std::pair<std::string, int>> expected;  // (name, document place)
  std::vector<QString> expectedReports;
  for (int i = 0; i < 40; ++i) {
    // 17 shares no factor with 20, so twenty steps visit every key once and i and i + 20 get the
    // same name. For i = 1 and i = 21 the key is 17, which gives Dish Bh.
    const int key = (i * 17) % 20;
    const std::string name = std::string("Dish ") + char('A' + key / 10) + char('a' + key % 10);
    const std::string id = "d" + std::to_string(i);
    cloud::ValueMap stored = dishMap(id, name);
    // Picks documents 3, 10, 17, 24, 31 and 38, which leaves 34 dishes in the list.
    if (i % 7 == 3) {
      stored.erase("categoryId");
      if (i == 10) stored.erase("name");
      if (i == 24) stored.set("name", cloud::Value(7.0));
      expectedReports.push_back(QString::fromStdString("menu items: skipped malformed document " + id));
    }
    documents.emplace_back(cloud::ResourcePath::parse("businesses/b/menuItems/" + id), std::move(stored),
                           cloud::SnapshotMetadata{false, false});
    if (i % 7 != 3) expected.emplace_back(name, i);
  }
  // Pairs compare by name and then by place as a number, which is the order a stable sort would
  // give. Documents 9 and 29 share a name and stay in that order, although as text d29 comes
  // before d9.
  std::sort(expected.begin(), expected.end());
  const auto snapshot =
      menuItemsSnapshotOf(cloud::QuerySnapshot(std::move(documents), cloud::SnapshotMetadata{false, false}));
  // Asserted, because the loop below indexes both lists by the same place.
  ASSERT_EQ(snapshot.list.size(), expected.size());
  for (std::size_t at = 0; at < expected.size(); ++at) {
    EXPECT_EQ(snapshot.list[at].name, expected[at].first) << at;
    EXPECT_EQ(snapshot.list[at].id, "d" + std::to_string(expected[at].second)) << at;
  }
  // Each skipped document is reported once, in the snapshot's order, wherever its name sorts.
  EXPECT_EQ(reports.contexts(), expectedReports);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// One live collection, snapshot after snapshot: a document equal to the one before reuses its
// record, yet every snapshot must read exactly as a fresh parse of its documents would.
struct StoredDish {
  std::string id;
  std::string name;
  double price = 5.0;
  // Makes dishSnapshot erase categoryId, so the document is in the snapshot but does not read.
  bool malformed = false;
};

// Builds new maps on each call, so an unchanged dish arrives as an equal but separate document.
cloud::QuerySnapshot dishSnapshot(const std::vector<StoredDish>& dishes) {
  std::vector<cloud::DocumentSnapshot> documents;
  for (const auto& dish : dishes) {
    cloud::ValueMap stored = MenuItemModel{dish.id, dish.name, "c1", dish.price, true, "", {"x"}, {}}.toMap();
    if (dish.malformed) stored.erase("categoryId");
    documents.emplace_back(cloud::ResourcePath::parse("businesses/b/menuItems/" + dish.id), std::move(stored),
                           cloud::SnapshotMetadata{false, false});
  }
  return cloud::QuerySnapshot(std::move(documents), cloud::SnapshotMetadata{false, false});
}

TEST(MenuSnapshotReuse, EachSnapshotReadsAsAFreshParseOfItsDocuments) {
  // The steps are run in this order, each against the records left by the one before. The
  // reordered step holds the same dishes as its predecessor, so a record reused by place alone
  // would show up there. The empty step checks that the first list comes back whole after
  // everything has gone.
  const struct {
    const char* what;
    std::vector<StoredDish> dishes;
  } steps[] = {
      {"first", {{"a", "Bread"}, {"b", "Soup"}, {"c", "Stew", 5.0, true}, {"d", "Apple"}}},
      {"the same documents again", {{"a", "Bread"}, {"b", "Soup"}, {"c", "Stew", 5.0, true}, {"d", "Apple"}}},
      {"one price changed", {{"a", "Bread"}, {"b", "Soup", 6.5}, {"c", "Stew", 5.0, true}, {"d", "Apple"}}},
      {"one renamed, one added in front, one removed",
       {{"0", "Tart"}, {"a", "Bread"}, {"b", "Aioli", 6.5}, {"c", "Stew", 5.0, true}}},
      {"the malformed one mended", {{"0", "Tart"}, {"a", "Bread"}, {"b", "Aioli", 6.5}, {"c", "Stew"}}},
      {"one broken", {{"0", "Tart"}, {"a", "Bread", 5.0, true}, {"b", "Aioli", 6.5}, {"c", "Stew"}}},
      {"all in another order", {{"c", "Stew"}, {"b", "Aioli", 6.5}, {"a", "Bread", 5.0, true}, {"0", "Tart"}}},
      {"none", {}},
      {"the first again", {{"a", "Bread"}, {"b", "Soup"}, {"c", "Stew", 5.0, true}, {"d", "Apple"}}},
  };
  // Lives across all the steps. Made anew for each one it would have nothing to reuse, and the
  // comparison would not test reuse at all.
  ReusedRecords<MenuItemModel> kept;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // New for each step, so the reports compared at the end belong to this snapshot alone.
    testing::ScopedRecordingSink reports;
    const cloud::QuerySnapshot stored = dishSnapshot(step.dishes);
    const auto snapshot = menuItemsSnapshotOf(stored, kept);
    // Parsed afresh: every document that reads, by name (plain ASCII names here).
    std::vector<MenuItemModel> expected;
    std::vector<QString> expectedReports;
    for (const auto& document : stored.documents()) {
      try {
        // Parses without the kept records, so the expected list cannot be affected by what earlier
        // steps left. An exception of another type is not counted as malformed and fails the test.
        expected.push_back(MenuItemModel::fromMap(*document.data()));
      } catch (const MissingFieldException&) {
        expectedReports.push_back(QString::fromStdString("menu items: skipped malformed document " + document.id()));
      }
    }
    // Stable, to match the snapshot's rule that equal names keep their document order.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(snapshot.list.vector(), expected);
    // A malformed document is reported on every snapshot that holds it.
    EXPECT_EQ(reports.contexts(), expectedReports);
  }
}

TEST(MenuSnapshotReuse, CategoriesFollowAChangedPositionAndLoseARemovedOne) {
  ReusedRecords<MenuCategoryModel> kept;
  const auto snapshotOf = [&kept](std::vector<cloud::ValueMap> maps) {
    std::vector<cloud::DocumentSnapshot> documents;
    for (auto& map : maps) {
      // Copied out before the map is moved into the document snapshot.
      const std::string id = map.at("id").asText();
      documents.emplace_back(cloud::ResourcePath::parse("businesses/b/categories/" + id), std::move(map),
                             cloud::SnapshotMetadata{false, false});
    }
    return menuCategoriesSnapshotOf(cloud::QuerySnapshot(std::move(documents), cloud::SnapshotMetadata{false, false}),
                                    kept);
  };
  const auto idsOf = [](const MenuCategoriesSnapshot& snapshot) {
    std::vector<std::string> ids;
    for (const auto& category : snapshot.list) ids.push_back(category.id);
    return ids;
  };
  EXPECT_EQ(idsOf(snapshotOf({categoryMap("k1", "Mains", 0), categoryMap("k2", "Sides", 1), categoryMap("k3", "Wine", 2)})),
            (std::vector<std::string>{"k1", "k2", "k3"}));
  // Only k1 differs from the snapshot before, its position going from 0 to 3. k2 and k3 arrive
  // unchanged, yet the order has to be worked out again: positions 1, 2 and 3 give k2, k3, k1.
  EXPECT_EQ(idsOf(snapshotOf({categoryMap("k1", "Mains", 3), categoryMap("k2", "Sides", 1), categoryMap("k3", "Wine", 2)})),
            (std::vector<std::string>{"k2", "k3", "k1"}));
  // k2 is no longer in the snapshot and has to leave the list, although the kept records held it a
  // moment ago.
  EXPECT_EQ(idsOf(snapshotOf({categoryMap("k1", "Mains", 3), categoryMap("k3", "Wine", 2)})),
            (std::vector<std::string>{"k3", "k1"}));
}

}  // namespace
}  // namespace quorvel
