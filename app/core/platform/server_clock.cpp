/*
 * Estimates how far the server's clock is ahead of this device's from the Date header of one HEAD
 * request. The local clock is read just before and after the exchange, and the server is taken to
 * have stamped its answer halfway between. A server that can't be reached gives none, while an
 * answer without a readable Date throws.
 */
#include "core/platform/server_clock.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace quorvel {
namespace {

// Failures of the connection itself (and proxies): the server simply couldn't be asked.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
  // Relies on Qt numbering its errors in blocks; a failed TLS handshake falls into the first.
  return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError) ||
         (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError);
}

}  // namespace

QCoro::Task<std::optional<std::chrono::microseconds>> measureServerClockOffset(
    QNetworkAccessManager& client, std::function<Instant()> clock, QUrl address, HttpDateParser parseDate) {
  const Instant t0 = clock();
  QNetworkRequest request(address);
  // A redirect is not followed: its own Date serves, and a second hop would stretch the round
  // trip.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  std::unique_ptr<QNetworkReply> reply(client.head(request));
  auto timedOut = std::make_shared<bool>(false);
  QPointer<QNetworkReply> watched(reply.get());
  auto timeout = Clock::current().startTimer(serverClockTimeout, [watched, timedOut] {
    *timedOut = true;
    // Aborting finishes the reply, which resumes the wait below.
    if (watched) watched->abort();
  });
  co_await reply.get();
  timeout.reset();
  const Instant t1 = clock();

  // Any HTTP status counts as an answer, even 404 or 500.
  const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  if (!answered) {
    if (*timedOut || isConnectionFailure(reply->error())) co_return std::nullopt;
    throw NetworkException("server time check: " + reply->errorString().toStdString());
  }
  // Header names are compared without regard to case.
  const QByteArray header = reply->rawHeader("date");
  const std::optional<Instant> serverTime =
      reply->hasRawHeader("date") ? parseDate(header.toStdString()) : std::nullopt;
  if (!serverTime) throw FormatException("the server sent no readable Date");
  // With t0 at 10.0 s, t1 at 10.4 s and a server time of 12 s, the midpoint is 10.2 s and the
  // offset +1.8 s.
  const Instant midpoint = t0.plus(std::chrono::microseconds(t1.since(t0).count() / 2));
  co_return serverTime->since(midpoint);
}

}  // namespace quorvel
