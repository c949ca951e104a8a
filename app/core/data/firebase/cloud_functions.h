#pragma once

// The client of the callable cloud functions: authenticates with the signed-in user's ID token
// (only ever in the Authorization header, never logged), retries once with a refreshed token
// when the server answers 401, gives each attempt its own time-out, unwraps the "result" and
// turns an error answer into a CloudFunctionException staff can read.

#include "core/data/firebase/cloud_function_exception.h"
#include "core/data/firebase/function_endpoint.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::cloud {
class CloudAuth;
}

namespace quorvel {

class CloudFunctions : public std::enable_shared_from_this<CloudFunctions> {
 public:
  // The signed-in user's ID token, refreshed when asked; none when nobody is signed in.
  using TokenSource = std::function<QCoro::Task<std::optional<std::string>>(bool forceRefresh)>;

  static constexpr std::chrono::seconds kDefaultTimeout{60};

  static std::shared_ptr<CloudFunctions> create(std::shared_ptr<cloud::FunctionEndpoint> endpoint, TokenSource tokens);
  // Tokens from the device's authentication client.
  static TokenSource tokensOf(std::shared_ptr<cloud::CloudAuth> auth);

  // The function's "result" object (an empty object when there is none). Throws
  // FriendlyMessageException "You are signed out. Sign in and try again." before sending anything
  // without a token; CloudFunctionException for an error answer; FormatException for a 200
  // answer that is not JSON; the endpoint's NetworkException for a time-out or a network failure.
  QCoro::Task<nlohmann::json> call(std::string functionName, nlohmann::json data, QString fallbackMessage,
                                   std::chrono::milliseconds timeout = kDefaultTimeout);

  // The exception an error answer stands for (reports an unreadable body with the function's
  // name and the status).
  static CloudFunctionException errorFrom(const std::string& functionName, const cloud::FunctionResponse& response,
                                          const QString& fallbackMessage);
  // The body's text by its content type: UTF-8 for JSON without a character set, the named
  // character set when known, else Latin-1.
  static QString bodyText(const cloud::FunctionResponse& response);

 private:
  CloudFunctions(std::shared_ptr<cloud::FunctionEndpoint> endpoint, TokenSource tokens)
      : endpoint_(std::move(endpoint)), tokens_(std::move(tokens)) {}
  static QCoro::Task<nlohmann::json> run(std::shared_ptr<CloudFunctions> self, std::string functionName,
                                         nlohmann::json data, QString fallbackMessage,
                                         std::chrono::milliseconds timeout);
  static QCoro::Task<cloud::FunctionResponse> postOnce(std::shared_ptr<CloudFunctions> self, std::string functionName,
                                                       QByteArray body, bool forceRefresh,
                                                       std::chrono::milliseconds timeout);

  std::shared_ptr<cloud::FunctionEndpoint> endpoint_;
  TokenSource tokens_;
};

}  // namespace quorvel
