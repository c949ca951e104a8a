// Photon's GeoJSON read into the address lookup's answers, and the lookup's settings.
#include "core/data/firebase/address_lookup.h"
#include "core/data/firebase/photon_answers.h"
#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

using nlohmann::json;

// Checks three steps of the address lookup: Photon's reply text read into places, a place written
// out as the details and suggestions answers, and the lookup's settings read from JSON. The two
// helpers wrap bare properties in GeoJSON, so a test states just the fields it is about.
// photonPlaces takes the finished text and a limit, while the answer functions start from a
// PhotonPlace filled in by hand. The tests share no state, so their order does not matter.
std::string features(json list) { return json{{"type", "FeatureCollection"}, {"features", std::move(list)}}.dump(); }

json feature(json properties) { return json{{"type", "Feature"}, {"properties", std::move(properties)}}; }

TEST(PhotonAnswers, OddFeaturesAreReadOrLeftOut) {
  // Seven entries go in and two come out, the first and the last. Dropped between them are a
  // missing osm_id, a type longer than one letter, an id given as text, a place with nothing to
  // show, and an entry that is no object. One odd entry must not spoil the rest of the reply.
  const std::string body = features(json::array({
      feature({{"osm_type", "N"}, {"osm_id", 5}, {"housenumber", 7}, {"street", "Mill\tLane\n"}, {"city", "Leeds"}}),
      feature({{"osm_type", "N"}, {"name", "no id"}}),
      feature({{"osm_type", "node"}, {"osm_id", 6}, {"name", "a long type"}}),
      feature({{"osm_type", "W"}, {"osm_id", "7; drop"}, {"name", "an id that is not a number"}}),
      feature({{"osm_type", "W"}, {"osm_id", 8}}),  // nothing to show
      json("not a feature"),
      feature({{"osm_type", "R"}, {"osm_id", 9}, {"name", "Leeds"}, {"city", "Leeds"}, {"type", "city"}}),
  }));
  const auto places = photonPlaces(body, 5);
  ASSERT_EQ(places.size(), 2u);
  // The id is the type letter followed by the number: "N" and 5 give "N5".
  EXPECT_EQ(places[0].placeId, "N5");
  EXPECT_EQ(places[0].mainText(), "7 Mill Lane") << "numbers as numbers, control characters as spaces";
  EXPECT_EQ(places[0].secondaryText(), "Leeds");
  EXPECT_EQ(places[1].mainText(), "Leeds");
  EXPECT_EQ(places[1].secondaryText(), "") << "the city is not repeated";
  // The same body holds two usable places, so a limit of 1 has to cut the list.
  EXPECT_EQ(photonPlaces(body, 1).size(), 1u);

  // Empty text, a bare array, "features" as an object and plain HTML are all errors, while a
  // well-formed collection with no features gives an empty list. A caller can so tell a broken
  // reply from a search without matches.
  for (const char* bad : {"", "[]", "{\"features\": {}}", "<html>"})
    EXPECT_THROW(photonPlaces(bad, 5), FormatException) << bad;
  EXPECT_TRUE(photonPlaces(features(json::array()), 5).empty());
}

TEST(PhotonAnswers, DetailsNameTheComponentsTheTillReads) {
  PhotonPlace place;
  place.placeId = "W31";
  place.name = "The Ritz";
  place.houseNumber = "150";
  place.street = "Piccadilly";
  place.city = "London";
  place.county = "Greater London";
  place.state = "England";
  place.postcode = "W1J 9BR";
  place.country = "United Kingdom";
  place.kind = "house";
  const json details = detailsAnswer(place);
  // County and state are set on the place but stay out of the address line; they appear among the
  // components below.
  EXPECT_EQ(details["formattedAddress"], "The Ritz, 150 Piccadilly, London, W1J 9BR, United Kingdom");
  std::map<std::string, std::string> byType;
  // A component may carry several types, so each type gets its own entry. A type missing from the
  // answer reads as empty text in the map and fails its comparison.
  for (const auto& component : details["addressComponents"])
    for (const auto& type : component["types"]) byType[type] = component["longText"];
  EXPECT_EQ(byType["street_number"], "150");
  EXPECT_EQ(byType["route"], "Piccadilly");
  EXPECT_EQ(byType["premise"], "The Ritz");
  // The one city field answers to both postal_town and locality.
  EXPECT_EQ(byType["postal_town"], "London");
  EXPECT_EQ(byType["locality"], "London");
  EXPECT_EQ(byType["administrative_area_level_2"], "Greater London");
  EXPECT_EQ(byType["administrative_area_level_1"], "England");
  EXPECT_EQ(byType["postal_code"], "W1J 9BR");
  EXPECT_EQ(byType["country"], "United Kingdom");

  const json suggestions = suggestionsAnswer({place});
  const json prediction = suggestions["suggestions"][0]["placePrediction"];
  EXPECT_EQ(prediction["placeId"], "W31");
  EXPECT_EQ(prediction["structuredFormat"]["mainText"]["text"], "The Ritz");
  EXPECT_EQ(prediction["structuredFormat"]["secondaryText"]["text"], "150 Piccadilly, London, W1J 9BR, United Kingdom");
  // Main text, ", " and secondary text together make up the same line as the details answer.
  EXPECT_EQ(prediction["text"]["text"], details["formattedAddress"]);
}

TEST(AddressLookupSettings, ReadFromTheConfiguration) {
  const auto settings = AddressLookupSettings::fromJson(
      json{{"photon", "https://photon.example/api"}, {"dailyLimit", 300}, {"sessionLimit", 8}});
  EXPECT_EQ(settings.photon.toString(), "https://photon.example/api");
  EXPECT_EQ(settings.dailyLimit, 300);
  EXPECT_EQ(settings.sessionLimit, 8);
  // A daily limit left out becomes 1000, and plain http with a port is accepted.
  EXPECT_EQ(AddressLookupSettings::fromJson(json{{"photon", "http://10.0.0.2:2322/api"}}).dailyLimit, 1000);
  // In order: not an object, a scheme other than http or https, no scheme, a limit of zero, a
  // limit given as text, and a key the settings do not know.
  const json refused[] = {
      json::array(),
      json{{"photon", "ftp://photon.example/api"}},
      json{{"photon", "photon.example"}},
      json{{"photon", "https://photon.example/api"}, {"dailyLimit", 0}},
      json{{"photon", "https://photon.example/api"}, {"sessionLimit", "ten"}},
      json{{"photon", "https://photon.example/api"}, {"key", "secret"}},
  };
  for (const json& settings : refused)
    EXPECT_THROW(AddressLookupSettings::fromJson(settings), FormatException) << settings.dump();
}

}  // namespace
}  // namespace quorvel::cloud
