#pragma once

// Where callable functions are posted: an HTTPS endpoint, or the backend's own functions. The
// caller speaks the same request and answer to both: a JSON body {"data": ...}, the ID token
// in the Authorization header, an HTTP status with {"result": ...} or {"error": {...}}.

#include <QByteArray>
#include <QCoroTask>

#include <chrono>
#include <string>

namespace quorvel::cloud {

struct FunctionResponse {
  int status = 0;
  QByteArray body;
  QByteArray contentType;  // e.g. "application/json"
};

class FunctionEndpoint {
 public:
  virtual ~FunctionEndpoint() = default;
  // Throws NetworkException when the endpoint cannot be reached or the time-out passes.
  virtual QCoro::Task<FunctionResponse> post(std::string functionName, QByteArray jsonBody, std::string bearerToken,
                                             std::chrono::milliseconds timeout) = 0;
};

}  // namespace quorvel::cloud
