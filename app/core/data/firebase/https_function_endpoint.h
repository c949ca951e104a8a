#pragma once

// Callable functions over HTTPS: POST <base address><function name> with the JSON body and the
// ID token in the Authorization header. TLS errors are never ignored, and the token is never
// sent in the clear: a plain http base address is refused unless it names this machine.

#include "core/data/firebase/function_endpoint.h"

#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace quorvel::cloud {

class HttpsFunctionEndpoint final : public FunctionEndpoint, public std::enable_shared_from_this<HttpsFunctionEndpoint> {
 public:
  // Throws ArgumentError for an address that is not https (or http to a loopback host).
  static std::shared_ptr<HttpsFunctionEndpoint> create(QUrl baseAddress);
  ~HttpsFunctionEndpoint() override;

  // The time-out runs on Clock::current(); when it passes the request is aborted and
  // NetworkException(timedOut) is thrown. A reply without an HTTP status is a NetworkException.
  QCoro::Task<FunctionResponse> post(std::string functionName, QByteArray jsonBody, std::string bearerToken,
                                     std::chrono::milliseconds timeout) override;

  const QUrl& baseAddress() const { return baseAddress_; }

 private:
  explicit HttpsFunctionEndpoint(QUrl baseAddress);
  static QCoro::Task<FunctionResponse> send(std::shared_ptr<HttpsFunctionEndpoint> self, std::string functionName,
                                            QByteArray jsonBody, std::string bearerToken,
                                            std::chrono::milliseconds timeout);

  QUrl baseAddress_;
  std::unique_ptr<QNetworkAccessManager> network_;
};

// Sends the functions the backend serves itself to it, and every other function to the HTTPS
// endpoint when one is configured; without one such a call is answered as not set up (501).
class FunctionRouter final : public FunctionEndpoint {
 public:
  FunctionRouter(std::shared_ptr<FunctionEndpoint> backend, std::shared_ptr<FunctionEndpoint> https)
      : backend_(std::move(backend)), https_(std::move(https)) {}
  QCoro::Task<FunctionResponse> post(std::string functionName, QByteArray jsonBody, std::string bearerToken,
                                     std::chrono::milliseconds timeout) override;

  static bool servedByBackend(const std::string& functionName);

 private:
  static QCoro::Task<FunctionResponse> notSetUp();
  std::shared_ptr<FunctionEndpoint> backend_;
  std::shared_ptr<FunctionEndpoint> https_;
};

}  // namespace quorvel::cloud
