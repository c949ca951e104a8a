#pragma once

// One HTTP reply awaited with a time-out on the app's clock (tests run it in virtual time).

#include <QCoro/QCoroTask>
#include <QNetworkReply>

#include <chrono>
#include <memory>

namespace quorvel::cloud {

using OwnedReply = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)>;

struct FinishedReply {
  OwnedReply reply;  // deleted later, once it is let go
  bool timedOut = false;
};

// Waits until `reply` finishes; when `timeout` passes first the reply is aborted and timedOut set.
QCoro::Task<FinishedReply> finishWithin(QNetworkReply* reply, std::chrono::milliseconds timeout);

}  // namespace quorvel::cloud
