/*
 * Drives two clients on one shared document store through transactions, listeners, lost
 * connections, field transforms and queries, and checks what one device sees of the other's work.
 * A test usually writes through one device and reads back through the other, so a value has to
 * have reached the store to pass. Tasks run to their end through finish or failureCode, which turn
 * a failure into an exception or an error code. Listener callbacks come through the event loop
 * instead, so settle runs before their snapshots or errors are counted.
 */
#include "support/test_storage.h"
#include "cloud_fixture.h"

#include "core/platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel::cloud {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Both devices are signed in as u1, who owns the restaurant u1 and so may write its documents.
struct TwoDevices : ::testing::Test {
  // Declared before the devices because members are initialised in order and both clients are
  // created on this store.
  std::shared_ptr<DocumentStore> server = quorvel::testing::testDocumentStore();
  Device a{server, user("u1")};
  Device b{server, user("u1")};
  // docA and docB name the same stored document through different clients, so what one writes the
  // other can read or hear.
  DocumentReference docA = a.client->doc("businesses/u1");
  DocumentReference docB = b.client->doc("businesses/u1");
};

// Maps of the tests' documents.
ValueMap one(std::string key, Value value) {
  ValueMap map;
  map.set(std::move(key), std::move(value));
  return map;
}

// Increments "count" in a transaction; on its first run another device writes the same document
// between the read and the commit.
QCoro::Task<void> incrementWithInterference(Transaction& tx, DocumentReference mine, DocumentReference theirs,
                                            std::shared_ptr<int> runs) {
  // This read has to come before the other device's write; otherwise the first run would hold no
  // stale value and its commit would meet no conflict.
  const auto snapshot = co_await tx.get(mine);
  const std::int64_t count = snapshot.get("count") ? snapshot.get("count")->asInteger() : 0;
  // The counter goes up before the comparison, so only run 1 interferes. It is shared through a
  // pointer because every rerun starts a new coroutine, where a local counter would begin at 0
  // again.
  if (++*runs == 1) co_await theirs.set(one("count", count + 10));
  tx.set(mine, one("count", count + 1));
}

TEST_F(TwoDevices, ContentionRunsTheTransactionAgainOnFreshReads) {
  finish(docA.set(ValueMap{{"count", 0}}));
  auto runs = std::make_shared<int>(0);
  // The lambda is no coroutine itself: it hands its captures by value to one, whose frame keeps
  // its own copies across each suspension.
  finish(a.client->runTransaction([=, mine = docA, theirs = docB](Transaction& tx) {
    return incrementWithInterference(tx, mine, theirs, runs);
  }));
  // Run 1 reads 0 and would put 1 over the other device's 10, so its commit is refused; run 2
  // reads 10 and writes 11.
  EXPECT_EQ(*runs, 2);
  EXPECT_EQ(finish(docB.get()).get("count"), Value(11));  // 10 from the other device, then +1
}

QCoro::Task<int> readAndWrite(Transaction& tx, DocumentReference document, std::shared_ptr<int> runs) {
  co_await tx.get(document);
  // Storing the run's number lets the tests tell from the document which run landed.
  tx.set(document, one("run", ++*runs));
  co_return *runs;
}

TEST_F(TwoDevices, ForcedConflictsRerunUntilTheAttemptsRunOut) {
  auto runs = std::make_shared<int>(0);
  auto body = [=, document = docA](Transaction& tx) { return readAndWrite(tx, document, runs); };
  // The two refusals use up runs 1 and 2; run 3 commits, so the task returns 3 and the document
  // holds 3.
  server->failNextTransactionCommits(2);
  EXPECT_EQ(finish(a.client->runTransaction(body)), 3);
  // Five refusals match the number of attempts, so no run is left to succeed. The counter is
  // shared with the first transaction and must go back to 0 for the count of 5 to hold.
  server->failNextTransactionCommits(5);
  *runs = 0;
  EXPECT_EQ(failureCode(a.client->runTransaction(body)), "aborted");
  EXPECT_EQ(*runs, 5);
  EXPECT_EQ(finish(docB.get()).get("run"), Value(3));  // nothing of the refused runs landed
}

TEST_F(TwoDevices, AListenerHearsTheOtherDevicesWrites) {
  std::vector<DocumentSnapshot> heard;
  auto registration = docA.listen([&](const DocumentSnapshot& s) { heard.push_back(s); }, [](std::exception_ptr) {});
  settle();
  // A listener gets a first snapshot even when the document does not exist, and fromCache being
  // false shows that the server gave that answer.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].exists());
  EXPECT_FALSE(heard[0].metadata().fromCache);
  // A null is a stored value, not a missing field, so "note" must come back in the data.
  finish(docB.set(ValueMap{{"name", "Ann"}, {"note", nullptr}}));
  settle();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].data(), (ValueMap{{"name", "Ann"}, {"note", nullptr}}));
  // The settle after the next write gives a third snapshot time to arrive, so an unchanged count
  // of 2 shows that removal worked.
  registration.remove();
  finish(docB.set(ValueMap{{"name", "Bo"}}));
  settle();
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(TwoDevices, OfflineDeviceAnswersFromItsCacheAndCatchesUpWhenBack) {
  finish(docA.set(ValueMap{{"v", 1}}));
  std::vector<DocumentSnapshot> heard;
  // Going offline leaves v at 1 and changes only fromCache, so the listener has to ask for
  // metadata changes to hear of it.
  auto registration = docA.listen([&](const DocumentSnapshot& s) { heard.push_back(s); }, [](std::exception_ptr) {},
                                  MetadataChanges::include);
  settle();
  a.link->setOnline(false);
  settle();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[1].metadata().fromCache);
  EXPECT_EQ(heard[1].get("v"), Value(1));

  // Offline, a read that insists on the server and a write both fail at once, while a plain get
  // falls back to the cached copy.
  EXPECT_EQ(failureCode(docA.get(Source::server)), "unavailable");
  EXPECT_EQ(failureCode(docA.set(ValueMap{{"v", 2}})), "unavailable");
  const auto cached = finish(docA.get());
  EXPECT_TRUE(cached.metadata().fromCache);
  // This path was never read on the device, so a plain get has no copy to fall back to.
  EXPECT_EQ(failureCode(a.client->doc("users/u1/never/seen").get()), "unavailable");

  finish(docB.set(ValueMap{{"v", 3}}));
  settle();
  EXPECT_EQ(heard.size(), 2u);  // an offline device hears nothing of the server
  // Coming back brings one snapshot of the current state: v goes from 1 to 3, and the failed write
  // of 2 never shows up.
  a.link->setOnline(true);
  settle();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_FALSE(heard[2].metadata().fromCache);
  EXPECT_EQ(heard[2].get("v"), Value(3));
}

TEST_F(TwoDevices, ALostAnswerFailsTheWriteThatLanded) {
  // The commit is applied but its answer is dropped, so "unavailable" on a write means that the
  // outcome is unknown, not that nothing was stored.
  a.link->loseNextCommitAnswers();
  EXPECT_EQ(failureCode(docA.set(ValueMap{{"v", 1}})), "unavailable");
  EXPECT_EQ(finish(docB.get(Source::server)).get("v"), Value(1));

  auto runs = std::make_shared<int>(0);
  a.link->loseNextCommitAnswers();
  EXPECT_EQ(failureCode(a.client->runTransaction(
                [=, document = docA](Transaction& tx) { return readAndWrite(tx, document, runs); })),
            "unavailable");
  // A rerun would have stored 2. The 1 shows that a lost answer is not treated as a conflict and
  // the body runs once.
  EXPECT_EQ(finish(docB.get(Source::server)).get("run"), Value(1));
}

QCoro::Task<void> goOfflineBetweenReadAndCommit(Transaction& tx, DocumentReference document,
                                                std::shared_ptr<NetworkLink> link) {
  co_await tx.get(document);
  // The link goes down after the read has succeeded, so the failure falls on the commit. tx.set is
  // not awaited and reports nothing here; the error comes out of runTransaction.
  link->setOnline(false);
  tx.set(document, one("v", 2));
}

TEST_F(TwoDevices, GoingOfflineMidTransactionWritesNothing) {
  finish(docA.set(ValueMap{{"v", 1}}));
  EXPECT_EQ(failureCode(a.client->runTransaction([document = docA, link = a.link](Transaction& tx) {
              return goOfflineBetweenReadAndCommit(tx, document, link);
            })),
            "unavailable");
  EXPECT_EQ(finish(docB.get()).get("v"), Value(1));
}

TEST_F(TwoDevices, RefusedListenersFailWithPermissionDeniedUntilAllowed) {
  std::vector<std::string> errors;
  int snapshots = 0;
  // The error arrives as an exception pointer and has to be rethrown to read its code. Only
  // CloudException is caught, so another type would escape the callback.
  auto onError = [&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const CloudException& error) {
      errors.push_back(error.code());
    }
  };
  auto live = docA.listen([&](const DocumentSnapshot&) { ++snapshots; }, onError);
  settle();
  server->refuseListeners(ResourcePath::parse("businesses"));
  settle();
  EXPECT_EQ(errors, std::vector<std::string>{"permission-denied"});
  // A listener attached while listeners are refused gets the error and no snapshot, which is why
  // the snapshot count stays at 1.
  auto late = docA.listen([&](const DocumentSnapshot&) { ++snapshots; }, onError);
  settle();
  EXPECT_EQ(errors, (std::vector<std::string>{"permission-denied", "permission-denied"}));
  EXPECT_EQ(snapshots, 1);
  server->allowListeners();
  server->breakListeners(ResourcePath::parse("businesses"));  // nothing live any more: nobody hears it
  // Allowing listeners again does not revive the two that ended: only this new one adds a
  // snapshot, taking the count from 1 to 2.
  auto again = docA.listen([&](const DocumentSnapshot&) { ++snapshots; }, onError);
  settle();
  EXPECT_EQ(snapshots, 2);
  server->breakListeners(ResourcePath::parse("businesses"), "unavailable");
  settle();
  EXPECT_EQ(errors.back(), "unavailable");
}

TEST_F(TwoDevices, WritesResolveTransformsWithServerTime) {
  // Virtual time stands still unless advanced, so the stored server timestamp can be compared
  // exactly with clock->now() further down.
  ScopedVirtualClock clock;
  finish(docA.set(ValueMap{{"n", 1},
                                   {"r", 1.5},
                                   {"tags", ValueArray{"a", "b"}},
                                   {"nested", ValueMap{{"x", 1}, {"y", 2}}},
                                   {"keep", "yes"}}));
  // Merging works field by field: n is 1 + 2 = 3, r is 1.5 + 1.0 = 2.5, and the union adds c but
  // not a second b. The nested map keeps x, the absent "fresh" counts from 0 to 5, and "keep" is
  // untouched because it is not named.
  finish(docA.merge(ValueMap{{"n", FieldValue::increment(std::int64_t(2))},
                                     {"r", FieldValue::increment(1.0)},
                                     {"tags", FieldValue::arrayUnion({"b", "c"})},
                                     {"nested", ValueMap{{"y", 3}, {"at", FieldValue::serverTimestamp()}}},
                                     {"fresh", FieldValue::increment(std::int64_t(5))}}));
  const auto data = *finish(docB.get()).data();
  EXPECT_EQ(data.at("n"), Value(3));
  EXPECT_EQ(data.at("r"), Value(2.5));
  EXPECT_EQ(data.at("tags"), Value(ValueArray{"a", "b", "c"}));
  EXPECT_EQ(data.at("nested"), Value(ValueMap{{"x", 1}, {"y", 3}, {"at", clock->now()}}));
  EXPECT_EQ(data.at("keep"), Value("yes"));
  EXPECT_EQ(data.at("fresh"), Value(5));

  finish(docA.update(ValueMap{{"tags", FieldValue::arrayRemove({"a", "c"})}}));
  EXPECT_EQ(finish(docB.get()).get("tags"), Value(ValueArray{"b"}));
  // A plain set replaces the whole document, so every field from the steps above is gone.
  finish(docA.set(ValueMap{{"only", true}}));
  EXPECT_EQ(finish(docB.get()).data(), (ValueMap{{"only", true}}));
  // Unlike set, update does not create a document, so a missing one is an error.
  EXPECT_EQ(failureCode(a.client->doc("businesses/u1/menuItems/missing").update(ValueMap{{"a", 1}})), "not-found");
  EXPECT_EQ(failureCode(docA.set(ValueMap{{"bad", ValueArray{FieldValue::serverTimestamp()}}})), "invalid-argument");
}

QCoro::Task<void> writeMany(Transaction& tx, CollectionReference collection, int count) {
  // The read comes ahead of the writes because a transaction refuses reads after its first write.
  // "first" is only read, never written, so the collection ends with exactly the count of d
  // documents.
  co_await tx.get(collection.doc("first"));
  for (int i = 0; i < count; ++i) tx.set(collection.doc("d" + std::to_string(i)), one("i", i));
}

QCoro::Task<void> writeThenRead(Transaction& tx, DocumentReference document) {
  // Writes before reading on purpose, to reach the refusal of that order.
  tx.set(document, ValueMap());
  co_await tx.get(document);
}

TEST_F(TwoDevices, TransactionsCarryManyWritesAndLargeDocuments) {
  const auto collection = a.client->collection("businesses/u1/menuItems");
  finish(a.client->runTransaction([collection](Transaction& tx) { return writeMany(tx, collection, 510); }));
  EXPECT_EQ(finish(collection.get()).size(), 510u);

  // The limit covers more than the string: 1048576 - 200 = 1048376 characters leave room for the
  // rest of the document, while 400 more make 1048776, which is over one mebibyte by the text
  // alone.
  const std::string nearlyOneMebibyte(1024 * 1024 - 200, 'x');
  finish(docA.set(ValueMap{{"blob", nearlyOneMebibyte}}));
  EXPECT_EQ(failureCode(docA.set(ValueMap{{"blob", nearlyOneMebibyte + std::string(400, 'y')}})), "invalid-argument");
  EXPECT_EQ(failureCode(a.client->runTransaction([document = docA](Transaction& tx) { return writeThenRead(tx, document); })),
            "invalid-argument");
}

TEST_F(TwoDevices, QueriesFilterOrderAndLimit) {
  const auto items = a.client->collection("businesses/u1/menuItems");
  finish(items.doc("a").set(ValueMap{{"cat", "x"}, {"rank", 3}, {"tags", ValueArray{"hot"}}}));
  finish(items.doc("b").set(ValueMap{{"cat", "x"}, {"rank", 1.5}, {"tags", ValueArray{}}}));
  finish(items.doc("c").set(ValueMap{{"cat", "y"}, {"rank", 2}, {"tags", ValueArray{"hot", "new"}}}));
  // This document lies deeper under c and also has cat "x". It must not turn up below, since a
  // collection query covers only the documents directly in it.
  server->adminCommit({WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/u1/menuItems/c/deeper/d"),
                                      ValueMap{{"cat", "x"}}}});
  const auto ids = [](const QuerySnapshot& snapshot) {
    std::vector<std::string> out;
    for (const auto& doc : snapshot.documents()) out.push_back(doc.id());
    return out;
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids(finish(items.get())), (Ids{"a", "b", "c"}));
  EXPECT_EQ(ids(finish(items.whereEqualTo("cat", "x").get())), (Ids{"a", "b"}));
  EXPECT_EQ(ids(finish(items.whereArrayContains("tags", "hot").get())), (Ids{"a", "c"}));
  // The comparison is strict, so b with exactly 1.5 is left out, and the integers 3 and 2 are
  // compared with a double.
  EXPECT_EQ(ids(finish(items.whereGreaterThan("rank", 1.5).get())), (Ids{"a", "c"}));
  // The true asks for descending order: 3, 2, 1.5, of which the limit keeps a and c.
  EXPECT_EQ(ids(finish(items.orderBy("rank", true).limit(2).get())), (Ids{"a", "c"}));
  EXPECT_EQ(ids(finish(items.whereEqualTo("rank", 3.0).get())), (Ids{"a"}));  // numbers compare by value

  std::vector<Ids> heard;
  auto registration = items.whereArrayContains("tags", "hot").listen(
      [&](const QuerySnapshot& s) { heard.push_back(ids(s)); }, [](std::exception_ptr) {});
  settle();
  // The update makes b match the filter, and the listener then gets the whole new result, not just
  // the added document.
  finish(b.client->collection("businesses/u1/menuItems").doc("b").update(ValueMap{{"tags", ValueArray{"hot"}}}));
  settle();
  EXPECT_EQ(heard, (std::vector<Ids>{{"a", "c"}, {"a", "b", "c"}}));
}

}  // namespace
}  // namespace quorvel::cloud
