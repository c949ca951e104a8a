#pragma once

// Photon's answers (a self-hostable geocoder over OpenStreetMap data: GeoJSON features whose
// properties carry name, housenumber, street, postcode, city, district, county, state, country
// and the OSM type and id) read into the answers of the "addressLookup" function: suggestions
// with "placePrediction", and place details with "formattedAddress" and "addressComponents".

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quorvel::cloud {

// One address found by the geocoder, its texts trimmed and cleared of control characters.
struct PhotonPlace {
  std::string placeId;  // the OSM type letter and id, "W123456"
  std::string name;
  std::string houseNumber;
  std::string street;
  std::string postcode;
  std::string city;
  std::string district;
  std::string county;
  std::string state;
  std::string country;
  std::string kind;  // Photon's "type": house, street, city, ...

  // "10 Downing Street", the place's name, else the street.
  std::string mainText() const;
  // The rest, joined by ", ": "London, SW1A 2AA, United Kingdom".
  std::string secondaryText() const;
  std::string fullText() const;
};

// The places of a Photon answer in its order, at most `limit`; features without an OSM id or
// without any text to show are left out. FormatException when the body is not a
// FeatureCollection.
std::vector<PhotonPlace> photonPlaces(const std::string& body, std::size_t limit);

// {"suggestions": [{"placePrediction": {...}}]}
nlohmann::json suggestionsAnswer(const std::vector<PhotonPlace>& places);
// {"formattedAddress": ..., "addressComponents": [{"longText", "types"}]}
nlohmann::json detailsAnswer(const PhotonPlace& place);

}  // namespace quorvel::cloud
