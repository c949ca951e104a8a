#pragma once

// The callable functions the backend serves itself:
//  - removeStaffMember {uid}: only the restaurant's owner, never for the owner's own uid; removes
//    the member record (with its preferences), the person's user document and login.
//  - cleanupFailedRegistration {}: only for a caller whose restaurant set-up never finished (no
//    owner member record); removes the restaurant's documents, the user document, its join
//    codes and the caller's login.
//  - parseMenuImport {businessId, importId, sourceType, files}: reads an import's uploaded pages
//    into a draft menu (see parse_menu_import.h); answered asynchronously, the reading on a worker.
//  - addressLookup {kind, input | placeId, sessionToken}: delivery addresses from the configured
//    geocoder (see address_lookup.h); answered asynchronously.
// Answers as an HTTPS callable function would: 200 {"result": {...}}, or a status with
// {"error": {"message", "status"}}; 401 for a missing, expired or forged ID token.

#include "core/data/firebase/address_lookup.h"
#include "core/data/firebase/function_endpoint.h"
#include "core/data/firestore/network_link.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace quorvel::cloud {

class AccountStore;
class DocumentStore;
class UploadStore;

class BackendFunctions : public std::enable_shared_from_this<BackendFunctions> {
 public:
  // Without uploads, functions that read uploaded files are not served.
  BackendFunctions(std::shared_ptr<DocumentStore> documents, std::shared_ptr<AccountStore> accounts,
                   std::shared_ptr<UploadStore> uploads = nullptr);
  // The functions that answer at once (parseMenuImport is refused here: it reads on a worker).
  FunctionResponse handle(const std::string& functionName, const QByteArray& jsonBody, const std::string& bearerToken);
  // Every function; `callerWaits` is how long the caller waits for the answer, and a reading
  // function stops in time to answer within it.
  QCoro::Task<FunctionResponse> call(std::string functionName, QByteArray jsonBody, std::string bearerToken,
                                     std::chrono::milliseconds callerWaits);

  static bool serves(const std::string& functionName);
  // The geocoder addressLookup asks; none (the default) answers that address search isn't
  // available.
  void setAddressLookup(std::optional<AddressLookupSettings> settings);

 private:
  std::shared_ptr<DocumentStore> documents_;
  std::shared_ptr<AccountStore> accounts_;
  std::shared_ptr<UploadStore> uploads_;
  std::shared_ptr<AddressLookup> addressLookup_ = std::make_shared<AddressLookup>(std::nullopt);
};

// One device's way to the backend's own functions, over its network link.
class InProcessFunctionEndpoint final : public FunctionEndpoint {
 public:
  InProcessFunctionEndpoint(std::shared_ptr<BackendFunctions> functions, std::shared_ptr<NetworkLink> link)
      : functions_(std::move(functions)), link_(std::move(link)) {}
  QCoro::Task<FunctionResponse> post(std::string functionName, QByteArray jsonBody, std::string bearerToken,
                                     std::chrono::milliseconds timeout) override;

 private:
  std::shared_ptr<BackendFunctions> functions_;
  std::shared_ptr<NetworkLink> link_;
};

}  // namespace quorvel::cloud
