#include "features/takeout/services/google_places_service.h"

#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_auth.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/cloud_function_exception.h"
#include "core/data/firebase/cloud_functions_provider.h"
#include "core/providers/providers.h"
#include "support/run_task.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "core/providers/completer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

namespace quorvel {
namespace {

using nlohmann::json;

// The cloud function caller as the service sees it: records each call and answers as told.
struct FakeCaller {
  struct Call {
    std::string name;
    json data;
    QString fallback;
    std::chrono::milliseconds timeout;
  };
  std::vector<Call> calls;
  std::function<json()> answer = [] { return json::object(); };
  // Never answers; the caller's own time-out ends the call (in virtual time).
  bool silent = false;

  GooglePlacesService service() {
    return GooglePlacesService([this](std::string name, json data, QString fallback, std::chrono::milliseconds timeout) {
      calls.push_back({name, data, fallback, timeout});
      return run(timeout);
    });
  }

  QCoro::Task<json> run(std::chrono::milliseconds timeout) {
    if (silent) {
      auto late = std::make_shared<Completer<bool>>();
      auto timer = Clock::current().startTimer(timeout, [late] { late->complete(true); });
      co_await late->future();
      throw NetworkException("The request to addressLookup timed out after 12 seconds.", true);
    }
    co_return answer();
  }
};

struct Outcome {
  std::string message;
  std::string kind;  // "limit", "offline", "places", "other", "" when it answered
};

template <class T>
QCoro::Task<Outcome> outcomeTask(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
    co_return Outcome{};
  } catch (const GooglePlacesLimitReached& e) {
    co_return Outcome{e.what(), "limit"};
  } catch (const GooglePlacesOffline& e) {
    co_return Outcome{e.what(), "offline"};
  } catch (const GooglePlacesException& e) {
    co_return Outcome{e.what(), "places"};
  } catch (const std::exception& e) {
    co_return Outcome{e.what(), "other"};
  }
}

template <class T>
Outcome outcomeOf(QCoro::Task<T> task) {
  return QCoro::waitFor(outcomeTask(std::move(task)));
}

json prediction(const std::string& id, const std::string& main, const std::string& secondary, const std::string& full) {
  return json{{"placePrediction",
               {{"placeId", id},
                {"text", {{"text", full}}},
                {"structuredFormat", {{"mainText", {{"text", main}}}, {"secondaryText", {{"text", secondary}}}}}}}};
}

json component(const std::string& text, std::vector<std::string> types) {
  return json{{"longText", text}, {"types", types}};
}

class GooglePlacesServiceTest : public ::testing::Test {
 protected:
  testing::ScopedRecordingSink reports_;
  ScopedVirtualClock clock_{Instant::fromMicrosSinceEpoch(1'741'435'200'000'000)};
  FakeCaller caller_;
};

TEST_F(GooglePlacesServiceTest, SuggestionsInAnswerOrder) {
  caller_.answer = [] {
    json suggestions = json::array();
    suggestions.push_back(prediction("p1", "1 High St", "Leeds", "1 High St, Leeds"));
    suggestions.push_back(json{{"other", 1}});  // no placePrediction: skipped
    suggestions.push_back("not a map");
    suggestions.push_back(json{{"placePrediction", {{"placeId", "p2"}}}});  // no structure: empty texts
    return json{{"suggestions", suggestions}};
  };
  const auto suggestions = QCoro::waitFor(caller_.service().autocomplete("1 high", "tok"));
  ASSERT_EQ(suggestions.size(), 2u);
  EXPECT_EQ(suggestions[0], (GooglePlaceSuggestion{"p1", "1 High St", "Leeds", "1 High St, Leeds"}));
  EXPECT_EQ(suggestions[1], (GooglePlaceSuggestion{"p2", "", "", ""}));
  ASSERT_EQ(caller_.calls.size(), 1u);
  EXPECT_EQ(caller_.calls[0].name, "addressLookup");
  EXPECT_EQ(caller_.calls[0].data, (json{{"kind", "autocomplete"}, {"input", "1 high"}, {"sessionToken", "tok"}}));
  EXPECT_EQ(caller_.calls[0].fallback, "Address search isn't available.");
  EXPECT_EQ(caller_.calls[0].timeout, std::chrono::seconds(12));

  caller_.answer = [] { return json{{"suggestions", "none"}}; };
  EXPECT_TRUE(QCoro::waitFor(caller_.service().autocomplete("x", "tok")).empty());
  caller_.answer = [] { return json::array(); };  // a result that is not a map
  EXPECT_TRUE(QCoro::waitFor(caller_.service().autocomplete("x", "tok")).empty());
  EXPECT_TRUE(reports_.contexts().empty());
}

TEST_F(GooglePlacesServiceTest, DetailsFillTheAddressFields) {
  struct Case {
    const char* name;
    json answer;
    GoogleAddressDetails details;
  };
  const std::vector<Case> cases{
      {"street, unit, postal town over locality",
       json{{"formattedAddress", " 10 Downing St, London SW1A 2AA, UK "},
            {"addressComponents",
             {component("10", {"street_number"}), component("Downing St", {"route"}),
              component("Flat 2", {"subpremise"}), component("Westminster", {"locality", "political"}),
              component("London", {"postal_town"}), component("SW1A 2AA", {"postal_code"}),
              component("United Kingdom", {"country", "political"})}}},
       {"10 Downing St", "Flat 2", "London", "SW1A 2AA", "United Kingdom", "10 Downing St, London SW1A 2AA, UK"}},
      {"premise only",
       json{{"formattedAddress", "Rose Cottage, Lane End"},
            {"addressComponents", {component(" Rose Cottage ", {"premise"}), component("Kent", {"administrative_area_level_1"})}}},
       {"Rose Cottage", "", "Kent", "", "", "Rose Cottage, Lane End"}},
      {"neither: the first part of the formatted address",
       json{{"formattedAddress", "Unit 4, Trading Estate"}, {"addressComponents", json::array({"junk"})}},
       {"Unit 4", "", "", "", "", "Unit 4, Trading Estate"}},
      {"a component with several types counts for each",
       json{{"addressComponents", {component("Bath", {"locality", "postal_town"}), component("BA1", {"postal_code"})}}},
       {"", "", "Bath", "BA1", "", ""}},
      {"a result that is not a map", json::array(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    caller_.answer = [&] { return c.answer; };
    EXPECT_EQ(QCoro::waitFor(caller_.service().getPlaceDetails("p1", "tok")), c.details);
  }
  EXPECT_EQ(caller_.calls.back().data, (json{{"kind", "details"}, {"placeId", "p1"}, {"sessionToken", "tok"}}));
}

TEST_F(GooglePlacesServiceTest, FailuresBecomeThreeMessages) {
  struct Case {
    const char* name;
    std::function<json()> answer;
    std::string kind;
    std::vector<QString> reports;
  };
  const std::vector<Case> cases{
      {"day limit", [] { return json{{"limitReached", true}}; }, "limit", {}},
      {"both limits: the day's wins", [] { return json{{"limitReached", true}, {"sessionLimitReached", true}}; },
       "limit", {}},
      {"session limit", [] { return json{{"sessionLimitReached", true}}; }, "places",
       {"google places autocomplete"}},
      {"the function refuses", []() -> json { throw CloudFunctionException("Quota exceeded"); }, "places",
       {"google places autocomplete"}},
      {"signed out", []() -> json { throw FriendlyMessageException("You are signed out. Sign in and try again."); },
       "places", {"google places autocomplete"}},
      {"no network", []() -> json { throw NetworkException("Host unreachable"); }, "offline", {}},
      {"malformed answer", [] { return json{{"suggestions", {{{"placePrediction", {{"placeId", 7}}}}}}}; }, "places",
       {"google places autocomplete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.contexts().clear();
    caller_.answer = c.answer;
    const Outcome outcome = outcomeOf(caller_.service().autocomplete("x", "tok"));
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(reports_.contexts(), c.reports);
    if (c.kind == "limit") EXPECT_EQ(outcome.message, "Address search limit reached for today. Enter the address by hand.");
    if (c.kind == "offline") EXPECT_EQ(outcome.message, "No internet connection");
    if (c.kind == "places") EXPECT_EQ(outcome.message, "Address search isn't available.");
  }
}

TEST_F(GooglePlacesServiceTest, NoAnswerIn12SecondsOfVirtualTime) {
  caller_.silent = true;
  auto service = caller_.service();
  auto outcome = std::make_shared<std::optional<Outcome>>();
  auto task = [](QCoro::Task<GoogleAddressDetails> lookup, std::shared_ptr<std::optional<Outcome>> out) -> QCoro::Task<void> {
    *out = co_await outcomeTask(std::move(lookup));
  }(service.getPlaceDetails("p1", "tok"), outcome);
  auto& clock = static_cast<VirtualClock&>(Clock::current());
  clock.advance(std::chrono::milliseconds(11'999));
  QCoreApplication::processEvents();
  EXPECT_FALSE(*outcome);
  clock.advance(std::chrono::milliseconds(1));
  QCoro::waitFor(std::move(task));
  ASSERT_TRUE(*outcome);
  EXPECT_EQ((*outcome)->kind, "places");
  EXPECT_EQ(reports_.contexts(), std::vector<QString>{"google places details: no answer in 12s"});
}

TEST_F(GooglePlacesServiceTest, SessionTokens) {
  const std::string token = GooglePlacesService::createSessionToken();
  EXPECT_TRUE(std::regex_match(token, std::regex(R"(1741435200000000-[0-9a-f]{1,8})"))) << token;
}

// The outside endpoint as the till would reach it: answers every post with one body.
class AnsweringEndpoint : public cloud::FunctionEndpoint {
 public:
  QCoro::Task<cloud::FunctionResponse> post(std::string functionName, QByteArray jsonBody, std::string,
                                            std::chrono::milliseconds) override {
    posted.emplace_back(std::move(functionName), jsonBody);
    co_return cloud::FunctionResponse{200, R"({"result":{"suggestions":[{"placePrediction":{"placeId":"p1"}}]}})",
                                      "application/json"};
  }
  std::vector<std::pair<std::string, QByteArray>> posted;
};

TEST_F(GooglePlacesServiceTest, TheServiceNeedsAnOutsideEndpoint) {
  auto backend = cloud::CloudBackend::inMemory();
  auto app = backend->connectDevice();
  testing::runTask(app->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery"));
  {
    ProviderContainer container({cloudAppProvider.overrideWithValue(app)});
    EXPECT_EQ(container.read(googlePlacesServiceProvider), nullptr);  // address search unavailable
    container.dispose();
  }
  auto endpoint = std::make_shared<AnsweringEndpoint>();
  ProviderContainer container({cloudAppProvider.overrideWithValue(app),
                               outsideFunctionsEndpointProvider.overrideWithValue(endpoint)});
  const auto service = container.read(googlePlacesServiceProvider);
  ASSERT_NE(service, nullptr);
  const auto suggestions = QCoro::waitFor(service->autocomplete("1 high", "tok"));
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0].placeId, "p1");
  ASSERT_EQ(endpoint->posted.size(), 1u);
  EXPECT_EQ(endpoint->posted[0].first, "addressLookup");
  EXPECT_EQ(json::parse(endpoint->posted[0].second.toStdString()),
            (json{{"data", {{"kind", "autocomplete"}, {"input", "1 high"}, {"sessionToken", "tok"}}}}));
  container.dispose();
}

}  // namespace
}  // namespace quorvel
