#include "core/data/remote/cloud_connection.h"

#include "core/data/firestore/network_link.h"
#include "core/data/remote/messages.h"
#include "core/errors/error_types.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace quorvel::cloud {
namespace {

using cloudserver::Json;

// A cloud that takes requests and answers only those it is told to.
class QuietCloud {
 public:
  QuietCloud() : server_(QStringLiteral("quiet"), QWebSocketServer::NonSecureMode) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
      while (QWebSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(&server_);
        device_ = socket;
        QObject::connect(socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
          const Json request = Json::parse(text.toStdString());
          requests_[request.at("op").get<std::string>()] = request.at("id").get<std::int64_t>();
        });
      }
    });
  }
  QUrl address() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server_.serverPort())); }
  bool received(const std::string& op) const { return requests_.count(op) > 0; }
  void answer(const std::string& op) {
    device_->sendTextMessage(QString::fromStdString(cloudserver::resultAnswer(requests_.at(op), Json::object()).dump()));
  }

 private:
  QWebSocketServer server_;
  QWebSocket* device_ = nullptr;
  std::map<std::string, std::int64_t> requests_;
};

// How a request ended ("answered" or the failure's code), and after how long.
struct Outcome {
  std::string how;
  qint64 afterMs = -1;
};

QCoro::Task<void> ask(std::shared_ptr<CloudConnection> connection, std::string op, std::chrono::milliseconds wait,
                      Outcome* outcome) {
  QElapsedTimer timer;
  timer.start();
  try {
    auto request = connection->request(op, Json::object(), std::nullopt, wait);
    co_await std::move(request);
    outcome->how = "answered";
  } catch (const CloudException& error) {
    outcome->how = error.code();
  }
  outcome->afterMs = timer.elapsed();
}

// Requests in flight each wait for their own time, whatever order they were sent in, and one
// that is answered is not failed when its time would have come.
TEST(CloudConnection, EachRequestInFlightStopsWaitingAtItsOwnDeadline) {
  QuietCloud cloud;
  auto link = std::make_shared<NetworkLink>(NetworkLink::Delivery::connection);
  const auto connection = CloudConnection::open(cloud.address(), link);
  ASSERT_TRUE(QTest::qWaitFor([&] { return link->online(); }, 5000));

  Outcome later, sooner, answered;
  auto first = ask(connection, "later", std::chrono::milliseconds(600), &later);
  auto second = ask(connection, "sooner", std::chrono::milliseconds(150), &sooner);
  auto third = ask(connection, "answered", std::chrono::milliseconds(300), &answered);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.received("answered"); }, 5000));
  cloud.answer("answered");
  ASSERT_TRUE(QTest::qWaitFor([&] { return later.afterMs >= 0 && sooner.afterMs >= 0 && answered.afterMs >= 0; }, 5000));

  EXPECT_EQ(answered.how, "answered");
  EXPECT_EQ(sooner.how, "deadline-exceeded");
  EXPECT_EQ(later.how, "deadline-exceeded");
  EXPECT_GE(sooner.afterMs, 150);
  EXPECT_LT(sooner.afterMs, 600) << "the sooner request waited for the later one's deadline";
  EXPECT_GE(later.afterMs, 600);
  // The connection goes on: a request after the time-outs is answered.
  Outcome after;
  auto fourth = ask(connection, "after", std::chrono::milliseconds(5000), &after);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.received("after"); }, 5000));
  cloud.answer("after");
  ASSERT_TRUE(QTest::qWaitFor([&] { return after.afterMs >= 0; }, 5000));
  EXPECT_EQ(after.how, "answered");
}

}  // namespace
}  // namespace quorvel::cloud
