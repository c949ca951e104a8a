/*
 * Carries a function call to whoever serves it. FunctionRouter::post picks the backend or the
 * HTTPS endpoint by function name, and answers by itself when the chosen one is absent.
 * HttpsFunctionEndpoint checks its base address once, in create, so post only has to resolve the
 * name against it. The wait happens in the static send, which holds the endpoint alive. An HTTP
 * error status comes back as an ordinary response; a time-out or a reply with no status is thrown.
 */
#include "core/data/firebase/https_function_endpoint.h"

#include "core/data/firebase/backend_functions.h"
#include "core/data/firebase/timed_reply.h"
#include "core/data/firestore/document_path.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace quorvel::cloud {

namespace {

bool isLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

}  // namespace

HttpsFunctionEndpoint::HttpsFunctionEndpoint(QUrl baseAddress)
    : baseAddress_(std::move(baseAddress)), network_(std::make_unique<QNetworkAccessManager>()) {}

// Defaulted here because the header only forward-declares QNetworkAccessManager, and the
// unique_ptr needs the complete type to delete it.
HttpsFunctionEndpoint::~HttpsFunctionEndpoint() = default;

std::shared_ptr<HttpsFunctionEndpoint> HttpsFunctionEndpoint::create(QUrl baseAddress) {
  const QString scheme = baseAddress.scheme().toLower();
  const bool secure = scheme == QStringLiteral("https");
  const bool local = scheme == QStringLiteral("http") && isLoopbackHost(baseAddress.host());
  if (!baseAddress.isValid() || (!secure && !local))
    throw ArgumentError("the functions endpoint must be an https address");
  QString path = baseAddress.path();
  // Without the final slash, resolving would replace the last path segment: "/api" with "ping"
  // gives "/ping", while "/api/" gives "/api/ping".
  if (!path.endsWith(u'/')) baseAddress.setPath(path + u'/');
  // make_shared can't reach the private constructor. Ownership by shared_ptr is required, since
  // post calls shared_from_this.
  return std::shared_ptr<HttpsFunctionEndpoint>(new HttpsFunctionEndpoint(std::move(baseAddress)));
}

QCoro::Task<FunctionResponse> HttpsFunctionEndpoint::post(std::string functionName, QByteArray jsonBody,
                                                          std::string bearerToken,
                                                          std::chrono::milliseconds timeout) {
  return send(shared_from_this(), std::move(functionName), std::move(jsonBody), std::move(bearerToken), timeout);
}

QCoro::Task<FunctionResponse> HttpsFunctionEndpoint::send(std::shared_ptr<HttpsFunctionEndpoint> self,
                                                          std::string functionName, QByteArray jsonBody,
                                                          std::string bearerToken,
                                                          std::chrono::milliseconds timeout) {
  checkSegment(functionName);  // a name never changes the path it is posted to
  QNetworkRequest request(self->baseAddress_.resolved(QUrl(QString::fromStdString(functionName))));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArray("Bearer ") + QByteArray::fromStdString(bearerToken));
  // A redirect is not followed: its 3xx status is returned to the caller, and the token goes to no
  // other address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

  auto finishing = finishWithin(self->network_->post(request, jsonBody), timeout);
  FinishedReply finished = co_await std::move(finishing);
  QNetworkReply* reply = finished.reply.get();
  // Tested before the status, so a call that ran out of time is reported as such even if its
  // headers had arrived. The seconds are cut to whole ones: 1500 ms reads as 1.
  if (finished.timedOut)
    throw NetworkException("The request to " + functionName + " timed out after " +
                               std::to_string(timeout.count() / 1000) + " seconds.",
                           true);
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A 403 or 500 also sets an error on the reply, but it has a status and so passes on with its
  // body.
  if (!status.isValid()) throw NetworkException(reply->errorString().toStdString());
  co_return FunctionResponse{status.toInt(), reply->readAll(),
                             reply->header(QNetworkRequest::ContentTypeHeader).toString().toUtf8()};
}

bool FunctionRouter::servedByBackend(const std::string& functionName) { return BackendFunctions::serves(functionName); }

QCoro::Task<FunctionResponse> FunctionRouter::post(std::string functionName, QByteArray jsonBody,
                                                   std::string bearerToken, std::chrono::milliseconds timeout) {
  // A null backend is not replaced by the HTTPS endpoint: its functions are then answered with 501
  // too.
  std::shared_ptr<FunctionEndpoint> target = servedByBackend(functionName) ? backend_ : https_;
  if (target) return target->post(std::move(functionName), std::move(jsonBody), std::move(bearerToken), timeout);
  return notSetUp();
}

QCoro::Task<FunctionResponse> FunctionRouter::notSetUp() {
  co_return FunctionResponse{
      501,
      QByteArrayLiteral(R"({"error":{"message":"This service isn't set up on this till.","status":"UNIMPLEMENTED"}})"),
      QByteArrayLiteral("application/json")};
}

}  // namespace quorvel::cloud
