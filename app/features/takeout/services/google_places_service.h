#pragma once

// Delivery address search: suggestions and place details through the backend's "addressLookup"
// function (the till holds no key of any address service). Every failure becomes one of three
// messages staff can read; a failed lookup never stops an order, the address can be typed.

#include "core/errors/exceptions.h"
#include "core/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {

class GooglePlacesException : public FriendlyMessageException {
 public:
  static constexpr const char* kMessage = "Address search isn't available.";
  GooglePlacesException() : FriendlyMessageException(kMessage) {}

 protected:
  explicit GooglePlacesException(const std::string& message) : FriendlyMessageException(message) {}
};

class GooglePlacesOffline : public GooglePlacesException {
 public:
  static constexpr const char* kMessage = "No internet connection";
  GooglePlacesOffline() : GooglePlacesException(kMessage) {}
};

class GooglePlacesLimitReached : public GooglePlacesException {
 public:
  static constexpr const char* kMessage = "Address search limit reached for today. Enter the address by hand.";
  GooglePlacesLimitReached() : GooglePlacesException(kMessage) {}
};

// Kept only for the error report.
class GooglePlacesRefusal : public std::runtime_error {
 public:
  explicit GooglePlacesRefusal(const std::string& refusal) : std::runtime_error("Address lookup refused: " + refusal) {}
};

struct GooglePlaceSuggestion {
  std::string placeId;
  std::string mainText;
  std::string secondaryText;
  std::string fullText;
  // Missing maps and texts read as empty; a value of the wrong kind throws FormatException.
  static GooglePlaceSuggestion fromMap(const nlohmann::json& prediction);
  bool operator==(const GooglePlaceSuggestion&) const = default;
};

struct GoogleAddressDetails {
  std::string addressLine;
  std::string unit;
  std::string city;
  std::string postalCode;
  std::string country;
  std::string formattedAddress;
  static GoogleAddressDetails fromMap(const nlohmann::json& answer);
  bool operator==(const GoogleAddressDetails&) const = default;
};

class GooglePlacesService {
 public:
  // The cloud function caller: (function name, data, fallback message, time-out) -> result map.
  using Caller = std::function<QCoro::Task<nlohmann::json>(std::string, nlohmann::json, QString,
                                                           std::chrono::milliseconds)>;
  static constexpr std::chrono::seconds kTimeout{12};

  explicit GooglePlacesService(Caller caller) : caller_(std::move(caller)) {}

  // Microseconds now, "-", a random number below 2147483647 in lower-case hexadecimal.
  static std::string createSessionToken();
  QCoro::Task<std::vector<GooglePlaceSuggestion>> autocomplete(std::string input, std::string sessionToken) const;
  QCoro::Task<GoogleAddressDetails> getPlaceDetails(std::string placeId, std::string sessionToken) const;

 private:
  Caller caller_;
};

// The address search, or none when no outside functions endpoint is set up on this till.
extern const Provider<std::shared_ptr<GooglePlacesService>> googlePlacesServiceProvider;

}  // namespace quorvel
