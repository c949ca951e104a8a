/*
 * Turns a geocoder's answer into address suggestions and place details. photonPlaces comes first
 * and keeps the usable features as cleaned values; both answers are then built from those values
 * alone. The main line, the secondary line and the premise component all rest on one test, whether
 * the name is a place of its own, so they agree with each other. Nothing is kept between calls.
 */
#include "core/data/firebase/photon_answers.h"

#include "core/errors/exceptions.h"

#include <QString>

namespace quorvel::cloud {

namespace {

// Outside text as plain, single-line text of bounded length.
std::string cleanText(const nlohmann::json& properties, const char* key) {
  // A missing key, a null, a fraction or a nested value all read as empty text, so callers test
  // only for empty.
  const auto found = properties.find(key);
  if (found == properties.end()) return {};
  QString text;
  if (found->is_string()) {
    text = QString::fromStdString(found->get<std::string>());
  } else if (found->is_number_integer()) {
    text = QString::number(found->get<std::int64_t>());
  } else {
    return {};
  }
  // Unprintable characters become spaces rather than vanish, so the words around them stay apart;
  // simplified() then folds the runs: "12\nHigh St" gives "12 High St".
  QString clean;
  for (const QChar c : text) clean.append(c.isPrint() ? c : QChar(u' '));
  return clean.simplified().left(200).toStdString();
}

// An empty part adds no separator either, so absent fields leave no stray commas.
void addPart(std::string& joined, const std::string& part, const char* separator = ", ") {
  if (part.empty()) return;
  if (!joined.empty()) joined += separator;
  joined += part;
}

std::string streetLine(const PhotonPlace& place) {
  std::string line;
  addPart(line, place.houseNumber, " ");
  addPart(line, place.street, " ");
  return line;
}

// A name that is the place itself (a building, a shop), not the street or the town it names.
bool namesAPremise(const PhotonPlace& place) {
  // An empty kind still counts, while a street or city feature never does, whatever its name.
  return !place.name.empty() && place.name != place.street && place.name != place.city &&
         (place.kind == "house" || place.kind == "other" || place.kind.empty());
}

// A street feature may carry its street only as its name, which then stands in as the route.
std::string routeOf(const PhotonPlace& place) {
  if (!place.street.empty()) return place.street;
  return place.kind == "street" ? place.name : std::string();
}

}  // namespace

// Falls back from the premise's name to number and street, then to any name, then to the city. It
// is empty only when all of these are, even if a postcode is known; photonPlaces drops such a
// place.
std::string PhotonPlace::mainText() const {
  if (namesAPremise(*this)) return name;
  const std::string line = streetLine(*this);
  if (!line.empty()) return line;
  return !name.empty() ? name : city;
}

std::string PhotonPlace::secondaryText() const {
  std::string rest;
  // A premise's main line is only its name, so its street line would be lost if it were not put
  // here.
  if (namesAPremise(*this)) addPart(rest, streetLine(*this));
  const std::string main = mainText();
  // Skipping what the main line already says keeps a town from appearing twice: name and city
  // "London" with country "United Kingdom" leave "United Kingdom".
  for (const std::string* part : {&district, &city, &postcode, &country})
    if (*part != main) addPart(rest, *part);
  return rest;
}

std::string PhotonPlace::fullText() const {
  std::string full = mainText();
  addPart(full, secondaryText());
  return full;
}

std::vector<PhotonPlace> photonPlaces(const std::string& body, std::size_t limit) {
  // With exceptions off, malformed JSON comes back as a discarded value and ends in the same
  // FormatException as a wrong shape.
  const auto answer = nlohmann::json::parse(body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object() || !answer.contains("features") || !answer["features"].is_array())
    throw FormatException("the geocoder's answer is not a list of features");
  std::vector<PhotonPlace> places;
  for (const auto& feature : answer["features"]) {
    // Only kept places count, so skipped features don't use up the limit.
    if (places.size() >= limit) break;
    if (!feature.is_object() || !feature.contains("properties") || !feature["properties"].is_object()) continue;
    const auto& properties = feature["properties"];
    const std::string type = cleanText(properties, "osm_type");
    const std::string id = cleanText(properties, "osm_id");
    // Both halves form the place's id, so each must have its exact form: "W" and 123456 give
    // "W123456", while "way" or -5 drops the feature.
    if (type.size() != 1 || id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
    PhotonPlace place;
    place.placeId = type + id;
    place.name = cleanText(properties, "name");
    place.houseNumber = cleanText(properties, "housenumber");
    place.street = cleanText(properties, "street");
    place.postcode = cleanText(properties, "postcode");
    place.city = cleanText(properties, "city");
    place.district = cleanText(properties, "district");
    place.county = cleanText(properties, "county");
    place.state = cleanText(properties, "state");
    place.country = cleanText(properties, "country");
    place.kind = cleanText(properties, "type");
    if (place.mainText().empty()) continue;
    places.push_back(std::move(place));
  }
  return places;
}

// No places give an empty "suggestions" array, not a missing key.
nlohmann::json suggestionsAnswer(const std::vector<PhotonPlace>& places) {
  nlohmann::json suggestions = nlohmann::json::array();
  for (const PhotonPlace& place : places) {
    suggestions.push_back({{"placePrediction",
                            {{"placeId", place.placeId},
                             {"text", {{"text", place.fullText()}}},
                             {"structuredFormat",
                              {{"mainText", {{"text", place.mainText()}}},
                               {"secondaryText", {{"text", place.secondaryText()}}}}}}}});
  }
  return {{"suggestions", suggestions}};
}

nlohmann::json detailsAnswer(const PhotonPlace& place) {
  nlohmann::json components = nlohmann::json::array();
  const auto add = [&](const std::string& text, std::initializer_list<const char*> types) {
    if (text.empty()) return;
    nlohmann::json names = nlohmann::json::array();
    for (const char* type : types) names.push_back(type);
    components.push_back({{"longText", text}, {"types", names}});
  };
  add(place.houseNumber, {"street_number"});
  add(routeOf(place), {"route"});
  if (namesAPremise(place)) add(place.name, {"premise"});
  add(place.district, {"sublocality"});
  // One component carries both types, so a reader looking for either finds the town.
  add(place.city, {"postal_town", "locality"});
  add(place.county, {"administrative_area_level_2"});
  add(place.state, {"administrative_area_level_1"});
  add(place.postcode, {"postal_code"});
  add(place.country, {"country"});
  return {{"formattedAddress", place.fullText()}, {"addressComponents", components}};
}

}  // namespace quorvel::cloud
