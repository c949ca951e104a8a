#include "cloud_fixture.h"
#include "core/errors/device_log_capture.h"
#include "core/data/firestore/value_json.h"
#include "core/data/postgres/postgres_account_records.h"
#include "core/data/postgres/postgres_connection.h"
#include "core/data/postgres/postgres_document_storage.h"
#include "support/private_postgres.h"
#include "support/test_storage.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

using namespace testing;

// Lets events arrive until `done` holds (a notification crosses the database's socket).
WriteOperation setOf(const ResourcePath& path, ValueMap data) {
  return WriteOperation{WriteOperation::Kind::set, path, std::move(data)};
}
WriteOperation updateOf(const ResourcePath& path, ValueMap data) {
  return WriteOperation{WriteOperation::Kind::update, path, std::move(data)};
}

template <class F>
bool within(F done, int millis = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > millis) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The ids of the database sessions open now, other than `admin`'s.
std::set<std::string> sessionsBesides(PostgresConnection& admin) {
  std::set<std::string> ids;
  for (const auto& row : admin.exec("SELECT pid::text FROM pg_stat_activity WHERE datname = current_database()"
                                    " AND pid <> pg_backend_pid()"))
    ids.insert(row.at(0).value_or(""));
  return ids;
}

// Two server instances over one PostgreSQL database, as two quorvel-cloud processes would be.
struct TwoInstances : ::testing::Test {
  void SetUp() override {
    if (!quorvel::testing::testsOnPostgres()) GTEST_SKIP() << "Runs in the PostgreSQL pass.";
    auto* server = quorvel::testing::PrivatePostgres::shared();
    ASSERT_TRUE(server) << quorvel::testing::PrivatePostgres::why();
    postgres = server;
    connection = server->freshSchema();
    PostgresDocumentStorage::createSchema(connection);
    first = std::make_shared<DocumentStore>(std::make_unique<PostgresDocumentStorage>(connection));
    second = std::make_shared<DocumentStore>(std::make_unique<PostgresDocumentStorage>(connection));
  }
  quorvel::testing::PrivatePostgres* postgres = nullptr;
  std::string connection;
  std::shared_ptr<DocumentStore> first;
  std::shared_ptr<DocumentStore> second;
};

TEST_F(TwoInstances, AWriteOnOneDeviceReachesListenersOnTheOthers) {
  Device till(first, user("u1"));
  Device phone(second, user("u1"));
  Device tablet(second, user("u1"));
  std::vector<ValueMap> heardByPhone, heardByTablet;
  auto one = phone.client->doc("businesses/u1").listen(
      [&](const DocumentSnapshot& s) { if (s.exists()) heardByPhone.push_back(*s.data()); }, [](std::exception_ptr) {});
  auto two = tablet.client->doc("businesses/u1").listen(
      [&](const DocumentSnapshot& s) { if (s.exists()) heardByTablet.push_back(*s.data()); }, [](std::exception_ptr) {});
  settle();
  finish(till.client->doc("businesses/u1").set(ValueMap{{"price", 450}}));
  EXPECT_TRUE(within([&] { return !heardByPhone.empty() && !heardByTablet.empty(); }));
  ASSERT_FALSE(heardByPhone.empty());
  EXPECT_EQ(heardByPhone.back(), (ValueMap{{"price", 450}}));
  ASSERT_FALSE(heardByTablet.empty());
  EXPECT_EQ(heardByTablet.back(), (ValueMap{{"price", 450}}));

  // A stranger on the other instance is refused exactly as on the writer's.
  Device stranger(second, user("u2"));
  EXPECT_EQ(failureCode(stranger.client->doc("businesses/u1").get(Source::server)), "permission-denied");
  one.remove();
  two.remove();
}

// A transaction computed on one instance does not land over another instance's newer write.
TEST_F(TwoInstances, AChangedReadAbortsTheCommitOnTheOtherInstance) {
  const ResourcePath doc = ResourcePath::parse("businesses/u1");
  first->adminCommit({setOf(doc, ValueMap{{"count", 1}})});
  const std::int64_t seen = first->adminRead(doc).version;
  second->adminCommit({updateOf(doc, ValueMap{{"count", FieldValue::increment(std::int64_t(10))}})});
  try {
    first->commit({setOf(doc, ValueMap{{"count", 2}})}, user("u1"), {{doc, seen}});
    ADD_FAILURE() << "the stale transaction was committed";
  } catch (const CloudException& error) {
    EXPECT_EQ(error.code(), "aborted");
  }
  EXPECT_EQ(second->adminRead(doc).data, (ValueMap{{"count", 11}}));
  // Increments from both instances all count.
  for (int i = 0; i < 5; ++i) {
    first->adminCommit({updateOf(doc, ValueMap{{"count", FieldValue::increment(std::int64_t(1))}})});
    second->adminCommit({updateOf(doc, ValueMap{{"count", FieldValue::increment(std::int64_t(1))}})});
  }
  EXPECT_EQ(first->adminRead(doc).data, (ValueMap{{"count", 21}}));
}

// An instance computes a write from the documents it last saw, or guesses a document it never
// saw is missing; when the other instance changed them, the commit finds out and is computed
// again from what is stored, and a refusal computed from the guess is never given.
TEST_F(TwoInstances, AWriteFromAStaleOrGuessedDocumentIsComputedAgain) {
  const ResourcePath menu = ResourcePath::parse("businesses/u1/menuItems/d1");
  const ResourcePath created = ResourcePath::parse("businesses/u1/menuItems/d2");
  first->adminCommit({setOf(menu, ValueMap{{"name", "Soup"}, {"price", 450}})});
  second->adminCommit({updateOf(menu, ValueMap{{"name", "Stew"}})});
  second->adminCommit({setOf(created, ValueMap{{"name", "Bread"}})});
  // Neither change has been heard by the first instance: it merges into "Soup" and thinks
  // "d2" missing.
  first->adminCommit({WriteOperation{WriteOperation::Kind::merge, menu, ValueMap{{"price", 500}}}});
  first->adminCommit({updateOf(created, ValueMap{{"price", 120}})});
  EXPECT_EQ(second->adminRead(menu).data, (ValueMap{{"name", "Stew"}, {"price", 500}}));
  EXPECT_EQ(second->adminRead(created).data, (ValueMap{{"name", "Bread"}, {"price", 120}}));
  // A document deleted elsewhere is not updated as if it were still there.
  second->adminCommit({WriteOperation{WriteOperation::Kind::remove, menu, {}}});
  try {
    first->adminCommit({updateOf(menu, ValueMap{{"price", 1}})});
    ADD_FAILURE() << "a deleted document was updated";
  } catch (const CloudException& error) {
    EXPECT_EQ(error.code(), "not-found");
  }
  EXPECT_FALSE(second->adminRead(menu).data);
}

// A member's record changed on one instance decides their next write on the other at once,
// before the change feed has told it: the record kept between commits is one of the versions
// the commit checks.
TEST_F(TwoInstances, AMemberRecordChangedOnAnotherInstanceDecidesTheNextWriteAtOnce) {
  const ResourcePath record = ResourcePath::parse("businesses/own1/members/m1");
  const auto member = [](bool tablesWrite) {
    return ValueMap{{"status", "active"}, {"permissions", ValueMap{{"tablesWrite", tablesWrite}}}};
  };
  first->adminCommit({setOf(ResourcePath::parse("businesses/own1"), ValueMap{{"name", "Golden"}}),
                      setOf(record, member(true))});
  std::int64_t n = 0;
  const auto write = [&] {
    try {
      second->commit({setOf(ResourcePath::parse("businesses/own1/tables/t1"), ValueMap{{"n", ++n}})}, user("m1"));
      return std::string();
    } catch (const CloudException& error) {
      return error.code();
    }
  };
  ASSERT_EQ(write(), "");
  // Each change, then a write with no event taken in between, then once the feed has told it.
  struct Case {
    const char* what;
    std::optional<ValueMap> record;
    std::string code;
  };
  const Case cases[] = {
      {"its switch turned off", member(false), "permission-denied"},
      {"its switch back on", member(true), ""},
      {"removed", std::nullopt, "permission-denied"},
      {"added again", member(true), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    first->adminCommit({c.record ? setOf(record, *c.record) : WriteOperation{WriteOperation::Kind::remove, record, {}}});
    EXPECT_EQ(write(), c.code);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(write(), c.code);
  }
}

// A commit that carries its caller's session commits only while the account is enabled, holds
// the session and is still what the rules were told; otherwise it writes and tells nothing.
TEST_F(TwoInstances, AClaimedCommitWritesOnlyWhileTheSessionHolds) {
  PostgresAccountRecords::createSchema(connection);
  PostgresAccountRecords accounts(connection);
  AccountRecord account;
  account.uid = "u1";
  account.email = "ann@example.com";
  account.emailVerified = true;
  accounts.putAccount(account);
  accounts.putSession("session-1", "u1");
  PostgresDocumentStorage storage(connection, PostgresDocumentStorage::Accounts::beside);
  ASSERT_TRUE(storage.checksSessionClaims());
  const ResourcePath doc = ResourcePath::parse("businesses/u1/menuItems/d1");
  const SessionClaim holds{"u1", "session-1", "ann@example.com", true};
  struct Case {
    const char* what;
    SessionClaim claim;
    std::function<void()> before;
  };
  const std::vector<Case> refused = {
      {"another session", {"u1", "session-2", "ann@example.com", true}, nullptr},
      {"another account", {"u2", "session-1", "ann@example.com", true}, nullptr},
      {"an old address", {"u1", "session-1", "old@example.com", true}, nullptr},
      {"an old verification", {"u1", "session-1", "ann@example.com", false}, nullptr},
      {"a disabled account", holds, [&] {
         AccountRecord disabled = account;
         disabled.disabled = true;
         accounts.putAccount(disabled);
       }},
      {"an ended session", holds, [&] {
         accounts.putAccount(account);
         accounts.removeSession("session-1");
       }},
      {"a deleted account", holds, [&] {
         accounts.putSession("session-1", "u1");
         accounts.removeAccount("u1");
       }},
  };
  std::int64_t n = 0;
  for (const auto& each : refused) {
    SCOPED_TRACE(each.what);
    if (each.before) each.before();
    EXPECT_EQ(storage.commitClaimed({{doc, ValueMap{{"n", ++n}}}}, {}, each.claim), CommitOutcome::claimRefused);
    EXPECT_FALSE(storage.get(doc).data);
  }
  accounts.putAccount(account);
  accounts.putSession("session-1", "u1");
  EXPECT_EQ(storage.commitClaimed({{doc, ValueMap{{"n", ++n}}}}, {}, holds), CommitOutcome::committed);
  EXPECT_EQ(storage.get(doc).data, (ValueMap{{"n", n}}));
  // A changed version is a change, whoever claims.
  EXPECT_EQ(storage.commitClaimed({{doc, ValueMap{{"n", 0}}}}, {{doc, storage.get(doc).version + 1}}, holds),
            CommitOutcome::changed);
  EXPECT_EQ(storage.get(doc).data, (ValueMap{{"n", n}}));
}

// The database stops dead and comes back: what was committed is there, and the instance
// reconnects for the next request.
TEST_F(TwoInstances, ADatabaseCrashLosesNoCommittedWrite) {
  const ResourcePath doc = ResourcePath::parse("businesses/u1");
  first->adminCommit({setOf(doc, ValueMap{{"name", "Ann's"}})});
  postgres->crashAndRestart();
  EXPECT_EQ(second->adminRead(doc).data, (ValueMap{{"name", "Ann's"}}));
  first->adminCommit({updateOf(doc, ValueMap{{"name", "Bo's"}})});
  EXPECT_EQ(second->adminRead(doc).data, (ValueMap{{"name", "Bo's"}}));
}

// A link's own settings hold in the session it opens again after the database went away.
TEST_F(TwoInstances, ALinksSessionSettingsHoldInTheSessionItOpensAgain) {
  auto link = PostgresConnection::open(connection);
  link->keepSessionSettings("SET plan_cache_mode = force_generic_plan");
  EXPECT_EQ(link->exec("SHOW plan_cache_mode").at(0).at(0), std::optional<std::string>("force_generic_plan"));
  postgres->crashAndRestart();
  link->reset();
  EXPECT_EQ(link->exec("SHOW plan_cache_mode").at(0).at(0), std::optional<std::string>("force_generic_plan"));
}

// A device listening through an instance keeps hearing the others after the database
// restarts: the instance listens again by itself and its listeners read what they missed.
TEST_F(TwoInstances, ListenersResumeAfterTheDatabaseRestarts) {
  Device till(first, user("u1"));
  Device phone(second, user("u1"));
  std::vector<ValueMap> heard;
  auto registration = phone.client->doc("businesses/u1").listen(
      [&](const DocumentSnapshot& s) { if (s.exists()) heard.push_back(*s.data()); }, [](std::exception_ptr) {});
  settle();
  postgres->crashAndRestart();
  // Written while the phone's instance has not yet noticed the restart.
  first->adminCommit({setOf(ResourcePath::parse("businesses/u1"), ValueMap{{"name", "missed"}})});
  EXPECT_TRUE(within([&] { return !heard.empty() && heard.back() == ValueMap{{"name", "missed"}}; }));
  finish(till.client->doc("businesses/u1").set(ValueMap{{"name", "after"}}));
  EXPECT_TRUE(within([&] { return !heard.empty() && heard.back() == ValueMap{{"name", "after"}}; }));
  registration.remove();
}

// A commit whose versions changed tells the other instances nothing; the next one is heard.
TEST_F(TwoInstances, AStaleCommitIsNotAnnounced) {
  PostgresDocumentStorage writer(connection), other(connection);
  std::vector<std::set<ResourcePath>> heard;
  other.setForeignChangeHandler([&](const std::set<ResourcePath>& paths) { heard.push_back(paths); });
  other.get(ResourcePath::parse("businesses/u1"));  // listens to the restaurant
  const ResourcePath doc = ResourcePath::parse("businesses/u1/menuItems/d1");
  ASSERT_TRUE(writer.commit({{doc, ValueMap{{"n", 1}}}}, {}));
  const std::int64_t seen = writer.get(doc).version;
  ASSERT_TRUE(writer.commit({{doc, ValueMap{{"n", 2}}}}, {{doc, seen}}));
  const ResourcePath stale = ResourcePath::parse("businesses/u1/menuItems/stale");
  EXPECT_FALSE(writer.commit({{stale, ValueMap{{"n", 3}}}}, {{doc, seen}}));
  const ResourcePath last = ResourcePath::parse("businesses/u1/menuItems/last");
  ASSERT_TRUE(writer.commit({{last, ValueMap{{"n", 4}}}}, {}));
  // Notifications arrive in commit order: once the last is heard, the stale one would have been.
  EXPECT_TRUE(within([&] { return !heard.empty() && heard.back().count(last); }));
  for (const auto& paths : heard) EXPECT_FALSE(paths.count(stale));
  EXPECT_FALSE(writer.get(stale).data);
}

// A change from another instance that arrives while this one starts listening to another
// restaurant is read in with that statement's answer, leaving the socket with nothing to show:
// it is still heard, not left waiting for a next change that may never come.
TEST_F(TwoInstances, AChangeArrivingWhileAnotherRestaurantIsListenedToIsHeard) {
  PostgresDocumentStorage writer(connection), other(connection);
  std::set<ResourcePath> heard;
  other.setForeignChangeHandler([&](const std::set<ResourcePath>& paths) { heard.insert(paths.begin(), paths.end()); });
  other.get(ResourcePath::parse("businesses/u1"));  // listens to the restaurant
  const ResourcePath doc = ResourcePath::parse("businesses/u1/tables/t1");
  ASSERT_TRUE(writer.commit({{doc, ValueMap{{"n", 1}}}}, {}));
  // The notification reaches the other instance's link while its event loop is busy, and its
  // next statement there (listening to u2) reads it in.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  other.get(ResourcePath::parse("businesses/u2"));
  EXPECT_TRUE(within([&] { return heard.count(doc) > 0; }, 2000));
}

// Whichever statement of its own is running when another instance's change reaches its link, the
// change is read in with that statement's answer, leaving the socket with nothing to show: it is
// still heard.
TEST_F(TwoInstances, AChangeReadInWithAnyStatementsAnswerIsHeard) {
  PostgresDocumentStorage writer(connection), other(connection);
  std::set<ResourcePath> heard;
  other.setForeignChangeHandler([&](const std::set<ResourcePath>& paths) { heard.insert(paths.begin(), paths.end()); });
  const ResourcePath restaurant = ResourcePath::parse("businesses/u1");
  other.get(restaurant);  // listens to the restaurant
  struct Case {
    const char* statement;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"a commit", [&] { EXPECT_TRUE(other.commit({{ResourcePath::parse("businesses/u1/tables/own"), ValueMap{{"n", 1}}}}, {})); }},
      {"a commit refused for a changed version",
       [&] { EXPECT_FALSE(other.commit({{restaurant, ValueMap{{"n", 2}}}}, {{restaurant, 987654321}})); }},
      {"a read", [&] { other.get(restaurant); }},
      {"a look for a resent commit", [&] { EXPECT_FALSE(other.committedBefore("never-sent")); }},
  };
  int round = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.statement);
    const ResourcePath doc = ResourcePath::parse("businesses/u1/tables/t" + std::to_string(++round));
    ASSERT_TRUE(writer.commit({{doc, ValueMap{{"n", round}}}}, {}));
    // The notification reaches the other instance's link while its event loop is busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    each.run();
    EXPECT_TRUE(within([&] { return heard.count(doc) > 0; }, 2000));
  }
}

// An instance listens on the link it writes on. When the database ends that link's session and
// the instance opens another, whether it notices while idle, on a read or on a commit, it listens
// again there: another instance's commit in between is told as an unknown change (everything is
// read again), and the next ones are heard as before, with no statement of its own running.
TEST_F(TwoInstances, ChangesAreStillHeardAfterTheWritingLinksSessionIsReplaced) {
  const ResourcePath restaurant = ResourcePath::parse("businesses/u1");
  struct Case {
    const char* noticedBy;
    std::function<void(PostgresDocumentStorage&)> use;
  };
  const std::vector<Case> cases = {
      {"nothing: the link is idle", [](PostgresDocumentStorage&) {}},
      {"a read", [&](PostgresDocumentStorage& other) { other.get(restaurant); }},
      // Found lost on the way, the commit's outcome is unknown to it: it is not sent again.
      {"a commit",
       [](PostgresDocumentStorage& other) {
         try {
           other.commit({{ResourcePath::parse("businesses/u1/tables/own"), ValueMap{{"n", 1}}}}, {});
         } catch (const CloudException& error) {
           EXPECT_EQ(error.code(), "unavailable");
         }
       }},
  };
  auto admin = PostgresConnection::open(connection);
  int round = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.noticedBy);
    ++round;
    PostgresDocumentStorage writer(connection);
    const auto before = sessionsBesides(*admin);
    PostgresDocumentStorage other(connection);
    std::vector<std::string> opened;
    for (const auto& id : sessionsBesides(*admin))
      if (!before.count(id)) opened.push_back(id);
    ASSERT_EQ(opened.size(), 1u) << "the instance's one link";
    std::vector<std::set<ResourcePath>> heard;
    other.setForeignChangeHandler([&](const std::set<ResourcePath>& paths) { heard.push_back(paths); });
    other.get(restaurant);  // listens to the restaurant

    admin->exec("SELECT pg_terminate_backend($1::int)", {opened.front()});
    ASSERT_TRUE(within([&] { return !sessionsBesides(*admin).count(opened.front()); }));
    const ResourcePath missed = ResourcePath::parse("businesses/u1/tables/missed" + std::to_string(round));
    ASSERT_TRUE(writer.commit({{missed, ValueMap{{"n", round}}}}, {}));
    each.use(other);
    EXPECT_TRUE(within([&] {
      return std::any_of(heard.begin(), heard.end(), [](const auto& paths) { return paths.empty(); });
    }));
    const ResourcePath after = ResourcePath::parse("businesses/u1/tables/after" + std::to_string(round));
    ASSERT_TRUE(writer.commit({{after, ValueMap{{"n", round}}}}, {}));
    EXPECT_TRUE(within([&] {
      return std::any_of(heard.begin(), heard.end(), [&](const auto& paths) { return paths.count(after) > 0; });
    }));
    EXPECT_EQ(other.get(missed).data, (ValueMap{{"n", round}}));
  }
}

// Another transaction changes a document while a commit waits for its row: the database
// refuses the commit in the middle of its one flight, which then reports a conflict (nothing
// written) and leaves the link ready for the next commit.
TEST_F(TwoInstances, AConflictInTheMiddleOfACommitWritesNothingAndTheLinkGoesOn) {
  PostgresDocumentStorage storage(connection);
  const ResourcePath doc = ResourcePath::parse("businesses/u1");
  ASSERT_TRUE(storage.commit({{doc, ValueMap{{"n", 1}}}}, {}));
  const std::int64_t seen = storage.get(doc).version;
  auto other = PostgresConnection::open(connection);
  other->exec("BEGIN");
  other->exec("UPDATE documents SET version = nextval('document_versions'), data = $1 WHERE path = $2",
              {std::optional<std::string>(encodeDocument(ValueMap{{"n", 10}})), doc.toString()});
  std::thread finisher([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other->exec("COMMIT");
  });
  const bool committed = storage.commit({{doc, ValueMap{{"n", 2}}}}, {{doc, seen}});
  finisher.join();
  EXPECT_FALSE(committed);
  const StoredVersion now = storage.get(doc);
  EXPECT_EQ(now.data, (ValueMap{{"n", 10}}));
  ASSERT_TRUE(storage.commit({{doc, ValueMap{{"n", 3}}}}, {{doc, now.version}}));
  EXPECT_EQ(storage.get(doc).data, (ValueMap{{"n", 3}}));
}

// A commit of one document and one of several run different statements, each with the device's
// id or without: every form writes, keeps its id, and refuses a commit computed from a version
// that changed, writing nothing, keeping no id and telling the documents as they are now.
TEST_F(TwoInstances, EveryFormOfACommitWritesMarksAndRefusesAlike) {
  PostgresDocumentStorage writer(connection);
  const ResourcePath a = ResourcePath::parse("businesses/u1/menuItems/a");
  const ResourcePath b = ResourcePath::parse("businesses/u1/menuItems/b");
  struct Form {
    const char* name;
    bool several;
    std::optional<std::string> id;
  };
  int round = 0;
  for (const Form& form : {Form{"one", false, {}}, Form{"one, marked", false, "till-1"}, Form{"several", true, {}},
                           Form{"several, marked", true, "till-2"}}) {
    SCOPED_TRACE(form.name);
    ++round;
    std::map<ResourcePath, std::optional<ValueMap>> changed{{a, ValueMap{{"n", round}}}};
    std::map<ResourcePath, std::int64_t> expected{{a, writer.get(a).version}};
    if (form.several) {
      changed.emplace(b, ValueMap{{"m", round}});
      expected.emplace(b, writer.get(b).version);
    }
    if (form.id) writer.markNextCommit(*form.id);
    ASSERT_TRUE(writer.commit(changed, expected));
    if (form.id) EXPECT_TRUE(writer.committedBefore(*form.id));
    const StoredVersion written = writer.get(a);
    EXPECT_EQ(written.data, (ValueMap{{"n", round}}));
    EXPECT_GT(written.version, expected.at(a));

    // Another instance that never read them computes the same commit from the old versions.
    PostgresDocumentStorage stale(connection);
    changed[a] = ValueMap{{"n", -1}};
    if (form.id) stale.markNextCommit(*form.id + "-again");
    EXPECT_FALSE(stale.commit(changed, expected));
    EXPECT_EQ(writer.get(a).data, (ValueMap{{"n", round}}));
    if (form.id) EXPECT_FALSE(writer.committedBefore(*form.id + "-again"));
    const auto told = stale.remembered(a);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->version, written.version);
    EXPECT_EQ(told->data, (ValueMap{{"n", round}}));
  }
}

// A device resends a commit whose answer it lost, through another instance. The commit was
// written once; its news may have gone down with the instance that wrote it, so the others hear
// of it again, and it is not applied twice.
TEST_F(TwoInstances, AResentCommitFoundWrittenIsAnnouncedAgainAndNotAppliedTwice) {
  PostgresDocumentStorage listening(connection);
  std::set<ResourcePath> heard;
  listening.setForeignChangeHandler([&](const std::set<ResourcePath>& paths) { heard.insert(paths.begin(), paths.end()); });
  listening.get(ResourcePath::parse("businesses/u1"));  // listens to the restaurant
  const ResourcePath doc = ResourcePath::parse("businesses/u1");
  const WriteList writes{updateOf(doc, ValueMap{{"visits", FieldValue::increment(std::int64_t(1))}})};
  first->adminCommit({setOf(doc, ValueMap{{"visits", 0}})});
  first->commit(writes, user("u1"), {}, CommitId{"till-7", false});
  ASSERT_TRUE(within([&] { return heard.count(doc) > 0; }));
  heard.clear();
  second->commit(writes, user("u1"), {}, CommitId{"till-7", true});
  EXPECT_TRUE(within([&] { return heard.count(doc) > 0; }));
  EXPECT_EQ(second->adminRead(doc).data, (ValueMap{{"visits", 1}}));
}

// What follows a transaction in its flight runs after it, in the same round trip: a failure there
// leaves the transaction's answer standing, is told in the device log, and the link goes on.
// After a transaction that failed, what follows is refused unrun, which is not a failure worth
// telling.
TEST_F(TwoInstances, WhatFollowsATransactionRunsWithItAndItsFailureIsToldNotThrown) {
  auto link = PostgresConnection::open(connection);
  quorvel::testing::DeviceLogCapture deviceLog;
  link->execPipeline({{"SELECT 1", {}}}, {{"SELECT set_config('quorvel.followed', $1::text, false)", {"ran"}}});
  EXPECT_EQ(link->exec("SELECT current_setting('quorvel.followed', true)").at(0).at(0), std::optional<std::string>("ran"));
  const auto answers = link->execPipeline({{"SELECT 1", {}}}, {{"SELECT 1 / (2 - $1::int)", {"2"}}});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers.at(0).at(0).at(0), std::optional<std::string>("1"));
  EXPECT_EQ(link->exec("SELECT 2").at(0).at(0), std::optional<std::string>("2"));
  ASSERT_EQ(deviceLog.lines.size(), 1);
  EXPECT_TRUE(deviceLog.lines.first().contains(QStringLiteral("what followed a transaction did not run"))) << deviceLog.lines.first().toStdString();

  deviceLog.lines.clear();
  EXPECT_THROW(link->execPipeline({{"BEGIN", {}}, {"SELECT 1 / 0", {}}, {"COMMIT", {}}}, {{"SELECT $1::int", {"3"}}}),
               CloudException);
  link->exec("ROLLBACK");
  EXPECT_EQ(link->exec("SELECT 4").at(0).at(0), std::optional<std::string>("4"));
  EXPECT_TRUE(deviceLog.lines.isEmpty()) << deviceLog.lines.join(QStringLiteral("\n")).toStdString();
}

// A flight that is one whole transaction is answered once its COMMIT has run, while what follows
// it still waits (here on a lock another link holds); what follows is a transaction of its own,
// whose failure leaves the commit standing.
TEST_F(TwoInstances, AWholeTransactionIsAnsweredBeforeWhatFollowsItAndOutlivesItsFailure) {
  auto link = PostgresConnection::open(connection);
  auto other = PostgresConnection::open(connection);
  quorvel::testing::DeviceLogCapture deviceLog;
  link->execScript("CREATE TABLE followed(n INT); SET lock_timeout = '20s'");
  other->exec("BEGIN");
  other->exec("SELECT pg_advisory_xact_lock($1::bigint)", {"4711"});
  QElapsedTimer timer;
  timer.start();
  const auto answers = link->execPipeline(
      {{"BEGIN", {}}, {"INSERT INTO followed VALUES ($1::int) RETURNING n", {"1"}}, {"COMMIT", {}}},
      {{"SELECT pg_advisory_xact_lock($1::bigint)", {"4711"}}, {"SELECT 1 / (2 - $1::int)", {"2"}}});
  EXPECT_LT(timer.elapsed(), 10000);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers.at(1).at(0).at(0), std::optional<std::string>("1"));
  EXPECT_EQ(other->exec("SELECT count(*) FROM followed").at(0).at(0), std::optional<std::string>("1"));
  other->exec("COMMIT");
  EXPECT_EQ(link->exec("SELECT count(*) FROM followed").at(0).at(0), std::optional<std::string>("1"));
  ASSERT_EQ(deviceLog.lines.size(), 1);
  EXPECT_TRUE(deviceLog.lines.first().contains(QStringLiteral("what followed a transaction did not run")))
      << deviceLog.lines.first().toStdString();
}

// A flight is answered before what follows it has run: every use of the link after it (another
// flight, a script, reading notifications) takes that answer first, and a notification that
// arrives behind it is still heard.
TEST_F(TwoInstances, EveryUseOfALinkTakesTheAnswerOfWhatFollowedItsLastFlight) {
  auto link = PostgresConnection::open(connection);
  auto other = PostgresConnection::open(connection);
  quorvel::testing::DeviceLogCapture deviceLog;
  link->execScript("LISTEN quorvel_followed");
  const std::vector<PostgresStatement> follow{{"SELECT set_config('quorvel.followed', $1::text, false)", {"ran"}}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(link->execPipeline({{"SELECT $1::int", {std::to_string(i)}}}, follow).at(0).at(0).at(0),
              std::optional<std::string>(std::to_string(i)));
  }
  link->execPipeline({{"SELECT 1", {}}}, follow);
  link->execScript("SELECT 1");
  link->execPipeline({{"SELECT 1", {}}}, follow);
  other->exec("SELECT pg_notify('quorvel_followed', $1::text)", {"heard"});
  std::vector<std::pair<std::string, std::string>> heard;
  QElapsedTimer timer;
  timer.start();
  while (heard.empty() && timer.elapsed() < 5000) {
    heard = link->takeNotifications();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard.front().second, "heard");
  EXPECT_EQ(link->exec("SELECT current_setting('quorvel.followed', true)").at(0).at(0), std::optional<std::string>("ran"));
  EXPECT_TRUE(deviceLog.lines.isEmpty()) << deviceLog.lines.join(QStringLiteral("\n")).toStdString();
}

}  // namespace
}  // namespace quorvel::cloud
