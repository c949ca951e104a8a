/*
 * Tests the callable-function client over real HTTP, against a loopback server that gives prepared
 * answers in order and records what it receives. A call asks the token source for a token, posts
 * through the endpoint, then unwraps the result or turns the answer into an exception. Error
 * bodies that can't be read are also reported, and a recording sink catches those reports. The
 * fixture's server, tokens and sink last for one test, so counts add up across the calls within
 * it. The last two tests need no server: they check which addresses are accepted and what happens
 * without an endpoint.
 */
#include "support/reporting_sink.h"
#include "core/data/firebase/cloud_functions.h"
#include "core/data/firebase/https_function_endpoint.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "loopback_http_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

using testing::LoopbackHttpServer;

// Notes the context text of a report whether it comes through submit or upload, so a test needn't
// know which route was taken.
class RecordingSink final : public CrashSink {
 public:
  std::vector<QString> contexts;
  void submit(std::exception_ptr, QString, QString context, bool) override { contexts.push_back(context); }
  QCoro::Task<void> upload(std::exception_ptr, QString, QString context, bool) override {
    contexts.push_back(context);
    co_return;
  }
};

// Tokens "token-1", "token-2", ... counting refreshes; none when signed out.
struct FakeTokens {
  bool signedIn = true;
  int refreshes = 0;
  // The force flag of each token request in order, noted even when signed out.
  std::vector<bool> asked;
  CloudFunctions::TokenSource source() {
    // The lambda keeps a pointer to this object, so the FakeTokens must outlive the client that
    // was given the source.
    return [this](bool force) -> QCoro::Task<std::optional<std::string>> {
      asked.push_back(force);
      if (force) ++refreshes;
      std::optional<std::string> token;
      // With no refresh yet this gives "token-1". A forced request raises refreshes to 1 first and
      // so gives "token-2".
      if (signedIn) token = "token-" + std::to_string(refreshes + 1);
      co_return token;
    };
  }
};

// Runs the Qt event loop until the condition holds or five seconds have passed. The limit is real
// time, so a virtual clock doesn't stretch it, and it returns in both cases without saying which.
void spinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

template <class Fn>
std::string messageOf(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

class CloudFunctionsTest : public ::testing::Test {
 protected:
  // The sink is set for the whole process, so TearDown has to take it out again before the next
  // test.
  void SetUp() override { quorvel::testing::reportToSink(sink); }
  void TearDown() override { quorvel::testing::reportToSink(nullptr); }

  // Builds a new client on each use. Only the server and the token count carry over from one call
  // to the next.
  std::shared_ptr<CloudFunctions> functions() {
    return CloudFunctions::create(cloud::HttpsFunctionEndpoint::create(QUrl(QString::fromUtf8(server.baseAddress()))),
                                  tokens.source());
  }
  nlohmann::json call(const std::string& name, nlohmann::json data = nlohmann::json::object(),
                      std::chrono::milliseconds timeout = CloudFunctions::kDefaultTimeout) {
    return testing::runTask(functions()->call(name, std::move(data), QStringLiteral("Fallback text."), timeout));
  }

  LoopbackHttpServer server;
  FakeTokens tokens;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(CloudFunctionsTest, PostsDataWithTheTokenOnlyInTheHeaderAndUnwrapsTheResult) {
  server.answer({200, R"({"result":{"removed":true,"count":2}})"});
  const auto result = call("removeStaffMember", {{"uid", "u-7"}});
  EXPECT_EQ(result, nlohmann::json({{"removed", true}, {"count", 2}}));
  // Stops the test here if nothing arrived, since the next line indexes the list.
  ASSERT_EQ(server.requests().size(), 1u);
  const auto& request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/functions/removeStaffMember");
  EXPECT_EQ(request.headers.value("authorization"), "Bearer token-1");
  EXPECT_EQ(request.headers.value("content-type"), "application/json");
  EXPECT_EQ(nlohmann::json::parse(request.body.toStdString()), nlohmann::json({{"data", {{"uid", "u-7"}}}}));
  // Searches the raw body, so a token would be found under whatever field it was placed.
  EXPECT_FALSE(request.body.contains("token"));
}

TEST_F(CloudFunctionsTest, RetriesOnceWithARefreshedTokenAfter401) {
  server.answer({401, R"({"error":{"message":"UNAUTHENTICATED","status":"UNAUTHENTICATED"}})"});
  server.answer({200, R"({"result":{"ok":1}})"});
  EXPECT_EQ(call("cleanupFailedRegistration"), nlohmann::json({{"ok", 1}}));
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].headers.value("authorization"), "Bearer token-1");
  // The retry asks the source with force set, which is why it carries the second token.
  EXPECT_EQ(server.requests()[1].headers.value("authorization"), "Bearer token-2");
  EXPECT_EQ(tokens.asked, (std::vector<bool>{false, true}));

  // A second 401 is final: its error answer is what the caller gets.
  server.answer({401, R"({"error":{"message":"Token expired.","status":"UNAUTHENTICATED"}})"});
  // The two 401 answers carry different messages, which shows that the caller gets the one from
  // the retry.
  server.answer({401, R"({"error":{"message":"Still not accepted.","status":"UNAUTHENTICATED"}})"});
  EXPECT_EQ(messageOf([&] { call("addressLookup"); }), "Still not accepted.");
  // The list still holds the two earlier requests, so 2 + 2 = 4. A third attempt would make it 5.
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(CloudFunctionsTest, ErrorAnswersGiveTheServersMessageOrTheFallback) {
  const struct {
    int status;
    QByteArray body;
    QByteArray contentType;
    std::string message;
    // True when the body has the wrong shape: not JSON, not an object, "error" not an object, or
    // "message" not text. A message that is absent, empty or merely repeats the status code leads
    // to the fallback text without a report.
    bool reported;
  } cases[] = {
      {400, R"({"error":{"message":"That address is too vague.","status":"INVALID_ARGUMENT"}})", "application/json",
       "That address is too vague.", false},
      {403, R"({"error":{"message":"PERMISSION_DENIED","status":"PERMISSION_DENIED"}})", "application/json",
       "Fallback text.", false},
      {500, R"({"error":{"status":"INTERNAL"}})", "application/json", "Fallback text.", false},
      {500, R"({"error":{"message":""}})", "application/json", "Fallback text.", false},
      {500, R"({})", "application/json", "Fallback text.", false},
      {502, "<html><body>Bad gateway</body></html>", "text/html", "Fallback text.", true},
      {500, R"({"error":"oops"})", "application/json", "Fallback text.", true},
      {500, R"({"error":{"message":42}})", "application/json", "Fallback text.", true},
      {500, R"(["not","an","object"])", "application/json", "Fallback text.", true},
      // Decoded by the named character set: "Caf\xe9" in Latin-1.
      {400, "{\"error\":{\"message\":\"Caf\xe9 closed\"}}", "application/json; charset=ISO-8859-1", "Caf\u00e9 closed",
       false},
  };
  for (const auto& c : cases) {
    // The cases share one sink, so each starts with an empty list.
    sink->contexts.clear();
    server.answer({c.status, c.body, c.contentType});
    try {
      call("parseMenuImport");
      ADD_FAILURE() << "no error for " << c.body.toStdString();
    } catch (const CloudFunctionException& e) {
      EXPECT_EQ(e.what(), c.message) << c.body.toStdString();
    }
    if (c.reported) {
      ASSERT_EQ(sink->contexts.size(), 1u) << c.body.toStdString();
      // For the 502 case this is "parseMenuImport: unreadable error response (HTTP 502)": the
      // function and the status, with none of the body.
      EXPECT_EQ(sink->contexts[0],
                QStringLiteral("parseMenuImport: unreadable error response (HTTP %1)").arg(c.status));
    } else {
      EXPECT_TRUE(sink->contexts.empty()) << c.body.toStdString();
    }
  }
}

TEST_F(CloudFunctionsTest, SuccessWithoutAResultObjectGivesAnEmptyMapAndABrokenBodyFails) {
  // A list under "result" is well-formed JSON but not an object, so the caller gets an empty
  // object in its place.
  server.answer({200, R"({"result":["a","b"]})"});
  EXPECT_EQ(call("addressLookup"), nlohmann::json::object());
  server.answer({200, R"({"data":{}})"});
  EXPECT_EQ(call("addressLookup"), nlohmann::json::object());
  // An unreadable success isn't smoothed over like an unreadable error: it throws FormatException,
  // not the fallback text.
  server.answer({200, "not json", "text/plain"});
  EXPECT_THROW(call("addressLookup"), FormatException);
}

TEST_F(CloudFunctionsTest, SignedOutSendsNothing) {
  tokens.signedIn = false;
  // A missing token ends the call before the endpoint is used, with its own message in place of
  // the fallback.
  EXPECT_EQ(messageOf([&] { call("removeStaffMember"); }), "You are signed out. Sign in and try again.");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CloudFunctionsTest, EachAttemptTimesOutOnTheClock) {
  // Made before the call so that the time-out is set on the virtual clock.
  ScopedVirtualClock clock;
  // The server takes the request and leaves it unanswered, so the time-out alone can end the call.
  server.answer({.hang = true});
  auto task = functions()->call("addressLookup", nlohmann::json::object(), QStringLiteral("Fallback text."),
                                std::chrono::seconds(12));
  // The clock may move only once the request has arrived, when the attempt is surely under way.
  spinUntil([&] { return server.requests().size() == 1; });
  // 11.9 seconds is just short of the 12 allowed. The further 200 ms below makes 12.1 and passes
  // the limit.
  clock->advance(std::chrono::milliseconds(11'900));
  QCoreApplication::processEvents();
  EXPECT_FALSE(task.isReady());
  clock->advance(std::chrono::milliseconds(200));
  try {
    testing::runTask(std::move(task));
    ADD_FAILURE() << "no time-out";
  } catch (const NetworkException& e) {
    // Tells a time-out from other network failures, which share the same exception type.
    EXPECT_TRUE(e.timedOut());
  }
}

TEST_F(CloudFunctionsTest, AnUnreachableEndpointFailsWithTheNetworkError) {
  // Listening and then closing gives a port number that was free a moment ago and now has no
  // listener, so the connection fails.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  const quint16 port = closed.serverPort();
  closed.close();
  auto unreachable = CloudFunctions::create(
      cloud::HttpsFunctionEndpoint::create(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))), tokens.source());
  EXPECT_THROW(testing::runTask(unreachable->call("addressLookup", {}, QStringLiteral("Fallback text."))),
               NetworkException);
}

// Plain http is accepted only for this machine, by name or by loopback address, while https may go
// to other hosts. Other schemes are refused even on loopback. The check sits in create, so a bad
// address fails before a token is ever requested.
TEST(HttpsFunctionEndpoint, RefusesToSendTokensInTheClearOffThisMachine) {
  EXPECT_THROW(cloud::HttpsFunctionEndpoint::create(QUrl("http://functions.example.com/")), ArgumentError);
  EXPECT_THROW(cloud::HttpsFunctionEndpoint::create(QUrl("ftp://127.0.0.1/")), ArgumentError);
  EXPECT_NO_THROW(cloud::HttpsFunctionEndpoint::create(QUrl("https://functions.example.com/v1")));
  EXPECT_NO_THROW(cloud::HttpsFunctionEndpoint::create(QUrl("http://localhost:8080/")));
  EXPECT_NO_THROW(cloud::HttpsFunctionEndpoint::create(QUrl("http://[::1]:8080/")));
}

TEST(FunctionRouter, AnOutsideFunctionWithoutAnEndpointIsNotSetUp) {
  FakeTokens tokens;
  // Both of the router's targets are null, so the call has nowhere to go. The caller sees the
  // router's own message, not the fallback.
  auto functions = CloudFunctions::create(std::make_shared<cloud::FunctionRouter>(nullptr, nullptr), tokens.source());
  EXPECT_EQ(messageOf([&] { testing::runTask(functions->call("addressLookup", {}, QStringLiteral("Fallback."))); }),
            "This service isn't set up on this till.");
}

}  // namespace
}  // namespace quorvel
