/*
 * Drives CloudSession objects directly, JSON text in and JSON answers out, so no socket or TLS
 * takes part. The base fixture hands out Device values, each holding a session, its credentials
 * and the events pushed to it; answers to Device::request come back as return values, while
 * listener events are queued by the session's callback. The devices of a test normally share the
 * fixture's backend, so a commit by one can be heard by another once settle or waitFor has run the
 * event loop. Derived fixtures replace that backend in SetUp, with PostgreSQL or with a counting
 * storage and a shared hub, and a test that needs its own must likewise replace it before the
 * first connect.
 */
#include "cloud_session.h"
#include "listener_hub.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/backend_functions.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/memory_document_storage.h"
#include "core/data/postgres/postgres_account_records.h"
#include "core/data/postgres/postgres_document_storage.h"
#include "core/data/postgres/postgres_upload_storage.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include "support/fake_photon.h"
#include "support/menu_test_page.h"
#include "support/private_postgres.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sodium.h>

#include <deque>
#include <functional>

namespace quorvel::cloudserver {
namespace {

using cloud::ResourcePath;

// One device's connection, with what the server pushed to it.
struct Device {
  // Tests swap or reset this while the Device lives on: the tokens and uid belong to the account's
  // session, not to the connection, so a new CloudSession can be used with the same credentials.
  // request dereferences it without a check, so it must be set when a request is sent.
  std::shared_ptr<CloudSession> session;
  // Events in order of arrival, appended by the callback given to CloudSession::create. Tests
  // clear it after the first snapshots so that later counts cover just the step being tested.
  std::deque<Json> events;
  // Sent with each request unless the caller turns it off; an empty one leaves the field out of
  // the message, which is how a device without an account is played.
  std::string token;
  std::string refreshToken;
  std::string uid;
  // The id of the next message. It has already moved on when an answer is in hand, so the answer
  // to the latest request carries nextId - 1.
  std::int64_t nextId = 1;

  // Wraps the operation in the envelope the session reads, for example
  // {"v":1,"id":1,"op":"get","args":{...},"token":"..."}, and returns the answer of handleText
  // directly. Operations whose answer comes later, such as the function calls further down, are
  // sent through respond with a callback instead.
  Json request(const std::string& op, Json args = Json::object(), bool withToken = true) {
    Json message{{"v", 1}, {"id", nextId++}, {"op", op}, {"args", std::move(args)}};
    if (withToken && !token.empty()) message["token"] = token;
    return session->handleText(message.dump());
  }
  // Looks just at the envelope: whatever has no "error" counts as "ok". A called function that
  // answers with HTTP-like status 401 or 403 is therefore "ok" here, and its status has to be read
  // from result.status.
  static std::string code(const Json& answer) {
    return answer.contains("error") ? answer["error"]["code"].get<std::string>() : std::string("ok");
  }
};

// The helpers are public, not protected, because the free function expectNulPathsRefused calls
// them from outside the class.
class CloudSessionTest : public ::testing::Test {
 public:
  // Sessions are created on whatever this holds at that moment, and accounts live in it too.
  // Replacing it after a sign-up would leave the new backend without that account.
  std::shared_ptr<cloud::CloudBackend> backend = cloud::CloudBackend::inMemory();
  // The listeners' hub the connections share, as on a server (none: each session its own).
  std::shared_ptr<ListenerHub> hub;

  // Opens a connection with no credentials. With hub left null, as in this base fixture, the
  // session is given no shared hub; SharedListenersTest sets one, and then each session made here
  // joins it.
  std::unique_ptr<Device> connect() {
    auto device = std::make_unique<Device>();
    // The callback keeps this plain pointer. The Device is on the heap, so its address stays the
    // same when the unique_ptr is returned to the test.
    auto* raw = device.get();
    CloudSession::Options options;
    options.listeners = hub;
    device->session =
        CloudSession::create(backend, [raw](const Json& event) { raw->events.push_back(event); }, std::move(options));
    return device;
  }
  // Creating an account also signs it in, so the one answer fills token, refreshToken and uid.
  // EXPECT is used because an ASSERT cannot leave a function that returns a value. The password is
  // the one signIn uses, so the two can be paired by email alone.
  std::unique_ptr<Device> signUp(const std::string& email) {
    auto device = connect();
    const Json answer = device->request("createAccount", {{"email", email}, {"password", "secret-pass"}});
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    device->token = answer["result"]["idToken"];
    device->refreshToken = answer["result"]["refreshToken"];
    device->uid = answer["result"]["account"]["uid"];
    return device;
  }
  // Gives a second session of an account that signUp made before: the same uid, but its own token
  // and refresh token, so that one device can be signed out while the other stays in.
  std::unique_ptr<Device> signIn(const std::string& email) {
    auto device = connect();
    const Json answer = device->request("signIn", {{"email", email}, {"password", "secret-pass"}});
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    device->token = answer["result"]["idToken"];
    device->refreshToken = answer["result"]["refreshToken"];
    device->uid = answer["result"]["account"]["uid"];
    return device;
  }
  // One "set" write, which replaces the whole document. The data is in the typed form of the wire,
  // where each value is an object keyed by its type: {"n":{"i":1}} is the integer 1 in field n.
  // Json::array keeps a single write a list of one.
  static Json setWrite(const std::string& path, Json data) {
    return Json::array({Json{{"kind", "set"}, {"path", path}, {"data", std::move(data)}}});
  }
  // Snapshots go out on the event loop's next turn, after the commit is answered.
  static void settle() {
    // Runs what is already queued, without waiting for more; the further rounds pick up events
    // that the earlier ones queued. That is enough when the writer and the listener share a
    // backend in this process, but not for news that comes through the database, for which waitFor
    // exists.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(CloudSessionTest, StrangersAreRefusedAsInProcessAndMembersServed) {
  auto owner = signUp("owner@example.com");
  const std::string device = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(device, {{"n", {{"i", 1}}}})}})), "ok");

  auto stranger = signUp("stranger@example.com");
  auto nobody = connect();
  auto forged = connect();
  // The owner's real token with its last four characters replaced, so what it claims still reads
  // as the owner's and just its ending no longer fits. It must count for no more than having no
  // token.
  forged->token = owner->token.substr(0, owner->token.size() - 4) + "AAAA";
  for (Device* who : {stranger.get(), nobody.get(), forged.get()}) {
    SCOPED_TRACE(who->token.empty() ? "no token" : who->token.substr(0, 12));
    EXPECT_EQ(Device::code(who->request("get", {{"path", device}})), "permission-denied");
    EXPECT_EQ(Device::code(who->request("commit", {{"writes", setWrite(device, {{"n", {{"i", 2}}}})}})),
              "permission-denied");
    EXPECT_EQ(Device::code(who->request("listen", {{"listen", 1}, {"path", device}})), "permission-denied");
    // A refused listen must leave nothing registered, or it would be told of later changes and use
    // up a place under the connection's cap.
    EXPECT_EQ(who->session->listenerCount(), 0u);
  }
  const Json read = owner->request("get", {{"path", device}});
  EXPECT_EQ(read["result"]["data"], Json::parse(R"({"n":{"i":1}})"));
  // The owner's commit made version 1. Each of the three refused callers also tried to set n to 2,
  // so n still being 1 at version 1 shows that none of those commits touched the document.
  EXPECT_EQ(read["result"]["version"], 1);
}

TEST_F(CloudSessionTest, ListenersHearOtherDevicesWritesWithTypedValues) {
  auto owner = signUp("owner@example.com");
  auto tablet = signIn("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 4}, {"path", doc}})), "ok");
  // The second listener is on the collection that holds the document, so one commit has to produce
  // two events of different shape: "data" for the document listener, "documents" for the query.
  Json query{{"collection", "businesses/" + owner->uid + "/devices"}, {"filters", Json::array()}, {"orderBy", Json::array()}};
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 5}, {"query", query}})), "ok");
  ASSERT_EQ(tablet->events.size(), 2u);
  EXPECT_EQ(tablet->events[0]["data"], nullptr);  // missing, not empty
  EXPECT_EQ(tablet->events[1]["documents"], Json::array());
  tablet->events.clear();

  // Chosen for what a careless conversion would lose: 12 and 12.0 differ in type alone, z is
  // present with a null value, and the keys are not in alphabetical order.
  const Json data = Json::parse(R"({"b":{"i":12},"a":{"d":12.0},"z":{"n":null}})");
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, data)}})), "ok");
  EXPECT_TRUE(tablet->events.empty()) << "the commit is answered before anyone is told";
  settle();
  ASSERT_EQ(tablet->events.size(), 2u);
  EXPECT_EQ(tablet->events[0], (Json{{"v", 1}, {"event", "snapshot"}, {"listen", 4}, {"data", data}}));
  // The texts are compared as well because == on JSON numbers takes 12 and 12.0 as equal; the text
  // tells them apart.
  EXPECT_EQ(tablet->events[0]["data"].dump(), data.dump());  // key order kept
  EXPECT_EQ(tablet->events[1]["documents"][0]["path"], doc);

  // An unchanged document says nothing new; an unlistened one says nothing at all.
  tablet->events.clear();
  ASSERT_EQ(Device::code(tablet->request("unlisten", {{"listen", 5}})), "ok");
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, data)}})), "ok");
  settle();
  EXPECT_TRUE(tablet->events.empty());
}

TEST_F(CloudSessionTest, ARevokedSessionLosesAccessAtItsNextRequest) {
  auto owner = signUp("owner@example.com");
  auto tablet = signIn("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  tablet->events.clear();

  // signOut ends the session whose refresh token is in its arguments, not the one that sends the
  // request. This is how the owner's device can end the tablet's session and go on working itself.
  ASSERT_EQ(Device::code(owner->request("signOut", {{"refreshToken", tablet->refreshToken}})), "ok");
  // Told so the device renews its token (which then fails: it must sign in again).
  EXPECT_EQ(Device::code(tablet->request("get", {{"path", doc}})), "unauthenticated");
  EXPECT_EQ(Device::code(tablet->request("idToken", {{"refreshToken", tablet->refreshToken}})), "user-token-expired");
  // The live listener ends as its session does, without waiting for a change to hear.
  settle();
  // The queue was emptied after the listen, so this single event is the listener's end. No commit
  // was made, so nothing but the sign-out can have caused it.
  ASSERT_EQ(tablet->events.size(), 1u);
  EXPECT_EQ(tablet->events[0]["event"], "listenError");
  EXPECT_EQ(tablet->events[0]["error"]["code"], "unauthenticated");
  EXPECT_EQ(tablet->session->listenerCount(), 0u);
  // The owner's own session is untouched.
  EXPECT_EQ(Device::code(owner->request("get", {{"path", doc}})), "ok");
}

// As quorvel-cloud runs: documents and accounts in one PostgreSQL database, where a device's
// commits after its first have their session checked inside the commit's own transaction.
class CloudSessionOnPostgresTest : public CloudSessionTest {
 protected:
  // GTEST_SKIP returns from SetUp, and the test body is then not run. The order matters: the
  // schema is fresh for each test, its tables must exist before a store uses them, and instance()
  // reads connection, so the backend comes last.
  void SetUp() override {
    auto* server = testing::PrivatePostgres::shared();
    if (!server) GTEST_SKIP() << "No PostgreSQL: " << testing::PrivatePostgres::why();
    connection = server->freshSchema();
    cloud::PostgresDocumentStorage::createSchema(connection);
    cloud::PostgresAccountRecords::createSchema(connection);
    cloud::PostgresUploadStorage::createSchema(connection);
    backend = instance();
  }
  // One more server instance on the same database.
  std::shared_ptr<cloud::CloudBackend> instance() const {
    cloud::AccountStoreOptions options;
    // Each instance gets the same signing key, as servers sharing one database must: a token
    // issued through one instance is then accepted by another, which the two-instance test depends
    // on.
    options.tokenSigningKey = std::string(32, 'k');
    // The lowest cost libsodium accepts for password hashing. The tests sign up and sign in often,
    // and the strength of the hash plays no part in them.
    options.hashOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
    options.hashMemLimit = crypto_pwhash_MEMLIMIT_MIN;
    // The three stores get the same connection string and so work on one schema. Accounts::beside
    // tells the document store that the account tables are there with it, which checking a session
    // inside a commit's transaction requires.
    return cloud::CloudBackend::create(
        cloud::AccountStore::onRecords(std::move(options), std::make_unique<cloud::PostgresAccountRecords>(connection)),
        std::make_unique<cloud::PostgresDocumentStorage>(connection, cloud::PostgresDocumentStorage::Accounts::beside),
        std::make_unique<cloud::PostgresUploadStorage>(connection));
  }
  // Runs the event loop in slices of up to 20 ms until the condition holds or 10 seconds have
  // passed. A time-out is reported as false, not as a test failure, so callers wrap it in
  // ASSERT_TRUE.
  static bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition that came true in the very last slice still
    // counts.
    return done();
  }
  // Leads to this test's own schema. It is empty until SetUp has run, and instance() must not be
  // called before then.
  std::string connection;
};

// Two instances on one database: the second's listeners hear the first's commits through the
// change feed, and end when their session is ended through the first.
TEST_F(CloudSessionOnPostgresTest, AnotherInstancesCommitsAndSignOutsReachThisInstancesListeners) {
  auto owner = signUp("owner@example.com");
  auto tablet = signIn("owner@example.com");
  const auto second = instance();
  // The tablet signed in through the first instance, and just its connection moves to the second.
  // Its token has to prove itself there, and nothing in memory links this session to the backend
  // the owner writes through.
  tablet->session = CloudSession::create(second, [raw = tablet.get()](const Json& event) { raw->events.push_back(event); });
  const std::string doc = "businesses/" + owner->uid + "/tables/t1";
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  tablet->events.clear();
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 1}}}})}})), "ok");
  // The commit reaches the second instance through the database, at a moment the test does not
  // control, so it waits for the event rather than calling settle.
  ASSERT_TRUE(waitFor([&] { return !tablet->events.empty(); }));
  EXPECT_EQ(tablet->events.front()["data"], Json::parse(R"({"n":{"i":1}})"));

  tablet->events.clear();
  ASSERT_EQ(Device::code(owner->request("signOut", {{"refreshToken", tablet->refreshToken}})), "ok");
  ASSERT_TRUE(waitFor([&] { return !tablet->events.empty(); }));
  EXPECT_EQ(tablet->events.front()["event"], "listenError");
  EXPECT_EQ(tablet->session->listenerCount(), 0u);
}

// Runs the same steps for three ways of losing access. The first two commits must land, the
// session is then ended behind the tablet's back, and the third must be refused and leave the
// document as the second wrote it.
TEST_F(CloudSessionOnPostgresTest, ARevokedSessionWritesNothingFromItsNextCommit) {
  struct Case {
    const char* what;
    std::function<void(cloud::CloudBackend&, Device& owner, Device& tablet)> revoke;
  };
  const std::vector<Case> cases = {
      {"signed out from another device",
       [](cloud::CloudBackend&, Device& owner, Device& tablet) {
         // An ASSERT inside a lambda leaves the lambda alone. A failed sign-out is recorded, but
         // the loop goes on to the commit that should have been refused.
         ASSERT_EQ(Device::code(owner.request("signOut", {{"refreshToken", tablet.refreshToken}})), "ok");
       }},
      {"account disabled", [](cloud::CloudBackend& backend, Device&, Device& tablet) {
         backend.accounts()->setDisabled(tablet.uid, true);
       }},
      {"account deleted", [](cloud::CloudBackend& backend, Device&, Device& tablet) {
         backend.accounts()->deleteAccount(tablet.uid);
       }},
  };
  int n = 0;
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // The cases share one database, and two of them disable or delete the account, so each works
    // with an address of its own: owner1, owner2, owner3.
    const std::string email = "owner" + std::to_string(++n) + "@example.com";
    auto owner = signUp(email);
    auto tablet = signIn(email);
    const std::string doc = "businesses/" + owner->uid + "/menuItems/d1";
    // Twice: the second commit is the one checked inside its transaction.
    for (int i = 1; i <= 2; ++i)
      ASSERT_EQ(Device::code(tablet->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", i}}}})}})), "ok");
    each.revoke(*backend, *owner, *tablet);
    EXPECT_EQ(Device::code(tablet->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 3}}}})}})),
              "unauthenticated");
    // Read through adminRead, which names no caller, because the account can no longer read it.
    // The commits wrote n as 1 and 2; a 3 here would mean that the refused commit was written
    // before its session was checked.
    const auto stored = backend->documents()->adminRead(cloud::ResourcePath::parse(doc));
    ASSERT_TRUE(stored.data);
    EXPECT_EQ(stored.data->find("n")->asInteger(), 2);
  }
}

// A caller whose account changed since its token was checked (its address now verified) is
// checked again in full and served as it now is.
TEST_F(CloudSessionOnPostgresTest, AChangedAccountIsCheckedAgainAndServed) {
  auto owner = signUp("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/menuItems/d1";
  // Takes the session past its first commit. The commit after the verification is thus one whose
  // session is checked inside its transaction, where the changed account is noticed.
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 1}}}})}})), "ok");
  std::string code;
  // Catches the mail in place of a real outbox to get the action code. The listener refers to a
  // local variable, so it is removed again as soon as the code has been taken.
  backend->accounts()->setMailListener([&](const cloud::OutboxMail& mail) { code = mail.actionCode; });
  backend->accounts()->sendEmailVerification(owner->uid);
  backend->accounts()->setMailListener(nullptr);
  ASSERT_FALSE(code.empty());
  backend->accounts()->applyEmailVerification(code);
  // Sent with the token from before the verification. The account no longer matches what was
  // checked then, but it is still allowed to write, so the device must not be made to sign in
  // again.
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 2}}}})}})), "ok");
  EXPECT_EQ(backend->documents()->adminRead(cloud::ResourcePath::parse(doc)).data->find("n")->asInteger(), 2);
}

// A device that lost a commit's answer sends it again under the same id (through whichever
// instance it reaches): it is answered as done and applied once. Another id is another commit.
TEST_F(CloudSessionOnPostgresTest, AResentCommitIsAppliedOnce) {
  auto owner = signUp("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/tables/t1";
  // Adds 1 to field n. An increment is used because a "set" applied twice looks the same as one
  // applied once, while here each extra application shows in the sum. As a merge it also works
  // when the document does not exist yet.
  const Json increment = Json::array({Json{{"kind", "merge"},
                                           {"path", doc},
                                           {"data", {{"n", {{"x", {{"k", "increment"}, {"o", {{{"i", 1}}}}}}}}}}}});
  const auto commit = [&](Device& device, const std::string& id, bool resent) {
    return Device::code(device.request("commit", {{"writes", increment}, {"commitId", id}, {"resent", resent}}));
  };
  auto tablet = signIn("owner@example.com");
  ASSERT_EQ(commit(*owner, "c-1", false), "ok");
  EXPECT_EQ(commit(*tablet, "c-1", true), "ok");
  EXPECT_EQ(commit(*owner, "c-1", true), "ok");
  EXPECT_EQ(commit(*tablet, "c-2", true), "ok") << "a resent commit never written is written now";
  EXPECT_EQ(commit(*owner, "c-3", false), "ok");
  // The sum traced: c-1 makes 1, its two resends add nothing, c-2 is marked as resent but was
  // never written and makes 2, and c-3 makes 3.
  EXPECT_EQ(backend->documents()->adminRead(cloud::ResourcePath::parse(doc)).data->find("n")->asInteger(), 3);
  EXPECT_EQ(Device::code(owner->request("commit", {{"writes", increment}, {"commitId", std::string(129, 'x')}})),
            "invalid-argument");
}

// Commit ids are each account's own: another account's first sending of the same id is its own
// commit, and neither another account nor a stranger has a resent commit under it taken as done.
TEST_F(CloudSessionOnPostgresTest, ACommitIdBelongsToTheAccountThatSentIt) {
  auto owner = signUp("owner@example.com");
  auto other = signUp("other@example.com");
  auto stranger = connect();
  const auto increment = [](const std::string& doc) {
    return Json::array({Json{{"kind", "merge"},
                             {"path", doc},
                             {"data", {{"n", {{"x", {{"k", "increment"}, {"o", {{{"i", 1}}}}}}}}}}}});
  };
  // The document is a parameter besides the id, so that one id can be tried by different accounts
  // and against documents of different owners.
  const auto commit = [&](Device& device, const std::string& doc, const std::string& id, bool resent) {
    return Device::code(device.request("commit", {{"writes", increment(doc)}, {"commitId", id}, {"resent", resent}}));
  };
  const std::string ownersDoc = "businesses/" + owner->uid + "/tables/t1";
  const std::string othersDoc = "businesses/" + other->uid + "/tables/t1";
  ASSERT_EQ(commit(*owner, ownersDoc, "c-1", false), "ok");
  ASSERT_EQ(commit(*owner, ownersDoc, "c-2", false), "ok");
  EXPECT_EQ(commit(*other, othersDoc, "c-1", false), "ok") << "another account's id of the same text";
  // c-2 was written by the owner on this very document. Answering "ok" because the id is known
  // would tell another account that the commit exists, so the id must not be matched across
  // accounts and the rules decide.
  EXPECT_EQ(commit(*other, ownersDoc, "c-2", true), "permission-denied");
  EXPECT_EQ(commit(*stranger, ownersDoc, "c-1", true), "permission-denied");
  const auto count = [&](const std::string& doc) {
    return backend->documents()->adminRead(ResourcePath::parse(doc)).data->find("n")->asInteger();
  };
  // The owner's c-1 and c-2 make 2, and the other account's c-1 makes 1 in its own document. The
  // refused commits in between added to neither.
  EXPECT_EQ(count(ownersDoc), 2);
  EXPECT_EQ(count(othersDoc), 1);
  EXPECT_EQ(commit(*owner, ownersDoc, "c-1", true), "ok");
  EXPECT_EQ(count(ownersDoc), 2) << "the owner's own resent commit is applied once";
}

// A listener holds the token it started with; a device renews it with "listenToken" so its
// listeners outlive the first token (or lose access with the account the new one proves).
TEST_F(CloudSessionTest, ListenersGoOnAsWhoeverTheRenewedTokenProves) {
  auto owner = signUp("owner@example.com");
  auto stranger = signUp("stranger@example.com");
  auto tablet = signIn("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  // Two listeners are opened so that the renewal below has to reach each listener of the
  // connection, not just one.
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 2}, {"path", doc}})), "ok");

  // The tablet's first session ends; it signs in again and hands its listeners the new token.
  ASSERT_EQ(Device::code(tablet->request("signOut", {{"refreshToken", tablet->refreshToken}})), "ok");
  // Signing in does not change the Device by itself: the new token is copied by hand on the next
  // lines, and until "listenToken" is sent the listeners still hold the token of the ended
  // session.
  const Json again = tablet->request("signIn", {{"email", "owner@example.com"}, {"password", "secret-pass"}});
  ASSERT_EQ(Device::code(again), "ok") << again.dump();
  tablet->token = again["result"]["idToken"];
  // Sent before the event loop runs again. The sign-out ends the listeners of its session on a
  // later turn, as the revocation test shows, so settling first would leave nothing to renew.
  ASSERT_EQ(Device::code(tablet->request("listenToken")), "ok");
  settle();
  tablet->events.clear();
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 1}}}})}})), "ok");
  settle();
  ASSERT_EQ(tablet->events.size(), 2u);
  for (const Json& event : tablet->events) EXPECT_EQ(event["event"], "snapshot") << event.dump();
  EXPECT_EQ(tablet->session->listenerCount(), 2u);

  // A token that proves someone else takes effect at once: the stranger may not listen here.
  tablet->events.clear();
  tablet->token = stranger->token;
  ASSERT_EQ(Device::code(tablet->request("listenToken")), "ok");
  // No settle is needed: the listeners are decided again while "listenToken" is being handled, so
  // their errors are already queued when the answer returns.
  ASSERT_EQ(tablet->events.size(), 2u);
  for (const Json& event : tablet->events) EXPECT_EQ(event["error"]["code"], "permission-denied") << event.dump();
  EXPECT_EQ(tablet->session->listenerCount(), 0u);

  // Without a token there is nothing to renew with.
  tablet->token.clear();
  // request leaves an empty token out of the message, so the session receives "listenToken" with
  // no token at all.
  EXPECT_EQ(Device::code(tablet->request("listenToken")), "invalid-argument");
}

TEST_F(CloudSessionTest, ADeviceDeletesOnlyItsSessionsOwnAccount) {
  auto owner = signUp("owner@example.com");
  auto staff = signUp("staff@example.com");
  // The owner's token is valid here, yet the request fails: the refresh token in the arguments
  // picks the account to delete, and a valid token alone is not enough.
  EXPECT_EQ(Device::code(owner->request("deleteAccount", {{"refreshToken", "not-a-session"}})), "user-token-expired");
  ASSERT_EQ(Device::code(staff->request("deleteAccount", {{"refreshToken", staff->refreshToken}})), "ok");
  EXPECT_FALSE(backend->accounts()->account(staff->uid).has_value());
  EXPECT_TRUE(backend->accounts()->account(owner->uid).has_value());
  // A deleted account gets the same answer as a wrong password, so signing in does not reveal
  // whether the address ever had an account.
  EXPECT_EQ(Device::code(staff->request("signIn", {{"email", "staff@example.com"}, {"password", "secret-pass"}})),
            "invalid-credential");
}

// The version read goes stale when a second set follows it. With the first set at version 1, the
// document is then at 2 with n at 1; expecting 1 is aborted, expecting 2 lands and makes n 2. Had
// the aborted commit been applied as well, n would be 3.
TEST_F(CloudSessionTest, AStaleTransactionIsAbortedAndAFreshOneLands) {
  auto owner = signUp("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, Json::object())}})), "ok");
  const auto version = owner->request("get", {{"path", doc}})["result"]["version"].get<std::int64_t>();
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 1}}}})}})), "ok");
  const Json increment = Json::array({Json{{"kind", "update"},
                                           {"path", doc},
                                           {"data", {{"n", {{"x", {{"k", "increment"}, {"o", {{{"i", 1}}}}}}}}}}}});
  EXPECT_EQ(Device::code(owner->request("commit", {{"writes", increment}, {"expected", {{doc, version}}}})), "aborted");
  EXPECT_EQ(Device::code(owner->request("commit", {{"writes", increment}, {"expected", {{doc, version + 1}}}})), "ok");
  EXPECT_EQ(owner->request("get", {{"path", doc}})["result"]["data"]["n"], (Json{{"i", 2}}));
}

TEST_F(CloudSessionTest, BadRequestsGetClearAnswersWithTheirIds) {
  auto owner = signUp("owner@example.com");
  struct Case {
    const char* op;
    Json args;
    const char* code;
  };
  // The owner holds a valid token in each case, so the code has to come from the request itself:
  // an unknown operation, missing or malformed arguments, or credentials that do not fit.
  const Case cases[] = {
      {"drop", Json::object(), "unimplemented"},
      {"get", Json::object(), "invalid-argument"},
      {"get", {{"path", "businesses"}}, "invalid-argument"},
      {"get", {{"path", "businesses/../x"}}, "invalid-argument"},
      {"commit", {{"writes", "all"}}, "invalid-argument"},
      {"listen", {{"listen", -3}, {"path", "a/b"}}, "invalid-argument"},
      {"signIn", {{"email", "owner@example.com"}, {"password", "wrong-pass"}}, "invalid-credential"},
      {"createAccount", {{"email", "owner@example.com"}, {"password", "secret-pass"}}, "email-already-in-use"},
      {"upload", {{"path", "x"}, {"contentType", "image/png"}, {"bytes", "***"}}, "invalid-argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.args.dump());
    const Json answer = owner->request(c.op, c.args);
    EXPECT_EQ(Device::code(answer), c.code);
    EXPECT_EQ(answer["id"], owner->nextId - 1);
  }
  EXPECT_EQ(owner->request("signIn", {{"email", "owner@example.com"}, {"password", "wrong-pass"}})["error"]["kind"],
            "auth");
  // Sent as raw text because request writes version 1. The id must be echoed even for a version
  // the session does not speak, or the device could not match the refusal to its request.
  const Json unknownVersion = owner->session->handleText(R"({"v":9,"id":41,"op":"get"})");
  EXPECT_EQ(unknownVersion["error"]["code"], "unsupported-version");
  EXPECT_EQ(unknownVersion["id"], 41);
}

TEST_F(CloudSessionTest, AListenerMayDropItsConnectionWhileBeingTold) {
  auto owner = signUp("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  auto tablet = signIn("owner@example.com");
  // The connection closes as the snapshot arrives: the session goes while it is notifying.
  std::weak_ptr<CloudSession> watched;
  {
    // Closes the connection from inside its own callback, on the first snapshot of listener 2. An
    // event without a listener id counts as -1 and is ignored.
    auto session = CloudSession::create(backend, [&tablet](const Json& event) {
      if (event.value("listen", -1) == 2) tablet->session.reset();
    });
    tablet->session = session;
    // A weak pointer, and the local strong one ends with this block, so the Device holds the
    // test's last reference. If the session were still alive later, something else would be
    // keeping it.
    watched = session;
  }
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  // The callback drops the Device's session while handleText is still running on it, and the
  // answer must come back "ok" all the same. The session therefore has to stay alive until the
  // call ends.
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 2}, {"path", doc}})), "ok");
  EXPECT_FALSE(watched.lock());
  // Later commits reach nobody and break nothing.
  EXPECT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, Json::object())}})), "ok");
  settle();
}

using cloud::ResourcePath;

// Documents in memory, counting every read the server asks of them.
class CountingStorage final : public cloud::DocumentStorage {
 public:
  explicit CountingStorage(int* reads) : reads_(reads) {}
  cloud::StoredVersion get(const ResourcePath& document) override {
    ++*reads_;
    return inner_.get(document);
  }
  std::vector<std::pair<ResourcePath, cloud::StoredVersion>> scan(const ResourcePath& prefix) override {
    ++*reads_;
    return inner_.scan(prefix);
  }
  bool commit(const std::map<ResourcePath, std::optional<cloud::ValueMap>>& changed,
              const std::map<ResourcePath, std::int64_t>& expected) override {
    return inner_.commit(changed, expected);
  }

 private:
  cloud::MemoryDocumentStorage inner_;
  // Points to the fixture's counter and is not owned: the backend takes the storage, so the test
  // needs a number it can reach from outside.
  int* reads_;
};

class SharedListenersTest : public CloudSessionTest {
 protected:
  int reads = 0;
  // The hub is built on the backend, so the backend is replaced first. From then on connect()
  // hands this hub to each new session, which lets listeners of different connections share one
  // query.
  void SetUp() override {
    backend = cloud::CloudBackend::onStorage(std::make_unique<CountingStorage>(&reads));
    hub = ListenerHub::create(backend);
  }
  // One listener's snapshots, by listener id: the ids of the documents of each.
  static std::vector<std::vector<std::string>> idsHeard(const Device& device, std::int64_t listen) {
    // One entry for each snapshot, in order of arrival, holding the last path segment of each
    // document in the order of the answer. It suits query listeners alone, since a document
    // listener's snapshot carries "data" and no "documents".
    std::vector<std::vector<std::string>> heard;
    for (const auto& event : device.events) {
      if (event.value("listen", -1) != listen || event["event"] != "snapshot") continue;
      auto& ids = heard.emplace_back();
      for (const auto& document : event["documents"]) {
        const std::string path = document["path"];
        ids.push_back(path.substr(path.rfind('/') + 1));
      }
    }
    return heard;
  }
  // Signs up an account and has the owner write its member record under the business. That record
  // is what gives the account access, so changing it later changes what the staff member may hear.
  std::unique_ptr<Device> joinAsStaff(Device& owner, const std::string& email, Json permissions) {
    auto staff = signUp(email);
    const Json member{{"status", {{"s", "active"}}}, {"permissions", {{"m", std::move(permissions)}}}};
    EXPECT_EQ(Device::code(owner.request(
                  "commit", {{"writes", setWrite("businesses/" + owner.uid + "/members/" + staff->uid, member)}})),
              "ok");
    return staff;
  }
};

// Twenty devices on one query: the query is read once, when the first starts; a commit reaches
// them all with no read of its own, and every one hears the same snapshot.
TEST_F(SharedListenersTest, ACommitReachesEveryListenerWithoutReadingForAny) {
  auto owner = signUp("owner@example.com");
  const std::string tables = "businesses/" + owner->uid + "/tables";
  const Json query{{"collection", tables}, {"filters", Json::array()}, {"orderBy", Json::array()}};
  std::vector<std::unique_ptr<Device>> tablets;
  for (int i = 0; i < 20; ++i) tablets.push_back(signIn("owner@example.com"));
  // Taken after all the sign-ins, so the difference below counts nothing but what the twenty
  // listens read.
  const int readsBeforeListening = reads;
  for (const auto& tablet : tablets)
    ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 7}, {"query", query}})), "ok");
  EXPECT_EQ(reads - readsBeforeListening, 1) << "each listener read the query again";
  const int readsBefore = reads;
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(tables + "/t1", {{"seats", {{"i", 4}}}})}})),
            "ok");
  // Taken before settle. The commit may read for its own checks; what must cost nothing is the
  // fan-out that runs on the event loop afterwards.
  const int readsOfCommit = reads - readsBefore;
  settle();
  EXPECT_EQ(reads - readsBefore, readsOfCommit) << "fan-out read the documents again";
  for (const auto& tablet : tablets) {
    const auto heard = idsHeard(*tablet, 7);
    // The first snapshot is the empty collection from the start of the listening, the second the
    // one with t1.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], std::vector<std::string>{"t1"});
    EXPECT_EQ(tablet->events.back().dump(), tablets.front()->events.back().dump());
  }
}

// The query's documents are kept whole in memory, so one that leaves a limited answer lets the
// next one in, and order and filters are applied as a read would.
TEST_F(SharedListenersTest, LimitedAndFilteredQueriesStayAsAReadWouldAnswer) {
  auto owner = signUp("owner@example.com");
  auto tablet = signIn("owner@example.com");
  const std::string tables = "businesses/" + owner->uid + "/tables";
  for (const auto& [id, seats] : std::vector<std::pair<std::string, int>>{{"a", 2}, {"b", 6}, {"c", 4}, {"d", 8}})
    ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(tables + "/" + id, {{"seats", {{"i", seats}}}})}})),
              "ok");
  // The two documents with the most seats above 3. Of a 2, b 6, c 4 and d 8 the filter drops a,
  // and the limit leaves d and b, with c waiting just outside.
  const Json largest{{"collection", tables},
                     {"filters", Json::array({Json{{"field", "seats"}, {"op", ">"}, {"value", {{"i", 3}}}}})},
                     {"orderBy", Json::array({Json{{"field", "seats"}, {"descending", true}}})},
                     {"limit", 2}};
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 1}, {"query", largest}})), "ok");
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", Json::array({Json{{"kind", "remove"}, {"path", tables + "/d"}, {"data", Json::object()}}})}})),
            "ok");
  // Each commit is followed by a settle so that its snapshot goes out before the next change,
  // giving one entry per step to compare.
  settle();
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(tables + "/a", {{"seats", {{"i", 10}}}})}})), "ok");
  settle();
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(tables + "/b", {{"seats", {{"i", 1}}}})}})), "ok");
  settle();
  const auto heard = idsHeard(*tablet, 1);
  // Step by step: d 8 and b 6 at first; with d removed, c 4 moves up; a rises to 10 and takes the
  // lead, pushing c out; b falls to 1 and fails the filter, so c comes back. The returns of c need
  // documents beyond the limit to be kept.
  const std::vector<std::vector<std::string>> expected{{"d", "b"}, {"b", "c"}, {"a", "b"}, {"a", "c"}};
  EXPECT_EQ(heard, expected);
}

// Access is decided when a listener starts and again only when what it read changes: a member
// whose record changes keeps listening while the rules still let them, and hears
// "permission-denied" once they no longer do; the owner's listeners are untouched.
TEST_F(SharedListenersTest, AListenerIsDecidedAgainWhenTheMemberRecordItReadChanges) {
  auto owner = signUp("owner@example.com");
  auto staff = joinAsStaff(*owner, "staff@example.com", Json::object());
  const std::string business = "businesses/" + owner->uid;
  const Json tables{{"collection", business + "/tables"}, {"filters", Json::array()}, {"orderBy", Json::array()}};
  ASSERT_EQ(Device::code(staff->request("listen", {{"listen", 1}, {"query", tables}})), "ok");
  ASSERT_EQ(Device::code(owner->request("listen", {{"listen", 1}, {"query", tables}})), "ok");
  auto stranger = signUp("stranger@example.com");
  EXPECT_EQ(Device::code(stranger->request("listen", {{"listen", 1}, {"query", tables}})), "permission-denied");

  const std::string member = business + "/members/" + staff->uid;
  // A change to the record the listener was decided on, but one that still allows listening. It
  // has to be decided again and kept, not dropped because something changed.
  const Json promoted{{"status", {{"s", "active"}}}, {"permissions", {{"m", {{"tablesWrite", {{"b", true}}}}}}}};
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(member, promoted)}})), "ok");
  settle();
  EXPECT_EQ(staff->session->listenerCount(), 1u);
  // A "set" replaces the record whole, so the permissions given before are gone together with the
  // active status.
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(member, {{"status", {{"s", "removed"}}}})}})), "ok");
  settle();
  ASSERT_FALSE(staff->events.empty());
  EXPECT_EQ(staff->events.back()["event"], "listenError");
  EXPECT_EQ(staff->events.back()["error"]["code"], "permission-denied");
  EXPECT_EQ(staff->session->listenerCount(), 0u);
  EXPECT_EQ(owner->session->listenerCount(), 1u);
  // The staff member's later writes are not theirs to hear.
  staff->events.clear();
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(business + "/tables/t1", Json::object())}})), "ok");
  settle();
  EXPECT_TRUE(staff->events.empty());
}

// A connection that closes while a commit's snapshots go out takes its listeners with it; the
// others still hear theirs.
TEST_F(SharedListenersTest, AConnectionMayCloseWhileACommitsSnapshotsGoOut) {
  auto owner = signUp("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  auto leaving = signIn("owner@example.com");
  auto staying = signIn("owner@example.com");
  CloudSession::Options shared;
  shared.listeners = hub;
  // Built by hand instead of through connect() because the callback has to close the connection.
  // The shared hub must be passed along, or this session would not share its listeners with the
  // staying one.
  leaving->session = CloudSession::create(
      backend,
      [&leaving](const Json& event) {
        // The snapshots sent at the start have null data, as the document does not exist yet, so
        // they do not trigger the close; the first one after the commit does.
        if (event["event"] == "snapshot" && !event["data"].is_null()) leaving->session.reset();
      },
      std::move(shared));
  // Two listeners for each device: the leaving one closes on its first snapshot while its second
  // is still due, and that one must be skipped without disturbing the two of the staying device.
  for (Device* device : {leaving.get(), staying.get()})
    for (int listen = 1; listen <= 2; ++listen)
      ASSERT_EQ(Device::code(device->request("listen", {{"listen", listen}, {"path", doc}})), "ok");
  staying->events.clear();
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 1}}}})}})), "ok");
  settle();
  EXPECT_FALSE(leaving->session);
  EXPECT_EQ(staying->events.size(), 2u);
}

TEST_F(CloudSessionTest, FunctionsAndUploadsCarryTheCaller) {
  auto owner = signUp("owner@example.com");
  // The missing caller is reported by the function, not by the session, so the envelope is "ok"
  // and the 401 is inside the result. The upload below is refused by the session itself, with an
  // error code.
  const Json noCaller = owner->request("call", {{"name", "removeStaffMember"}, {"body", {{"data", {{"uid", "x"}}}}}},
                                       /*withToken=*/false);
  ASSERT_EQ(Device::code(noCaller), "ok");
  EXPECT_EQ(noCaller["result"]["status"], 401);
  const Json stranger = owner->request("upload", {{"path", "businesses/someone-else/logo.png"},
                                                  {"contentType", "image/png"},
                                                  {"bytes", "iVBORw0KGgo="}});
  EXPECT_EQ(Device::code(stranger), "permission-denied");
}

// A function that reads pages answers once it has read them; the session answers other requests
// meanwhile, and the reply names the function's status and body.
TEST_F(CloudSessionTest, MenuReadingIsAnsweredWhenDoneWhileOtherRequestsGoOn) {
  auto owner = signUp("owner@example.com");
  const std::string importId = "import_" + std::string(40, 'c');
  const std::string page = "businesses/" + owner->uid + "/menu-import-temp/" + importId + "/page_001.pdf";
  const QByteArray pdf = testing::printedMenuPdf();
  ASSERT_EQ(Device::code(owner->request("upload", {{"path", page}, {"bytes", pdf.toBase64().toStdString()},
                                                   {"contentType", "application/pdf"}})),
            "ok");
  const Json data{{"businessId", owner->uid},
                  {"importId", importId},
                  {"sourceType", "pdf"},
                  {"files", Json::array({Json{{"storagePath", page}, {"mimeType", "application/pdf"}}})}};
  std::vector<Json> answers;
  // Ids are given by hand so that the answers can be matched, and respond delivers each through
  // the callback, now or later. The caller is whoever the message's token proves: call 100 goes
  // through the owner's connection with the stranger's token.
  const auto call = [&](std::int64_t id, const std::string& token) {
    Json message{{"v", 1}, {"id", id}, {"op", "call"},
                 {"args", {{"name", "parseMenuImport"}, {"body", {{"data", data}}}, {"timeoutMs", 330'000}}}};
    if (!token.empty()) message["token"] = token;
    owner->session->respond(message.dump(), kDefaultMaxMessageBytes, [&](const Json& answer) { answers.push_back(answer); });
  };
  auto stranger = signUp("stranger@example.com");
  call(100, stranger->token);
  call(101, owner->token);
  owner->session->respond(Json{{"v", 1}, {"id", 102}, {"op", "get"}, {"args", {{"path", "users/" + owner->uid}}}, {"token", owner->token}}.dump(),
                          kDefaultMaxMessageBytes, [&](const Json& answer) { answers.push_back(answer); });
  QElapsedTimer waited;
  waited.start();
  while (answers.size() < 3 && waited.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(answers.size(), 3u);
  // Answers may come in another order than the requests, so they are looked up by id; just the
  // position of the last one is checked.
  std::map<std::int64_t, Json> byId;
  for (const auto& answer : answers) byId[answer["id"].get<std::int64_t>()] = answer;
  EXPECT_EQ(answers.back()["id"], 101) << "the reading is answered last";
  EXPECT_EQ(byId[100]["result"]["status"], 403);
  EXPECT_EQ(byId[100]["result"]["body"]["error"]["message"],
            "You can't change the menu. Ask the owner for the \"Edit the menu\" permission.");
  ASSERT_EQ(byId[101]["result"]["status"], 200) << byId[101].dump();
  EXPECT_EQ(byId[101]["result"]["body"]["result"]["draftId"], importId);
  // The uploaded page is temporary: once it has been read into a draft, it must no longer be in
  // the upload store.
  EXPECT_FALSE(backend->uploads()->file(page));
}

// A member of one restaurant reaches another's documents by no path that a storage would read
// as another: a NUL (where PostgreSQL's text ends) or malformed text in a segment is refused
// for every operation, and nothing of the other restaurant or of the database comes back.
void expectNulPathsRefused(CloudSessionTest& test) {
  auto mine = test.signUp("a@example.com");
  auto theirs = test.signUp("b@example.com");
  const std::string other = "businesses/" + theirs->uid;
  // The marker text stands in the other restaurant's document, so finding it in an answer proves a
  // leak whatever the code of that answer says.
  ASSERT_EQ(Device::code(theirs->request("commit", {{"writes", CloudSessionTest::setWrite(other, {{"joinCode", {{"s", "SECRET-42"}}}})}})), "ok");
  // Built by length, because the literal "\0" taken as a C string would be an empty string.
  const std::string nul(1, '\0');
  // Cut off at the NUL, the first two would read as the other restaurant's document and the third
  // as a member record in it. The last lies in the caller's own restaurant, so its refusal must
  // come from the path and not from the rules.
  const std::vector<std::string> paths = {other + nul + "x", other + nul, other + "/members/" + mine->uid + nul + "x",
                                          "businesses/" + mine->uid + "/devices/d" + nul};
  for (const auto& path : paths) {
    SCOPED_TRACE(Json(path).dump());
    // Adding a segment after the path puts the NUL in the middle of the collection's path, so the
    // check has to cover each segment and not just the last.
    const Json query{{"collection", path + "/devices"}, {"filters", Json::array()}, {"orderBy", Json::array()}};
    const std::vector<Json> answers = {
        mine->request("get", {{"path", path}}),
        mine->request("listen", {{"listen", 7}, {"path", path}}),
        mine->request("listen", {{"listen", 8}, {"query", query}}),
        mine->request("query", {{"query", query}}),
        mine->request("commit", {{"writes", CloudSessionTest::setWrite(path, {{"n", {{"i", 1}}}})}}),
    };
    for (const Json& answer : answers) {
      EXPECT_EQ(Device::code(answer), "invalid-argument") << answer.dump();
      EXPECT_EQ(answer.dump().find("SECRET-42"), std::string::npos) << answer.dump();
      // Words that would appear if a PostgreSQL error or statement were passed on to the device.
      for (const char* databaseWord : {"ERROR", "unnest", "INSERT", "SELECT"})
        EXPECT_EQ(answer.dump().find(databaseWord), std::string::npos) << answer.dump();
    }
    EXPECT_EQ(mine->session->listenerCount(), 0u);
  }
  EXPECT_TRUE(mine->events.empty());
  // The plain path is refused by the rules, as always.
  EXPECT_EQ(Device::code(mine->request("get", {{"path", other}})), "permission-denied");
}

TEST_F(CloudSessionTest, PathsHoldingANulAreRefusedForEveryOperation) { expectNulPathsRefused(*this); }
// Run on both storages because the answers must not depend on how a storage treats a NUL: the path
// has to be refused before it reaches one.
TEST_F(CloudSessionOnPostgresTest, PathsHoldingANulAreRefusedForEveryOperation) { expectNulPathsRefused(*this); }

// What a storage fails with in its own words stays in the server's log; the device hears the
// code and the system's text.
TEST_F(CloudSessionTest, ADatabaseFailureIsToldByItsCodeAlone) {
  // Fails in get alone, and just while failing is set, so that accounts, documents and listeners
  // can first be made as usual. The text it throws names a table and a statement, as a database's
  // own message might.
  struct FailingStorage final : cloud::DocumentStorage {
    cloud::MemoryDocumentStorage kept;
    bool failing = false;
    cloud::StoredVersion get(const ResourcePath& document) override {
      if (failing) throw CloudException("internal", "The cloud database refused a request: ERROR:  invalid byte "
                                                    "sequence in SELECT path, version FROM documents WHERE path = $1");
      return kept.get(document);
    }
    std::vector<std::pair<ResourcePath, cloud::StoredVersion>> scan(const ResourcePath& prefix) override {
      return kept.scan(prefix);
    }
    bool commit(const std::map<ResourcePath, std::optional<cloud::ValueMap>>& changed,
                const std::map<ResourcePath, std::int64_t>& expected) override {
      return kept.commit(changed, expected);
    }
  };
  auto storage = std::make_unique<FailingStorage>();
  // Kept before the storage is moved into the backend, to switch failures on and off afterwards;
  // the backend owns the object.
  auto* failing = storage.get();
  backend = cloud::CloudBackend::onStorage(std::move(storage));
  auto owner = signUp("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(owner->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  failing->failing = true;
  const Json answer = owner->request("get", {{"path", doc}});
  EXPECT_EQ(answer["error"], (Json{{"code", "internal"}, {"message", "The cloud could not answer this request."}, {"kind", "cloud"}}));
  // A listener decided again when its token is renewed reads the member record it was decided on.
  failing->failing = false;
  auto staff = signUp("staff@example.com");
  const Json member{{"status", {{"s", "active"}}}};
  ASSERT_EQ(Device::code(owner->request(
                "commit", {{"writes", setWrite("businesses/" + owner->uid + "/members/" + staff->uid, member)}})),
            "ok");
  ASSERT_EQ(Device::code(staff->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  staff->events.clear();
  // Switched on after the staff listener was accepted, so the failure strikes when "listenToken"
  // has the listener decided again, and it must reach the device as an event without the storage's
  // words.
  failing->failing = true;
  staff->session->handleText(Json{{"v", 1}, {"id", 99}, {"op", "listenToken"}, {"args", Json::object()}, {"token", staff->token}}.dump());
  ASSERT_FALSE(staff->events.empty());
  const Json& told = staff->events.back();
  EXPECT_EQ(told["event"], "listenError");
  EXPECT_EQ(told["error"]["message"], "The cloud could not answer this request.") << told.dump();
}

// A token that was good once (expired, or its session ended) is answered "unauthenticated", so
// the device renews it and listens again; what the rules refuse stays "permission-denied", and
// a forged token proves nobody.
TEST_F(CloudSessionTest, AnExpiredTokenIsUnauthenticatedAndNotRefusedByTheRules) {
  // Put in place before the backend is made and before anyone signs in, so that tokens are issued
  // and checked by a clock that the test moves itself.
  ScopedVirtualClock clock;
  backend = cloud::CloudBackend::inMemory([] {
    cloud::AccountStoreOptions options;
    options.tokenSigningKey = std::string(32, 'k');
    options.tokenLifetime = std::chrono::seconds(60);
    options.hashOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
    options.hashMemLimit = crypto_pwhash_MEMLIMIT_MIN;
    return options;
  }());
  auto owner = signUp("owner@example.com");
  auto stranger = signUp("stranger@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(owner->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  owner->events.clear();
  EXPECT_EQ(Device::code(stranger->request("get", {{"path", doc}})), "permission-denied");

  // One second past the 60-second lifetime of tokens issued at the start. The sessions behind them
  // are not ended, which is why the refresh token still works further down.
  clock->advance(std::chrono::seconds(61));
  EXPECT_EQ(Device::code(owner->request("get", {{"path", doc}})), "unauthenticated");
  EXPECT_EQ(owner->request("get", {{"path", doc}})["error"]["message"], "Your session has expired. Sign in again.");
  EXPECT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, Json::object())}})), "unauthenticated");
  EXPECT_EQ(Device::code(owner->request("listen", {{"listen", 2}, {"path", doc}})), "unauthenticated");
  // The live listener hears the same at its next change, and ends.
  auto tablet = signIn("owner@example.com");
  // The tablet signed in after the clock moved, so its token is fresh and its commit lands. The
  // owner's own commit above was refused, so this is the first change that makes the old listener
  // be checked.
  ASSERT_EQ(Device::code(tablet->request("commit", {{"writes", setWrite(doc, Json::object())}})), "ok");
  settle();
  ASSERT_EQ(owner->events.size(), 1u);
  EXPECT_EQ(owner->events[0]["error"]["code"], "unauthenticated");
  // A renewed token listens again.
  owner->token = tablet->request("idToken", {{"refreshToken", owner->refreshToken}})["result"]["idToken"];
  EXPECT_EQ(Device::code(owner->request("listen", {{"listen", 1}, {"path", doc}})), "ok");

  auto forged = connect();
  forged->token = owner->token.substr(0, owner->token.size() - 4) + "AAAA";
  // A bad ending must not be taken for an expired token: "unauthenticated" would send the device
  // to renew a token that never proved anyone.
  EXPECT_EQ(Device::code(forged->request("get", {{"path", doc}})), "permission-denied");
}

TEST_F(CloudSessionTest, ListenersPerConnectionAreCapped) {
  auto owner = signUp("owner@example.com");
  CloudSession::Options options;
  options.maxListeners = 3;
  // Replaces the session to set a low cap; the token from signUp goes on working on the new
  // connection.
  owner->session = CloudSession::create(backend, [](const Json&) {}, options);
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  // The three listens name the same document, so the cap counts listeners and not distinct
  // documents. The fourth is refused and the first three stay.
  for (int id = 1; id <= 3; ++id)
    ASSERT_EQ(Device::code(owner->request("listen", {{"listen", id}, {"path", doc}})), "ok");
  EXPECT_EQ(Device::code(owner->request("listen", {{"listen", 4}, {"path", doc}})), "resource-exhausted");
  EXPECT_EQ(owner->session->listenerCount(), 3u);
}

// The delivery address search through quorvel-cloud's session: suggestions from the configured
// geocoder, then the picked place's details in the same search; a stranger is refused.
TEST_F(CloudSessionTest, AddressLookupIsServedToTheRestaurantsStaff) {
  testing::FakePhoton photon;
  backend->functions()->setAddressLookup(cloud::AddressLookupSettings{QUrl(photon.searchAddress()), 50, 10});
  auto owner = signUp("owner@example.com");
  auto stranger = signUp("stranger@example.com");
  // Both profiles name the owner's business, written with adminCommit and so without a caller's
  // permission. The stranger is refused in the end all the same, so naming a business in one's
  // profile is not enough to act for it.
  for (const auto* device : {owner.get(), stranger.get()})
    backend->documents()->adminCommit({cloud::WriteOperation{cloud::WriteOperation::Kind::set,
                                                             cloud::ResourcePath::parse("users/" + device->uid),
                                                             cloud::ValueMap{{"businessId", owner->uid}}}});
  std::map<std::int64_t, Json> answers;
  // Sends the call and runs the event loop until the answer with this id arrives, which makes it
  // look synchronous to the test. The wait of 15 seconds is longer than the 12 seconds allowed in
  // timeoutMs.
  const auto call = [&](Device& device, std::int64_t id, Json data) {
    const Json message{{"v", 1}, {"id", id}, {"op", "call"}, {"token", device.token},
                       {"args", {{"name", "addressLookup"}, {"body", {{"data", std::move(data)}}}, {"timeoutMs", 12'000}}}};
    device.session->respond(message.dump(), kDefaultMaxMessageBytes,
                            [&](const Json& answer) { answers[answer["id"].get<std::int64_t>()] = answer; });
    QElapsedTimer waited;
    waited.start();
    while (!answers.count(id) && waited.elapsed() < 15'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answers[id];
  };
  const Json found = call(*owner, 1, {{"kind", "autocomplete"}, {"input", "10 Downing"}, {"sessionToken", "s1"}});
  ASSERT_EQ(found["result"]["status"], 200) << found.dump();
  const Json prediction = found["result"]["body"]["result"]["suggestions"][0]["placePrediction"];
  EXPECT_EQ(prediction["structuredFormat"]["mainText"]["text"], "10 Downing Street");
  // Uses the place id from the suggestion and the same session token, as a device does when the
  // user picks an entry from the list.
  const Json details = call(*owner, 2, {{"kind", "details"}, {"placeId", prediction["placeId"]}, {"sessionToken", "s1"}});
  ASSERT_EQ(details["result"]["status"], 200) << details.dump();
  EXPECT_EQ(details["result"]["body"]["result"]["formattedAddress"],
            "10 Downing Street, Westminster, London, SW1A 2AA, United Kingdom");
  const Json refused = call(*stranger, 3, {{"kind", "autocomplete"}, {"input", "10 Downing"}, {"sessionToken", "s2"}});
  EXPECT_EQ(refused["result"]["status"], 403);
  // One search for three calls: the details were answered without searching again, and the
  // stranger was refused before the geocoder was asked.
  EXPECT_EQ(photon.searches().size(), 1);
}

}  // namespace
}  // namespace quorvel::cloudserver
