#pragma once

// The callable functions the backend serves itself:
//  - removeStaffMember {uid}: only the restaurant's owner, never for the owner's own uid; removes
//    the member record (with its preferences), the person's user document and login.
//  - cleanupFailedRegistration {}: only for a caller whose restaurant set-up never finished (no
//    owner member record); removes the restaurant's documents, the user document, its join
//    codes and the caller's login.
// Answers as an HTTPS callable function would: 200 {"result": {...}}, or a status with
// {"error": {"message", "status"}}; 401 for a missing, expired or forged ID token.

#include "core/data/firebase/function_endpoint.h"
#include "core/data/firestore/network_link.h"

#include <memory>

namespace quorvel::cloud {

class AccountStore;
class DocumentStore;

class BackendFunctions {
 public:
  BackendFunctions(std::shared_ptr<DocumentStore> documents, std::shared_ptr<AccountStore> accounts);
  FunctionResponse handle(const std::string& functionName, const QByteArray& jsonBody, const std::string& bearerToken);

 private:
  std::shared_ptr<DocumentStore> documents_;
  std::shared_ptr<AccountStore> accounts_;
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
