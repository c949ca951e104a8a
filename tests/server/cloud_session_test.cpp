#include "cloud_session.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/backend_functions.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/document_store.h"
#include "core/data/postgres/postgres_account_records.h"
#include "core/data/postgres/postgres_document_storage.h"
#include "core/data/postgres/postgres_upload_storage.h"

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

// One device's connection, with what the server pushed to it.
struct Device {
  std::shared_ptr<CloudSession> session;
  std::deque<Json> events;
  std::string token;
  std::string refreshToken;
  std::string uid;
  std::int64_t nextId = 1;

  Json request(const std::string& op, Json args = Json::object(), bool withToken = true) {
    Json message{{"v", 1}, {"id", nextId++}, {"op", op}, {"args", std::move(args)}};
    if (withToken && !token.empty()) message["token"] = token;
    return session->handleText(message.dump());
  }
  static std::string code(const Json& answer) {
    return answer.contains("error") ? answer["error"]["code"].get<std::string>() : std::string("ok");
  }
};

class CloudSessionTest : public ::testing::Test {
 protected:
  std::shared_ptr<cloud::CloudBackend> backend = cloud::CloudBackend::inMemory();

  std::unique_ptr<Device> connect() {
    auto device = std::make_unique<Device>();
    auto* raw = device.get();
    device->session = CloudSession::create(backend, [raw](const Json& event) { raw->events.push_back(event); });
    return device;
  }
  std::unique_ptr<Device> signUp(const std::string& email) {
    auto device = connect();
    const Json answer = device->request("createAccount", {{"email", email}, {"password", "secret-pass"}});
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    device->token = answer["result"]["idToken"];
    device->refreshToken = answer["result"]["refreshToken"];
    device->uid = answer["result"]["account"]["uid"];
    return device;
  }
  std::unique_ptr<Device> signIn(const std::string& email) {
    auto device = connect();
    const Json answer = device->request("signIn", {{"email", email}, {"password", "secret-pass"}});
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    device->token = answer["result"]["idToken"];
    device->refreshToken = answer["result"]["refreshToken"];
    device->uid = answer["result"]["account"]["uid"];
    return device;
  }
  static Json setWrite(const std::string& path, Json data) {
    return Json::array({Json{{"kind", "set"}, {"path", path}, {"data", std::move(data)}}});
  }
};

TEST_F(CloudSessionTest, StrangersAreRefusedAsInProcessAndMembersServed) {
  auto owner = signUp("owner@example.com");
  const std::string device = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(device, {{"n", {{"i", 1}}}})}})), "ok");

  auto stranger = signUp("stranger@example.com");
  auto nobody = connect();
  auto forged = connect();
  forged->token = owner->token.substr(0, owner->token.size() - 4) + "AAAA";
  for (Device* who : {stranger.get(), nobody.get(), forged.get()}) {
    SCOPED_TRACE(who->token.empty() ? "no token" : who->token.substr(0, 12));
    EXPECT_EQ(Device::code(who->request("get", {{"path", device}})), "permission-denied");
    EXPECT_EQ(Device::code(who->request("commit", {{"writes", setWrite(device, {{"n", {{"i", 2}}}})}})),
              "permission-denied");
    EXPECT_EQ(Device::code(who->request("listen", {{"listen", 1}, {"path", device}})), "permission-denied");
    EXPECT_EQ(who->session->listenerCount(), 0u);
  }
  const Json read = owner->request("get", {{"path", device}});
  EXPECT_EQ(read["result"]["data"], Json::parse(R"({"n":{"i":1}})"));
  EXPECT_EQ(read["result"]["version"], 1);
}

TEST_F(CloudSessionTest, ListenersHearOtherDevicesWritesWithTypedValues) {
  auto owner = signUp("owner@example.com");
  auto tablet = signIn("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 4}, {"path", doc}})), "ok");
  Json query{{"collection", "businesses/" + owner->uid + "/devices"}, {"filters", Json::array()}, {"orderBy", Json::array()}};
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 5}, {"query", query}})), "ok");
  ASSERT_EQ(tablet->events.size(), 2u);
  EXPECT_EQ(tablet->events[0]["data"], nullptr);  // missing, not empty
  EXPECT_EQ(tablet->events[1]["documents"], Json::array());
  tablet->events.clear();

  const Json data = Json::parse(R"({"b":{"i":12},"a":{"d":12.0},"z":{"n":null}})");
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, data)}})), "ok");
  ASSERT_EQ(tablet->events.size(), 2u);
  EXPECT_EQ(tablet->events[0], (Json{{"v", 1}, {"event", "snapshot"}, {"listen", 4}, {"data", data}}));
  EXPECT_EQ(tablet->events[0]["data"].dump(), data.dump());  // key order kept
  EXPECT_EQ(tablet->events[1]["documents"][0]["path"], doc);

  // An unchanged document says nothing new; an unlistened one says nothing at all.
  tablet->events.clear();
  ASSERT_EQ(Device::code(tablet->request("unlisten", {{"listen", 5}})), "ok");
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, data)}})), "ok");
  EXPECT_TRUE(tablet->events.empty());
}

TEST_F(CloudSessionTest, ARevokedSessionLosesAccessAtItsNextRequest) {
  auto owner = signUp("owner@example.com");
  auto tablet = signIn("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  tablet->events.clear();

  ASSERT_EQ(Device::code(owner->request("signOut", {{"refreshToken", tablet->refreshToken}})), "ok");
  EXPECT_EQ(Device::code(tablet->request("get", {{"path", doc}})), "permission-denied");
  EXPECT_EQ(Device::code(tablet->request("idToken", {{"refreshToken", tablet->refreshToken}})), "user-token-expired");
  // The live listener ends at the next change it would have heard.
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, Json::object())}})), "ok");
  ASSERT_EQ(tablet->events.size(), 1u);
  EXPECT_EQ(tablet->events[0]["event"], "listenError");
  EXPECT_EQ(tablet->events[0]["error"]["code"], "permission-denied");
  EXPECT_EQ(tablet->session->listenerCount(), 0u);
  // The owner's own session is untouched.
  EXPECT_EQ(Device::code(owner->request("get", {{"path", doc}})), "ok");
}

// As quorvel-cloud runs: documents and accounts in one PostgreSQL database, where a device's
// commits after its first have their session checked inside the commit's own transaction.
class CloudSessionOnPostgresTest : public CloudSessionTest {
 protected:
  void SetUp() override {
    auto* server = testing::PrivatePostgres::shared();
    if (!server) GTEST_SKIP() << "No PostgreSQL: " << testing::PrivatePostgres::why();
    const std::string connection = server->freshSchema();
    cloud::PostgresDocumentStorage::createSchema(connection);
    cloud::PostgresAccountRecords::createSchema(connection);
    cloud::PostgresUploadStorage::createSchema(connection);
    cloud::AccountStoreOptions options;
    options.tokenSigningKey = std::string(32, 'k');
    options.hashOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
    options.hashMemLimit = crypto_pwhash_MEMLIMIT_MIN;
    backend = cloud::CloudBackend::create(
        cloud::AccountStore::onRecords(std::move(options), std::make_unique<cloud::PostgresAccountRecords>(connection)),
        std::make_unique<cloud::PostgresDocumentStorage>(connection, cloud::PostgresDocumentStorage::Accounts::beside),
        std::make_unique<cloud::PostgresUploadStorage>(connection));
  }
};

TEST_F(CloudSessionOnPostgresTest, ARevokedSessionWritesNothingFromItsNextCommit) {
  struct Case {
    const char* what;
    std::function<void(cloud::CloudBackend&, Device& owner, Device& tablet)> revoke;
  };
  const std::vector<Case> cases = {
      {"signed out from another device",
       [](cloud::CloudBackend&, Device& owner, Device& tablet) {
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
    const std::string email = "owner" + std::to_string(++n) + "@example.com";
    auto owner = signUp(email);
    auto tablet = signIn(email);
    const std::string doc = "businesses/" + owner->uid + "/menuItems/d1";
    // Twice: the second commit is the one checked inside its transaction.
    for (int i = 1; i <= 2; ++i)
      ASSERT_EQ(Device::code(tablet->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", i}}}})}})), "ok");
    each.revoke(*backend, *owner, *tablet);
    EXPECT_EQ(Device::code(tablet->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 3}}}})}})),
              "permission-denied");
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
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 1}}}})}})), "ok");
  std::string code;
  backend->accounts()->setMailListener([&](const cloud::OutboxMail& mail) { code = mail.actionCode; });
  backend->accounts()->sendEmailVerification(owner->uid);
  backend->accounts()->setMailListener(nullptr);
  ASSERT_FALSE(code.empty());
  backend->accounts()->applyEmailVerification(code);
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 2}}}})}})), "ok");
  EXPECT_EQ(backend->documents()->adminRead(cloud::ResourcePath::parse(doc)).data->find("n")->asInteger(), 2);
}

// A listener holds the token it started with; a device renews it with "listenToken" so its
// listeners outlive the first token (or lose access with the account the new one proves).
TEST_F(CloudSessionTest, ListenersGoOnAsWhoeverTheRenewedTokenProves) {
  auto owner = signUp("owner@example.com");
  auto stranger = signUp("stranger@example.com");
  auto tablet = signIn("owner@example.com");
  const std::string doc = "businesses/" + owner->uid + "/devices/d1";
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 2}, {"path", doc}})), "ok");

  // The tablet's first session ends; it signs in again and hands its listeners the new token.
  ASSERT_EQ(Device::code(tablet->request("signOut", {{"refreshToken", tablet->refreshToken}})), "ok");
  const Json again = tablet->request("signIn", {{"email", "owner@example.com"}, {"password", "secret-pass"}});
  ASSERT_EQ(Device::code(again), "ok") << again.dump();
  tablet->token = again["result"]["idToken"];
  ASSERT_EQ(Device::code(tablet->request("listenToken")), "ok");
  tablet->events.clear();
  ASSERT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, {{"n", {{"i", 1}}}})}})), "ok");
  ASSERT_EQ(tablet->events.size(), 2u);
  for (const Json& event : tablet->events) EXPECT_EQ(event["event"], "snapshot") << event.dump();
  EXPECT_EQ(tablet->session->listenerCount(), 2u);

  // A token that proves someone else takes effect at once: the stranger may not listen here.
  tablet->events.clear();
  tablet->token = stranger->token;
  ASSERT_EQ(Device::code(tablet->request("listenToken")), "ok");
  ASSERT_EQ(tablet->events.size(), 2u);
  for (const Json& event : tablet->events) EXPECT_EQ(event["error"]["code"], "permission-denied") << event.dump();
  EXPECT_EQ(tablet->session->listenerCount(), 0u);

  // Without a token there is nothing to renew with.
  tablet->token.clear();
  EXPECT_EQ(Device::code(tablet->request("listenToken")), "invalid-argument");
}

TEST_F(CloudSessionTest, ADeviceDeletesOnlyItsSessionsOwnAccount) {
  auto owner = signUp("owner@example.com");
  auto staff = signUp("staff@example.com");
  EXPECT_EQ(Device::code(owner->request("deleteAccount", {{"refreshToken", "not-a-session"}})), "user-token-expired");
  ASSERT_EQ(Device::code(staff->request("deleteAccount", {{"refreshToken", staff->refreshToken}})), "ok");
  EXPECT_FALSE(backend->accounts()->account(staff->uid).has_value());
  EXPECT_TRUE(backend->accounts()->account(owner->uid).has_value());
  EXPECT_EQ(Device::code(staff->request("signIn", {{"email", "staff@example.com"}, {"password", "secret-pass"}})),
            "invalid-credential");
}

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
    auto session = CloudSession::create(backend, [&tablet](const Json& event) {
      if (event.value("listen", -1) == 2) tablet->session.reset();
    });
    tablet->session = session;
    watched = session;
  }
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  ASSERT_EQ(Device::code(tablet->request("listen", {{"listen", 2}, {"path", doc}})), "ok");
  EXPECT_FALSE(watched.lock());
  // Later commits reach nobody and break nothing.
  EXPECT_EQ(Device::code(owner->request("commit", {{"writes", setWrite(doc, Json::object())}})), "ok");
}

TEST_F(CloudSessionTest, FunctionsAndUploadsCarryTheCaller) {
  auto owner = signUp("owner@example.com");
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
  std::map<std::int64_t, Json> byId;
  for (const auto& answer : answers) byId[answer["id"].get<std::int64_t>()] = answer;
  EXPECT_EQ(answers.back()["id"], 101) << "the reading is answered last";
  EXPECT_EQ(byId[100]["result"]["status"], 403);
  EXPECT_EQ(byId[100]["result"]["body"]["error"]["message"],
            "You can't change the menu. Ask the owner for the \"Edit the menu\" permission.");
  ASSERT_EQ(byId[101]["result"]["status"], 200) << byId[101].dump();
  EXPECT_EQ(byId[101]["result"]["body"]["result"]["draftId"], importId);
  EXPECT_FALSE(backend->uploads()->file(page));
}

// The delivery address search through quorvel-cloud's session: suggestions from the configured
// geocoder, then the picked place's details in the same search; a stranger is refused.
TEST_F(CloudSessionTest, AddressLookupIsServedToTheRestaurantsStaff) {
  testing::FakePhoton photon;
  backend->functions()->setAddressLookup(cloud::AddressLookupSettings{QUrl(photon.searchAddress()), 50, 10});
  auto owner = signUp("owner@example.com");
  auto stranger = signUp("stranger@example.com");
  for (const auto* device : {owner.get(), stranger.get()})
    backend->documents()->adminCommit({cloud::WriteOperation{cloud::WriteOperation::Kind::set,
                                                             cloud::ResourcePath::parse("users/" + device->uid),
                                                             cloud::ValueMap{{"businessId", owner->uid}}}});
  std::map<std::int64_t, Json> answers;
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
  const Json details = call(*owner, 2, {{"kind", "details"}, {"placeId", prediction["placeId"]}, {"sessionToken", "s1"}});
  ASSERT_EQ(details["result"]["status"], 200) << details.dump();
  EXPECT_EQ(details["result"]["body"]["result"]["formattedAddress"],
            "10 Downing Street, Westminster, London, SW1A 2AA, United Kingdom");
  const Json refused = call(*stranger, 3, {{"kind", "autocomplete"}, {"input", "10 Downing"}, {"sessionToken", "s2"}});
  EXPECT_EQ(refused["result"]["status"], 403);
  EXPECT_EQ(photon.searches().size(), 1);
}

}  // namespace
}  // namespace quorvel::cloudserver
