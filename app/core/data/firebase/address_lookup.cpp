/*
 * Answers an address search in two steps: an autocomplete request asks the geocoder over HTTP and
 * keeps the places it returns in a session in memory, and a details request is answered from that
 * session alone. A request passes through checks of its shape, then of the caller's membership,
 * then the settings, the session limit and the day's count, and the first one that fails decides
 * the answer. Sessions live in this object, while the day's count lives in the document store.
 * Session references last only until the next suspension or session call, so they are fetched anew
 * each time.
 */
#include "core/data/firebase/address_lookup.h"

#include "core/data/firebase/function_refusal.h"
#include "core/data/firebase/timed_reply.h"
#include "core/data/firestore/access_rules.h"
#include "core/data/firestore/document_store.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <algorithm>

namespace quorvel::cloud {

namespace {

constexpr const char* kUnavailable = "Address search isn't available.";
constexpr std::size_t kSuggestions = 5;
constexpr std::size_t kMaxInput = 200;
constexpr std::size_t kMaxToken = 100;
constexpr std::chrono::seconds kGeocoderWaits{10};
constexpr std::chrono::minutes kSessionIdle{30};
constexpr std::size_t kMaxSessions = 10000;
constexpr std::size_t kMaxPlacesPerSession = 100;

// Used when a configured geocoder fails; a missing configuration gives the same text as a failed
// precondition instead.
FunctionRefusal unavailable() { return FunctionRefusal{503, "UNAVAILABLE", kUnavailable}; }

// A missing key and a value that is not text both come back as empty text, so callers need to test
// only for emptiness.
std::string textOf(const nlohmann::json& data, const char* key) {
  const auto found = data.find(key);
  return found != data.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// The restaurant whose day count the caller may read: its own, as its user document names it,
// when it is the owner or an active member there (the count's access rule decides).
std::optional<ResourcePath> dayCountOf(const DocumentStore& documents, const RequestAuth& caller) {
  // This read is made with the backend's own access, because the restaurant must be known before
  // there is a path to check the caller's rights on.
  const auto user = documents.adminRead(ResourcePath().child("users").child(caller.uid)).data;
  const Value* named = user ? user->find("businessId") : nullptr;
  const std::string businessId = named && named->isText() ? named->asText() : std::string();
  // The id comes from stored data and becomes part of a path, so one that is not a valid segment
  // ends as no access. This also covers a user document that is missing or names no restaurant.
  if (!isValidSegment(businessId)) return std::nullopt;
  const std::string day = Clock::current().now().toUtcDateTime().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  ResourcePath path = ResourcePath().child("businesses").child(businessId).child("addressLookupDays").child(day);
  const bool member = AccessRules::mayGet(path, MaybeAuth(caller),
                                          [&](const ResourcePath& p) { return documents.adminRead(p).data; });
  return member ? std::optional<ResourcePath>(std::move(path)) : std::nullopt;
}

// Counts one lookup for the restaurant's day; the count after it.
std::int64_t countLookup(DocumentStore& documents, const ResourcePath& day) {
  // The increment is applied by the store to the stored number, so servers counting at once don't
  // overwrite each other, and the merge creates the day's document on its first lookup.
  documents.adminCommit({WriteOperation{WriteOperation::Kind::merge, day, ValueMap{{"count", FieldValue::increment(std::int64_t(1))}}}});
  const auto stored = documents.adminRead(day).data;
  const Value* count = stored ? stored->find("count") : nullptr;
  return count && count->isInteger() ? count->asInteger() : 0;
}

// An absent key takes the fallback, but a present one must be a whole number in range: 2.5, "20"
// and 0 all throw. The upper bound also keeps the narrowing to int lossless.
int limitOf(const nlohmann::json& settings, const char* key, int fallback) {
  const auto found = settings.find(key);
  if (found == settings.end()) return fallback;
  if (!found->is_number_integer() || found->get<std::int64_t>() < 1 || found->get<std::int64_t>() > 1'000'000)
    throw FormatException(std::string("addressLookup: \"") + key + "\" must be a whole number from 1 to 1000000");
  return static_cast<int>(found->get<std::int64_t>());
}

}  // namespace

AddressLookupSettings AddressLookupSettings::fromJson(const nlohmann::json& settings) {
  if (!settings.is_object()) throw FormatException("addressLookup must be an object");
  for (const auto& [key, value] : settings.items()) {
    // An unknown key is refused, so a misspelt limit can't silently leave the default in force.
    if (key != "photon" && key != "dailyLimit" && key != "sessionLimit")
      throw FormatException("addressLookup: unknown setting \"" + key + "\"");
  }
  AddressLookupSettings parsed;
  const std::string photon = textOf(settings, "photon");
  // Strict parsing rejects a malformed address instead of repairing it. A missing "photon" arrives
  // as empty text and fails the check below.
  parsed.photon = QUrl(QString::fromStdString(photon), QUrl::StrictMode);
  if (!parsed.photon.isValid() || (parsed.photon.scheme() != "https" && parsed.photon.scheme() != "http") ||
      parsed.photon.host().isEmpty())
    throw FormatException("addressLookup: \"photon\" must be the geocoder's http(s) address, e.g. https://photon.example/api");
  parsed.dailyLimit = limitOf(settings, "dailyLimit", parsed.dailyLimit);
  parsed.sessionLimit = limitOf(settings, "sessionLimit", parsed.sessionLimit);
  return parsed;
}

std::optional<AddressLookupSettings> AddressLookupSettings::fromSettingsFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly)) throw FormatException(path.toStdString() + " can't be read");
  // With exceptions turned off, broken JSON comes back as a discarded value, so it is reported
  // with the file's path like a wrong top-level type.
  const auto settings = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
  if (settings.is_discarded() || !settings.is_object()) throw FormatException(path.toStdString() + " is not a JSON object");
  const auto entry = settings.find("addressLookup");
  if (entry == settings.end()) return std::nullopt;
  return fromJson(*entry);
}

AddressLookup::AddressLookup(std::optional<AddressLookupSettings> settings) : settings_(std::move(settings)) {}

// Defined here because the header only forward-declares QNetworkAccessManager, and destroying the
// unique_ptr needs the complete type.
AddressLookup::~AddressLookup() = default;

AddressLookup::Session& AddressLookup::sessionOf(const std::string& uid, const std::string& token) {
  const std::int64_t now = Clock::current().now().microsSinceEpoch();
  const std::int64_t idle = std::chrono::duration_cast<std::chrono::microseconds>(kSessionIdle).count();
  // Every call sweeps all sessions, so no timer is needed. A session idle for exactly 30 minutes
  // stays; one microsecond more and it goes, with its places and its lookup count.
  std::erase_if(sessions_, [&](const auto& entry) { return now - entry.second.lastUsedMicros > idle; });
  if (sessions_.size() >= kMaxSessions) sessions_.erase(sessions_.begin());
  // The uid is part of the key, so two users who send the same token get separate sessions. An
  // unknown key creates an empty session.
  Session& session = sessions_[uid + "\n" + token];
  session.lastUsedMicros = now;
  return session;
}

// Needs settings_ to be set, which answer checks first. The shared self keeps the network manager
// alive while the request is under way. Failures are thrown for answer to turn into a refusal.
QCoro::Task<std::string> AddressLookup::search(std::shared_ptr<AddressLookup> self, std::string input,
                                               std::chrono::milliseconds timeout) {
  if (!self->network_) self->network_ = std::make_unique<QNetworkAccessManager>();
  QUrl address = self->settings_->photon;
  // Starting from the configured address keeps any query items it already carries.
  QUrlQuery query(address);
  query.addQueryItem(QStringLiteral("q"), QString::fromStdString(input));
  query.addQueryItem(QStringLiteral("limit"), QString::number(kSuggestions));
  address.setQuery(query);
  QNetworkRequest request(address);
  request.setRawHeader("Accept", "application/json");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  auto finishing = finishWithin(self->network_->get(request), timeout);
  FinishedReply finished = co_await std::move(finishing);
  QNetworkReply* reply = finished.reply.get();
  // Tested before the status, since a reply that ran out of time has no answer to judge.
  if (finished.timedOut) throw NetworkException("the geocoder gave no answer in time", true);
  // Without an HTTP response the attribute is empty and the status reads as 0, which is refused
  // too.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError || status != 200)
    throw NetworkException("the geocoder answered " + std::to_string(status) + ": " + reply->errorString().toStdString());
  // Reads at most 4 MiB, so an oversized answer can't fill the memory.
  co_return reply->read(4 * 1024 * 1024).toStdString();
}

QCoro::Task<FunctionResponse> AddressLookup::answer(std::shared_ptr<AddressLookup> self,
                                                    std::shared_ptr<DocumentStore> documents, RequestAuth caller,
                                                    nlohmann::json data, std::chrono::milliseconds waits) {
  if (!data.is_object()) co_return refusalAnswer(FunctionRefusal::invalidArgument("The lookup must be a map."));
  const std::string kind = textOf(data, "kind");
  const std::string token = textOf(data, "sessionToken");
  if (kind != "autocomplete" && kind != "details")
    co_return refusalAnswer(FunctionRefusal::invalidArgument("The lookup's kind must be autocomplete or details."));
  if (token.empty() || token.size() > kMaxToken)
    co_return refusalAnswer(FunctionRefusal::invalidArgument("The lookup needs its search session's token."));
  const std::string input = trimmed(textOf(data, "input"));
  const std::string placeId = textOf(data, "placeId");
  if (kind == "autocomplete" && (input.empty() || input.size() > kMaxInput))
    co_return refusalAnswer(FunctionRefusal::invalidArgument("The search text must be 1 to 200 characters."));
  if (kind == "details" && (placeId.empty() || placeId.size() > kMaxToken))
    co_return refusalAnswer(FunctionRefusal::invalidArgument("The lookup needs the place's id."));

  const std::optional<ResourcePath> day = dayCountOf(*documents, caller);
  // Membership comes before the settings check, so an outsider gets the same refusal whether or
  // not a geocoder is configured.
  if (!day) co_return refusalAnswer(FunctionRefusal::permissionDenied("Only the restaurant's staff can search addresses."));
  if (!self->settings_) co_return refusalAnswer(FunctionRefusal::failedPrecondition(kUnavailable));

  // The session's limit first, so a search that is over it costs the restaurant nothing.
  if (self->sessionOf(caller.uid, token).lookups >= self->settings_->sessionLimit)
    co_return resultAnswer({{"sessionLimitReached", true}});
  // The lookup is counted first and compared afterwards: with a limit of 1000 the 1000th passes
  // and the 1001st is refused, though it has been counted as well.
  if (countLookup(*documents, *day) > self->settings_->dailyLimit) co_return resultAnswer({{"limitReached", true}});
  // Details requests count here too. Nothing suspends between the session check and this step, so
  // another request resumed on the same thread can't slip in between.
  ++self->sessionOf(caller.uid, token).lookups;

  if (kind == "details") {
    const auto& places = self->sessionOf(caller.uid, token).places;
    const auto found = places.find(placeId);
    if (found == places.end())
      co_return refusalAnswer(FunctionRefusal::notFound("That address is no longer in this search. Search again."));
    co_return resultAnswer(detailsAnswer(found->second));
  }

  // The geocoder's answer must come back within the caller's wait, with room for the way back.
  const auto timeout = std::min<std::chrono::milliseconds>(kGeocoderWaits, waits - waits / 5);
  std::vector<PhotonPlace> places;
  try {
    auto searching = search(self, input, timeout);
    // Parsing sits inside the try, so an answer that makes it throw ends in the same refusal as a
    // failed request. The lookup stays counted either way.
    places = photonPlaces(co_await std::move(searching), kSuggestions);
  } catch (const std::exception& error) {
    ErrorReporter::deviceLog(QStringLiteral("addressLookup: %1").arg(QString::fromUtf8(error.what())));
    co_return refusalAnswer(unavailable());
  }
  // Fetched again after the wait, because other requests may have removed the session meanwhile;
  // it is then started afresh.
  Session& session = self->sessionOf(caller.uid, token);
  for (const PhotonPlace& place : places) {
    if (session.places.size() >= kMaxPlacesPerSession) break;
    // A place found again replaces its earlier entry under the same id.
    session.places[place.placeId] = place;
  }
  co_return resultAnswer(suggestionsAnswer(places));
}

}  // namespace quorvel::cloud
