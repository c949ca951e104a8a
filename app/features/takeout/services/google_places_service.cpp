/*
 * Runs a delivery address lookup as a chain of coroutines: a public method starts suggestionsOf or
 * detailsOf, which builds the request and goes through placesLookup to placesCall, where the
 * backend is called. The JSON answer comes back up the same chain and is read by one of the two
 * fromMap functions. Failures travel up as exceptions and are sorted in placesAnswer, the
 * outermost layer, so nothing below it has to deal with offline or malformed answers itself. A
 * caller passes the same kind of session token to both methods, and it goes into the request as
 * given.
 */
#include "features/takeout/services/google_places_service.h"

#include "core/data/firebase/cloud_functions_provider.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include <nlohmann/json.hpp>

#include <random>

namespace quorvel {
namespace {

using nlohmann::json;

constexpr const char* kAutocompleteLabel = "google places autocomplete";
constexpr const char* kDetailsLabel = "google places details";

// The refusal text goes to the error report alone; callers throw a separate exception with the
// wording for staff.
void reportRefusal(const std::string& refusal, const QString& label) {
  ErrorReporter::report(std::make_exception_ptr(GooglePlacesRefusal(refusal)), QString(), label);
}

// A member that is a map; missing or null reads as an empty map.
json placesMap(const json& parent, const char* key) {
  // A parent that isn't a map also reads as empty, so nested reads such as structuredFormat,
  // mainText, text need no checks in between.
  if (!parent.is_object()) return json::object();
  const auto found = parent.find(key);
  if (found == parent.end() || found->is_null()) return json::object();
  if (!found->is_object()) throw FormatException(std::string("unreadable field \"") + key + "\": not a map");
  return *found;
}

// A member that is a text; missing or null reads as empty.
std::string placesText(const json& parent, const char* key) {
  if (!parent.is_object()) return {};
  const auto found = parent.find(key);
  if (found == parent.end() || found->is_null()) return {};
  if (!found->is_string()) throw FormatException(std::string("unreadable field \"") + key + "\": not a text");
  return found->get<std::string>();
}

// Only a JSON true counts: a missing member, null, 1 or "true" all read as false, and nothing is
// thrown.
bool placesFlag(const json& answer, const char* key) {
  const auto found = answer.find(key);
  return found != answer.end() && found->is_boolean() && found->get<bool>();
}

// Goes through QString because its trimming also removes Unicode spaces, such as a no-break space,
// at both ends.
std::string trimmedPlacesText(std::string text) {
  return QString::fromStdString(text).trimmed().toStdString();
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle while the call is suspended.
QCoro::Task<json> placesCall(GooglePlacesService::Caller caller, json request, QString label) {
  try {
    json answer = co_await caller("addressLookup", std::move(request), QString::fromLatin1(GooglePlacesException::kMessage),
                                  GooglePlacesService::kTimeout);
    co_return answer;
  } catch (const FriendlyMessageException& refused) {
    // The backend's own wording is kept for the report, and staff see the general message instead.
    reportRefusal(refused.what(), label);
    throw GooglePlacesException();
  } catch (const NetworkException& failure) {
    // Other network failures leave unreported and become GooglePlacesOffline in placesAnswer; only
    // a time-out is reported and treated as an unavailable search.
    if (!failure.timedOut()) throw;
    // With the 12 second time-out the label reads, for example, "google places details: no answer
    // in 12s".
    ErrorReporter::report(std::current_exception(), QString(),
                          label + QStringLiteral(": no answer in %1s").arg(GooglePlacesService::kTimeout.count()));
    throw GooglePlacesException();
  }
}

QCoro::Task<json> placesLookup(GooglePlacesService::Caller caller, json request, QString label) {
  json answer = co_await placesCall(std::move(caller), std::move(request), label);
  // An answer of another kind, such as null or a list, counts as an empty map: no flags set, no
  // suggestions, and details with empty texts.
  if (!answer.is_object()) answer = json::object();
  // Checked before the session flag, so when both are set staff get the daily limit message. It is
  // thrown without a report.
  if (placesFlag(answer, "limitReached")) throw GooglePlacesLimitReached();
  if (placesFlag(answer, "sessionLimitReached")) {
    reportRefusal("too many lookups in one search session", label);
    throw GooglePlacesException();
  }
  co_return answer;
}

// Turns every failure of a lookup into the three messages staff see.
template <class T>
QCoro::Task<T> placesAnswer(QCoro::Task<T> work, QString label) {
  // An exception inside the work surfaces at the co_await, so that line has to stay within this
  // try.
  try {
    T result = co_await std::move(work);
    co_return result;
  } catch (const GooglePlacesException&) {
    // Must come before the catch-all: these already carry the right message, including the limit
    // one, and would otherwise be reported again and lose it.
    throw;
  } catch (const NetworkException&) {
    throw GooglePlacesOffline();
  } catch (...) {
    // Lands here, among others, the FormatException that the fromMap functions throw for a member
    // of the wrong kind.
    ErrorReporter::report(std::current_exception(), QString(), label);
    throw GooglePlacesException();
  }
}

QCoro::Task<std::vector<GooglePlaceSuggestion>> suggestionsOf(GooglePlacesService::Caller caller, std::string input,
                                                              std::string token) {
  json request = json::object();
  request["kind"] = "autocomplete";
  request["input"] = std::move(input);
  request["sessionToken"] = std::move(token);
  const json answer =
      co_await placesLookup(std::move(caller), std::move(request), QString::fromLatin1(kAutocompleteLabel));
  std::vector<GooglePlaceSuggestion> suggestions;
  const auto list = answer.find("suggestions");
  // A missing or unreadable list means no suggestions, not a failure.
  if (list == answer.end() || !list->is_array()) co_return suggestions;
  for (const json& entry : *list) {
    // Entries without a usable placePrediction are skipped one by one, but a wrong kind of value
    // inside a prediction throws and fails the whole lookup.
    if (!entry.is_object()) continue;
    const auto prediction = entry.find("placePrediction");
    if (prediction == entry.end() || !prediction->is_object()) continue;
    suggestions.push_back(GooglePlaceSuggestion::fromMap(*prediction));
  }
  co_return suggestions;
}

QCoro::Task<GoogleAddressDetails> detailsOf(GooglePlacesService::Caller caller, std::string placeId,
                                            std::string token) {
  json request = json::object();
  request["kind"] = "details";
  request["placeId"] = std::move(placeId);
  request["sessionToken"] = std::move(token);
  const json answer = co_await placesLookup(std::move(caller), std::move(request), QString::fromLatin1(kDetailsLabel));
  co_return GoogleAddressDetails::fromMap(answer);
}

}  // namespace

GooglePlaceSuggestion GooglePlaceSuggestion::fromMap(const json& prediction) {
  const json structured = placesMap(prediction, "structuredFormat");
  return GooglePlaceSuggestion{placesText(prediction, "placeId"), placesText(placesMap(structured, "mainText"), "text"),
                               placesText(placesMap(structured, "secondaryText"), "text"),
                               placesText(placesMap(prediction, "text"), "text")};
}

GoogleAddressDetails GoogleAddressDetails::fromMap(const json& answer) {
  struct Component {
    std::string longText;
    std::vector<std::string> types;
  };
  std::vector<Component> components;
  if (answer.is_object()) {
    const auto list = answer.find("addressComponents");
    if (list != answer.end() && !list->is_null()) {
      if (!list->is_array()) throw FormatException("unreadable field \"addressComponents\": not a list");
      for (const json& entry : *list) {
        if (!entry.is_object()) continue;
        // A component without types is still kept, but part() can't find it.
        Component component{placesText(entry, "longText"), {}};
        const auto types = entry.find("types");
        if (types != entry.end() && !types->is_null()) {
          if (!types->is_array()) throw FormatException("unreadable field \"types\": not a list");
          for (const json& type : *types) {
            if (!type.is_string()) throw FormatException("unreadable field \"types\": not a text");
            component.types.push_back(type.get<std::string>());
          }
        }
        components.push_back(std::move(component));
      }
    }
  }
  // Gives the longText of the first component, in answer order, that carries the type, even if
  // that text is empty; no match gives an empty text.
  auto part = [&](const std::string& type) -> std::string {
    for (const auto& component : components)
      for (const auto& named : component.types)
        if (named == type) return component.longText;
    return {};
  };
  const std::string formatted = placesText(answer, "formattedAddress");

  GoogleAddressDetails details;
  const std::string number = trimmedPlacesText(part("street_number"));
  const std::string route = trimmedPlacesText(part("route"));
  // "12" and "High Street" give "12 High Street"; if only one is there it stands alone, without a
  // stray space.
  details.addressLine = number.empty() ? route : (route.empty() ? number : number + " " + route);
  if (details.addressLine.empty()) {
    const std::string premise = trimmedPlacesText(part("premise"));
    // With no street or premise the text before the first comma is used: "Rose Cottage, Leeds"
    // gives "Rose Cottage". Without a comma, find gives npos and the whole text is taken.
    details.addressLine = !premise.empty() ? premise : trimmedPlacesText(formatted.substr(0, formatted.find(',')));
  }
  details.unit = trimmedPlacesText(part("subpremise"));
  // Goes from the narrowest useful name to the widest, and the first non-empty one wins. A place
  // with both a postal town and a locality gets the postal town; with none of the four the city
  // stays empty.
  for (const char* type : {"postal_town", "locality", "administrative_area_level_2", "administrative_area_level_1"}) {
    details.city = trimmedPlacesText(part(type));
    if (!details.city.empty()) break;
  }
  details.postalCode = trimmedPlacesText(part("postal_code"));
  details.country = trimmedPlacesText(part("country"));
  details.formattedAddress = trimmedPlacesText(formatted);
  return details;
}

std::string GooglePlacesService::createSessionToken() {
  // Seeded once, at the first call, and then shared by later calls, so tokens made in the same
  // microsecond can still differ.
  static std::minstd_rand generator{std::random_device{}()};
  // Both bounds are inclusive. A draw of 255 ends the token in "-ff".
  std::uniform_int_distribution<std::int64_t> below(0, 2147483646);
  return std::to_string(Clock::current().now().microsSinceEpoch()) + "-" +
         QString::number(below(generator), 16).toStdString();
}

QCoro::Task<std::vector<GooglePlaceSuggestion>> GooglePlacesService::autocomplete(std::string input,
                                                                                  std::string sessionToken) const {
  // The task gets its own copy of caller_ and uses nothing else of the service, so a pending
  // lookup doesn't depend on this object staying alive.
  return placesAnswer(suggestionsOf(caller_, std::move(input), std::move(sessionToken)),
                      QString::fromLatin1(kAutocompleteLabel));
}

QCoro::Task<GoogleAddressDetails> GooglePlacesService::getPlaceDetails(std::string placeId,
                                                                       std::string sessionToken) const {
  return placesAnswer(detailsOf(caller_, std::move(placeId), std::move(sessionToken)),
                      QString::fromLatin1(kDetailsLabel));
}

const Provider<std::shared_ptr<GooglePlacesService>> googlePlacesServiceProvider{
    "googlePlacesServiceProvider", [](Ref& ref) -> std::shared_ptr<GooglePlacesService> {
      std::shared_ptr<CloudFunctions> functions = ref.watch(cloudFunctionsProvider);
      // The lambda holds the functions object by shared pointer, so each copy of the caller keeps
      // it alive until its lookup ends.
      return std::make_shared<GooglePlacesService>(
          [functions](std::string name, nlohmann::json data, QString fallback, std::chrono::milliseconds timeout) {
            return functions->call(std::move(name), std::move(data), std::move(fallback), timeout);
          });
    }};

}  // namespace quorvel
