/*
 * Awaits one network reply against a timer; on time-out the abort makes the reply finish, so both
 * outcomes resume at the same await.
 */
#include "core/data/firebase/timed_reply.h"

#include "core/platform/clock.h"

#include <QCoroSignal>
#include <QPointer>

namespace quorvel::cloud {

QCoro::Task<FinishedReply> finishWithin(QNetworkReply* started, std::chrono::milliseconds timeout) {
  QPointer<QNetworkReply> reply = started;
  auto timedOut = std::make_shared<bool>(false);
  auto timer = Clock::current().startTimer(timeout, [reply, timedOut] {
    *timedOut = true;
    if (reply) reply->abort();
  });
  // A finished reply won't signal again, so it must not be awaited.
  if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
  timer->cancel();
  co_return FinishedReply{OwnedReply(reply.data(), [](QNetworkReply* r) { r->deleteLater(); }), *timedOut};
}

}  // namespace quorvel::cloud
