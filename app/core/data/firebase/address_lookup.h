#pragma once

// The "addressLookup" function: delivery address suggestions and a picked place's details from a
// self-hostable geocoder (Photon's /api, OpenStreetMap data), for signed-in staff of a
// restaurant only, so no till holds a key of an address service. Served the same by the embedded
// backend and by quorvel-cloud.
//   request {"kind": "autocomplete" | "details", "input" | "placeId", "sessionToken"}
//   answer  {"suggestions": [...]} | {"formattedAddress", "addressComponents"}
//           | {"limitReached": true} (the restaurant's lookups of the UTC day are used up)
//           | {"sessionLimitReached": true} (too many lookups in one search)
// A day's lookups are counted per restaurant in the document store (businesses/<id>/
// addressLookupDays/<yyyy-MM-dd>, read-only to its members), so several servers share the
// count. The places a search found are kept with its session, so details need no second call to
// the geocoder. Without a configured geocoder, and whenever the geocoder fails, is slow or
// answers nonsense, the answer is the refusal "Address search isn't available.".

#include "core/data/firebase/function_endpoint.h"
#include "core/data/firebase/photon_answers.h"
#include "core/data/firestore/request_auth.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace quorvel::cloud {

class DocumentStore;

inline constexpr const char* kAddressLookupFunction = "addressLookup";

struct AddressLookupSettings {
  QUrl photon;  // the geocoder's search address, ".../api"
  int dailyLimit = 1000;
  int sessionLimit = 20;
  bool operator==(const AddressLookupSettings&) const = default;

  // From {"photon": "https://.../api", "dailyLimit": 1000, "sessionLimit": 20} (limits optional).
  // FormatException naming what is wrong.
  static AddressLookupSettings fromJson(const nlohmann::json& settings);
  // The "addressLookup" entry of a JSON settings file (the till's cloud.json); none when the
  // file or the entry is absent.
  static std::optional<AddressLookupSettings> fromSettingsFile(const QString& path);
};

class AddressLookup {
 public:
  explicit AddressLookup(std::optional<AddressLookupSettings> settings);
  ~AddressLookup();

  // The function's answer for `caller` within `waits`; refusals are answered, never thrown.
  static QCoro::Task<FunctionResponse> answer(std::shared_ptr<AddressLookup> self,
                                              std::shared_ptr<DocumentStore> documents, RequestAuth caller,
                                              nlohmann::json data, std::chrono::milliseconds waits);

 private:
  struct Session {
    int lookups = 0;
    std::int64_t lastUsedMicros = 0;
    std::map<std::string, PhotonPlace> places;
  };
  Session& sessionOf(const std::string& uid, const std::string& token);
  static QCoro::Task<std::string> search(std::shared_ptr<AddressLookup> self, std::string input,
                                         std::chrono::milliseconds timeout);

  std::optional<AddressLookupSettings> settings_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::map<std::string, Session> sessions_;
};

}  // namespace quorvel::cloud
