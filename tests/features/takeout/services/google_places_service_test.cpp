/*
 * These tests check how GooglePlacesService turns cloud answers into suggestions, address fields
 * and a small set of failures. The first half feeds the service canned JSON through FakeCaller,
 * which records each request. The second half runs the real provider chain against an in-memory
 * backend and a fake Photon server. Both halves end a lookup through outcomeTask, which turns an
 * answer or an exception into a comparable Outcome. Time comes from a virtual clock the fixture
 * installs, so a test about time-outs has to move that clock itself while the event loop runs.
 */
#include "features/takeout/services/google_places_service.h"

#include "core/data/firebase/backend_functions.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firestore/document_store.h"
#include "support/fake_photon.h"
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
#include <QDeadlineTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

namespace quorvel {
namespace {

using nlohmann::json;

// The cloud function caller as the service sees it: records each call and answers as told.
struct FakeCaller {
  // The arguments of one request, kept as passed so a test can check the exact payload and
  // time-out afterwards.
  struct Call {
    std::string name;
    json data;
    QString fallback;
    std::chrono::milliseconds timeout;
  };
  std::vector<Call> calls;
  // Runs inside the coroutine, so an answer that throws reaches the service when it awaits the
  // call, just as a failed cloud call would.
  std::function<json()> answer = [] { return json::object(); };
  // Never answers; the caller's own time-out ends the call (in virtual time).
  bool silent = false;

  // The service holds a pointer to this object, so the FakeCaller must stay in place and outlive
  // it. The call is recorded before it is answered, so calls that fail or never answer are counted
  // too.
  GooglePlacesService service() {
    return GooglePlacesService([this](std::string name, json data, QString fallback, std::chrono::milliseconds timeout) {
      calls.push_back({name, data, fallback, timeout});
      return run(timeout);
    });
  }

  QCoro::Task<json> run(std::chrono::milliseconds timeout) {
    if (silent) {
      auto late = std::make_shared<Completer<bool>>();
      // The timer belongs to the current clock, so under the virtual clock it fires only when a
      // test advances time by the full timeout.
      auto timer = Clock::current().startTimer(timeout, [late] { late->complete(true); });
      co_await late->future();
      // The second argument sets this apart from a plain network failure: the same exception type
      // without it ends as "offline" in the failures test, while this one ends as "places".
      throw NetworkException("The request to addressLookup timed out after 12 seconds.", true);
    }
    co_return answer();
  }
};

// A flat record of how a lookup ended, so tests can compare kind and text without catching
// exceptions themselves. An empty kind means success.
struct Outcome {
  std::string message;
  std::string kind;  // "limit", "offline", "places", "other", "" when it answered
};

template <class T>
QCoro::Task<Outcome> outcomeTask(QCoro::Task<T> task) {
  // Handlers are tried in order, so the two specific exceptions must come before
  // GooglePlacesException, and std::exception must come last. Otherwise a limit or an offline
  // error could be filed under a broader kind.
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
  // waitFor spins the event loop but does not move the virtual clock, so use this only for lookups
  // that end by themselves. A silent caller would block here forever.
  return QCoro::waitFor(outcomeTask(std::move(task)));
}

// Builds one suggestion in the nested shape the service reads. In nlohmann's brace syntax a list
// of pairs that each start with a string becomes an object, so {{"text", main}} is {"text": main},
// not an array.
json prediction(const std::string& id, const std::string& main, const std::string& secondary, const std::string& full) {
  return json{{"placePrediction",
               {{"placeId", id},
                {"text", {{"text", full}}},
                {"structuredFormat", {{"mainText", {{"text", main}}}, {"secondaryText", {{"text", secondary}}}}}}}};
}

// One address part with its list of types. The types decide which field the text goes to, and one
// part may have several.
json component(const std::string& text, std::vector<std::string> types) {
  return json{{"longText", text}, {"types", types}};
}

class GooglePlacesServiceTest : public ::testing::Test {
 protected:
  testing::ScopedRecordingSink reports_;
  // This is noon UTC. The session token test expects this number as the token's prefix, and the
  // limits test reads the counter document of the same day, so a change here must be carried to
  // both.
  ScopedVirtualClock clock_{Instant::fromMicrosSinceEpoch(1'741'435'200'000'000)};
  FakeCaller caller_;
};

TEST_F(GooglePlacesServiceTest, SuggestionsInAnswerOrder) {
  // Four entries go in and two come out, p1 and p2 in that order. Bad entries between them are
  // dropped without shifting or failing the rest.
  caller_.answer = [] {
    json suggestions = json::array();
    suggestions.push_back(prediction("p1", "1 High St", "Leeds", "1 High St, Leeds"));
    suggestions.push_back(json{{"other", 1}});  // no placePrediction: skipped
    suggestions.push_back("not a map");
    suggestions.push_back(json{{"placePrediction", {{"placeId", "p2"}}}});  // no structure: empty texts
    return json{{"suggestions", suggestions}};
  };
  // The temporary service lives until the end of this statement, and waitFor returns only once the
  // lookup is done, so the coroutine never outlives the service it runs on.
  const auto suggestions = QCoro::waitFor(caller_.service().autocomplete("1 high", "tok"));
  ASSERT_EQ(suggestions.size(), 2u);
  EXPECT_EQ(suggestions[0], (GooglePlaceSuggestion{"p1", "1 High St", "Leeds", "1 High St, Leeds"}));
  // A prediction with only a placeId is kept, since the id is enough to ask for details; the
  // missing texts become empty strings.
  EXPECT_EQ(suggestions[1], (GooglePlaceSuggestion{"p2", "", "", ""}));
  ASSERT_EQ(caller_.calls.size(), 1u);
  EXPECT_EQ(caller_.calls[0].name, "addressLookup");
  EXPECT_EQ(caller_.calls[0].data, (json{{"kind", "autocomplete"}, {"input", "1 high"}, {"sessionToken", "tok"}}));
  EXPECT_EQ(caller_.calls[0].fallback, "Address search isn't available.");
  EXPECT_EQ(caller_.calls[0].timeout, std::chrono::seconds(12));

  // A value of the wrong shape at the top level counts as no suggestions. It is not an error, so
  // nothing may be reported for these answers either.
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
  // The cases fix which part wins for each field. In the first, "10" and "Downing St" join to the
  // address line, and London as postal_town beats Westminster even though the locality comes
  // earlier. Without a street the premise is used, and without either the formatted address up to
  // its first comma, so "Unit 4, Trading Estate" gives "Unit 4". Kent shows the administrative
  // area filling the city when no town is given. Outer spaces are trimmed, and the "junk" entry,
  // not being a map, is skipped.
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
    // The answer refers to the loop's case rather than copying it, so each lookup has to end
    // within its own pass.
    caller_.answer = [&] { return c.answer; };
    EXPECT_EQ(QCoro::waitFor(caller_.service().getPlaceDetails("p1", "tok")), c.details);
  }
  // The ids are the same in each pass, so checking the last request covers the payload of them
  // all.
  EXPECT_EQ(caller_.calls.back().data, (json{{"kind", "details"}, {"placeId", "p1"}, {"sessionToken", "tok"}}));
}

TEST_F(GooglePlacesServiceTest, FailuresBecomeThreeMessages) {
  struct Case {
    const char* name;
    std::function<json()> answer;
    std::string kind;
    // The report contexts expected for this failure. An empty list means the failure is an
    // expected one that must not reach the crash sink.
    std::vector<QString> reports;
  };
  // Each failure maps to one of three messages. Only the day limit and a missing network have
  // their own kind and go unreported; the rest share the "not available" text and leave one
  // report. When both limit flags are set the day's is the one that counts. The signed-out message
  // is replaced, not passed on. A placeId that is the number 7 instead of text fails the lookup,
  // unlike the entries without a prediction that are skipped above.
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
    // The sink belongs to the fixture and gathers reports across passes, so without this a case
    // would also see the reports of those before it.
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
  // The service needs a name here because the lookup goes on past the statement that starts it; a
  // temporary would be gone while the coroutine waits.
  auto service = caller_.service();
  auto outcome = std::make_shared<std::optional<Outcome>>();
  // A QCoro task starts running as soon as it is called, so the time-out is counting before the
  // clock first moves. The lambda captures nothing and takes all it needs as parameters: the
  // closure dies at the end of this statement, but parameters live in the coroutine's frame.
  auto task = [](QCoro::Task<GoogleAddressDetails> lookup, std::shared_ptr<std::optional<Outcome>> out) -> QCoro::Task<void> {
    *out = co_await outcomeTask(std::move(lookup));
  }(service.getPlaceDetails("p1", "tok"), outcome);
  // The cast relies on the fixture's ScopedVirtualClock being the current clock.
  auto& clock = static_cast<VirtualClock&>(Clock::current());
  // One millisecond short of 12 seconds. Handling the pending events before the check gives a
  // time-out that fired too early the chance to show itself.
  clock.advance(std::chrono::milliseconds(11'999));
  QCoreApplication::processEvents();
  EXPECT_FALSE(*outcome);
  // This brings the total to exactly 12,000 ms, the point where the fake's timer fires; waitFor
  // then lets the coroutine run to its end.
  clock.advance(std::chrono::milliseconds(1));
  QCoro::waitFor(std::move(task));
  ASSERT_TRUE(*outcome);
  EXPECT_EQ((*outcome)->kind, "places");
  // A time-out is reported with its own wording, so it can be told from other failures of the same
  // lookup.
  EXPECT_EQ(reports_.contexts(), std::vector<QString>{"google places details: no answer in 12s"});
}

TEST_F(GooglePlacesServiceTest, SessionTokens) {
  const std::string token = GooglePlacesService::createSessionToken();
  // The token is the clock's microseconds, a dash and one to eight lowercase hex digits, so
  // 1741435200000000-3f would match. The length of the second part may vary.
  EXPECT_TRUE(std::regex_match(token, std::regex(R"(1741435200000000-[0-9a-f]{1,8})"))) << token;
}

// The lookup end to end on the embedded backend: the service, the cloud function caller, the
// backend's addressLookup and a fake Photon geocoder on a loopback port.
class AddressLookupEndToEnd : public GooglePlacesServiceTest {
 protected:
  void SetUp() override {
    // The numbers are the lookups allowed per restaurant and day, then per session token. A day
    // limit of 100 keeps it out of the way of tests that are not about limits.
    backend_->functions()->setAddressLookup(cloud::AddressLookupSettings{QUrl(photon_.searchAddress()), 100, 4});
    owner_ = signedIn("owner@example.com");
    // The owner's restaurant is named by its uid.
    restaurantOf(owner_, uidOf(owner_));
    // Only the cloud app is overridden, so the service read from the container makes its calls
    // through the real function caller to the embedded backend.
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{cloudAppProvider.overrideWithValue(owner_)});
    service_ = container_->read(googlePlacesServiceProvider);
    ASSERT_NE(service_, nullptr) << "the lookup is always offered; the backend decides";
  }
  void TearDown() override {
    // The check covers a SetUp that stopped before the container was made. The backend and the
    // fake geocoder are still alive at this point, since members are destroyed only later.
    if (container_) container_->dispose();
  }
  // Each call connects a device of its own, so several people can be signed in at once, each with
  // their own app.
  std::shared_ptr<cloud::CloudApp> signedIn(const std::string& email) {
    auto app = backend_->connectDevice();
    testing::runTask(app->auth()->createUserWithEmailAndPassword(email, "correct horse battery"));
    return app;
  }
  // Needs an app that is signed in, because the current user is dereferenced without a check.
  static std::string uidOf(const std::shared_ptr<cloud::CloudApp>& app) { return app->auth()->currentUser()->uid; }
  // Writes only the user's own claim to a restaurant. That alone does not admit anyone but the
  // owner; others also need a member record, as the staff test shows.
  void restaurantOf(const std::shared_ptr<cloud::CloudApp>& app, const std::string& businessId) {
    backend_->documents()->adminCommit({cloud::WriteOperation{cloud::WriteOperation::Kind::set,
                                                              cloud::ResourcePath::parse("users/" + uidOf(app)),
                                                              cloud::ValueMap{{"businessId", businessId}}}});
  }
  // Runs the task to its end; the virtual clock moves on by `advance` once it waits.
  template <class T>
  Outcome finish(QCoro::Task<T> task, std::chrono::seconds advance = std::chrono::seconds(0)) {
    // The result is shared with the coroutine, so the loop below can poll it while the coroutine
    // is still suspended.
    auto outcome = std::make_shared<std::optional<Outcome>>();
    auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<Outcome>> into) -> QCoro::Task<void> {
      *into = co_await outcomeTask(std::move(t));
    }(std::move(task), outcome);
    // Ten seconds of real time, apart from the virtual clock. The loopback requests need a live
    // event loop, and the deadline keeps a lost answer from hanging the whole run.
    QDeadlineTimer deadline(10000);
    bool advanced = false;
    while (!*outcome && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // The clock moves once, and only after the geocoder has received the "hang" search. Moved
      // earlier, it would pass before the request's time-out had started, which would then count
      // from the later time. For other searches the advance has no effect.
      if (!advanced && advance.count() > 0 && photon_.searches().contains(QStringLiteral("hang"))) {
        advanced = true;
        clock_->advance(advance);
      }
    }
    EXPECT_TRUE(outcome->has_value()) << "the lookup never ended";
    // The failed expectation does not stop the test, so callers get a kind that matches none they
    // expect.
    return outcome->value_or(Outcome{"never ended", "other"});
  }
  std::vector<GooglePlaceSuggestion> suggestions(const std::string& input, const std::string& token) {
    std::vector<GooglePlaceSuggestion> found;
    // finish reports only how a task ended, so this wrapper stores the value on the side and lets
    // exceptions pass through to finish.
    auto keep = [](QCoro::Task<std::vector<GooglePlaceSuggestion>> task,
                   std::vector<GooglePlaceSuggestion>* into) -> QCoro::Task<void> { *into = co_await std::move(task); };
    const Outcome outcome = finish(keep(service_->autocomplete(input, token), &found));
    EXPECT_EQ(outcome.kind, "") << input << ": " << outcome.message;
    return found;
  }

  // Declared first and so destroyed last, after the backend that sends its searches here.
  testing::FakePhoton photon_;
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> owner_;
  std::unique_ptr<ProviderContainer> container_;
  std::shared_ptr<GooglePlacesService> service_;
};

TEST_F(AddressLookupEndToEnd, SuggestionsAndDetailsFillTheAddress) {
  const auto found = suggestions(" 10 Downing ", "t1");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].placeId, "N1879842");
  EXPECT_EQ(found[0].mainText, "10 Downing Street");
  EXPECT_EQ(found[0].secondaryText, "Westminster, London, SW1A 2AA, United Kingdom");
  EXPECT_EQ(photon_.searches(), QStringList{QStringLiteral("10 Downing")}) << "the trimmed text goes out";

  GoogleAddressDetails details;
  auto keep = [](QCoro::Task<GoogleAddressDetails> task, GoogleAddressDetails* into) -> QCoro::Task<void> {
    *into = co_await std::move(task);
  };
  // The token must be the one used for the search, because the backend answers details from the
  // places that session found.
  EXPECT_EQ(finish(keep(service_->getPlaceDetails(found[0].placeId, "t1"), &details)).kind, "");
  EXPECT_EQ(details.addressLine, "10 Downing Street");
  EXPECT_EQ(details.city, "London");
  EXPECT_EQ(details.postalCode, "SW1A 2AA");
  EXPECT_EQ(details.country, "United Kingdom");
  EXPECT_EQ(photon_.searches().size(), 1) << "details come from the search's own places";

  // Odd answers: a street without a number, a named building with no street, non-Latin names.
  const auto street = suggestions("High Street", "t2");
  ASSERT_EQ(street.size(), 2u) << "a feature without an OSM id is left out";
  EXPECT_EQ(street[0].mainText, "High Street");
  EXPECT_EQ(street[1].mainText, "52 High Street");
  EXPECT_EQ(finish(keep(service_->getPlaceDetails(street[0].placeId, "t2"), &details)).kind, "");
  EXPECT_EQ(details.addressLine, "High Street");
  // The house number is missing, so the address line is the street alone, while the other fields
  // are still filled.
  EXPECT_EQ(details.postalCode, "OX1 4AA");

  const auto ritz = suggestions("The Ritz", "t3");
  ASSERT_EQ(ritz.size(), 1u);
  EXPECT_EQ(finish(keep(service_->getPlaceDetails(ritz[0].placeId, "t3"), &details)).kind, "");
  EXPECT_EQ(details.addressLine, "The Ritz") << "the premise stands in for the street";

  const auto beijing = suggestions("北京", "t4");
  ASSERT_EQ(beijing.size(), 1u);
  EXPECT_EQ(beijing[0].mainText, "北京饭店");
  // A named place leads with its name, and its number and street follow in the rest. The address
  // without a name above leads with "10 Downing Street" instead.
  EXPECT_EQ(beijing[0].fullText, "北京饭店, 1 长安街, 北京市, 中国");
  // A search that finds nothing is an empty answer, not a failure, and one token can serve several
  // searches.
  EXPECT_TRUE(suggestions("nowhere", "t4").empty());

  // A place id from another search is not given out.
  const Outcome foreign = finish(keep(service_->getPlaceDetails(found[0].placeId, "t4"), &details));
  EXPECT_EQ(foreign.message, "Address search isn't available.");
}

TEST_F(AddressLookupEndToEnd, AGeocoderThatFailsGivesTheUnavailableText) {
  for (const char* search : {"broken", "fail"}) {
    // Each search gets a token of its own, such as "t-broken", so the limit of four per session
    // plays no part.
    const Outcome outcome = finish(service_->autocomplete(search, std::string("t-") + search));
    EXPECT_EQ(outcome.kind, "places") << search;
    EXPECT_EQ(outcome.message, "Address search isn't available.") << search;
  }
  // Eleven seconds stay below the 12 the service allows a call, so the refusal has to come from
  // the backend giving up on the geocoder, not from the caller's own time-out.
  const Outcome hung = finish(service_->autocomplete("hang", "t-hang"), std::chrono::seconds(11));
  EXPECT_EQ(hung.message, "Address search isn't available.");
  EXPECT_EQ(reports_.contexts().size(), 3u) << "each refusal is reported";
}

TEST_F(AddressLookupEndToEnd, TheSessionAndTheDayLimits) {
  // Six lookups a day and four a session, so that both limits can be reached within a few calls.
  backend_->functions()->setAddressLookup(cloud::AddressLookupSettings{QUrl(photon_.searchAddress()), 6, 4});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(suggestions("10 downing", "one search").size(), 1u);
  // The fifth lookup under one token is turned down before it reaches the geocoder, which is why
  // the search count stays at four.
  Outcome over = finish(service_->autocomplete("10 downing", "one search"));
  EXPECT_EQ(over.kind, "places");
  EXPECT_EQ(over.message, "Address search isn't available.") << "over the search's own limit";
  EXPECT_EQ(photon_.searches().size(), 4);

  // The restaurant's day: six lookups, counted in the store, the session's refusal not among them.
  EXPECT_EQ(suggestions("10 downing", "another").size(), 1u);
  EXPECT_EQ(suggestions("10 downing", "another").size(), 1u);
  // Only the third lookup of this session, so its own limit of four is not reached; it is the
  // day's seventh counted lookup, over the limit of six.
  over = finish(service_->autocomplete("10 downing", "another"));
  EXPECT_EQ(over.kind, "limit");
  EXPECT_EQ(over.message, "Address search limit reached for today. Enter the address by hand.");
  EXPECT_EQ(photon_.searches().size(), 6);
  const auto day = backend_->documents()->adminRead(
      cloud::ResourcePath::parse("businesses/" + uidOf(owner_) + "/addressLookupDays/2025-03-08"));
  ASSERT_TRUE(day.data);
  // Four from the first session, two from the second and the one refused by the day limit make
  // seven. That refusal is counted as well, though it never reached the geocoder.
  EXPECT_EQ(day.data->find("count")->asInteger(), 7);
}

TEST_F(AddressLookupEndToEnd, OnlyTheRestaurantsStaffMayLookUp) {
  auto stranger = signedIn("stranger@example.com");
  restaurantOf(stranger, uidOf(owner_));  // names the restaurant, holds no member record there
  ProviderContainer strangers({cloudAppProvider.overrideWithValue(stranger)});
  const auto service = strangers.read(googlePlacesServiceProvider);
  const Outcome refused = finish(service->autocomplete("10 downing", "s"));
  EXPECT_EQ(refused.message, "Address search isn't available.");
  // The refusal comes before any search goes out, so outsiders cannot use up geocoder requests.
  EXPECT_TRUE(photon_.searches().isEmpty());
  strangers.dispose();

  // An active member is served.
  auto member = signedIn("cook@example.com");
  restaurantOf(member, uidOf(owner_));
  // This record, with the status "active", is the only difference from the stranger above, whose
  // user document names the same restaurant.
  backend_->documents()->adminCommit({cloud::WriteOperation{
      cloud::WriteOperation::Kind::set,
      cloud::ResourcePath::parse("businesses/" + uidOf(owner_) + "/members/" + uidOf(member)),
      cloud::ValueMap{{"status", "active"}}}});
  ProviderContainer members({cloudAppProvider.overrideWithValue(member)});
  std::vector<GooglePlaceSuggestion> found;
  auto keep = [](QCoro::Task<std::vector<GooglePlaceSuggestion>> task,
                 std::vector<GooglePlaceSuggestion>* into) -> QCoro::Task<void> { *into = co_await std::move(task); };
  EXPECT_EQ(finish(keep(members.read(googlePlacesServiceProvider)->autocomplete("10 downing", "m"), &found)).kind, "");
  EXPECT_EQ(found.size(), 1u);
  members.dispose();
}

TEST_F(AddressLookupEndToEnd, WithoutAGeocoderAddressSearchIsNotAvailable) {
  // Takes away the settings made in SetUp. The service still exists, and the refusal arrives as an
  // ordinary failure of the call.
  backend_->functions()->setAddressLookup(std::nullopt);
  const Outcome outcome = finish(service_->autocomplete("10 downing", "t"));
  EXPECT_EQ(outcome.kind, "places");
  EXPECT_EQ(outcome.message, "Address search isn't available.");
}

}  // namespace
}  // namespace quorvel
