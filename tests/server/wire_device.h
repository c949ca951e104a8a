/*
 * Opens a TLS WebSocket in the constructor and sorts what comes in: pushed events into a queue,
 * answers by their id, the rest into orphanErrors. A request goes out through sendRaw, which runs
 * Qt's event loop until its answer is stored, so events may arrive during that wait too. After
 * signUp, later requests carry its token.
 */
#pragma once

// A device's raw WebSocket to a quorvel-cloud (in process or not), trusting only the test's own
// certificate: requests and answers as JSON, and the events it was pushed.

#include "core/data/remote/messages.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cloudserver {

constexpr int kWireWaitMs = 20'000;

// One device's WebSocket to a server, trusting only the test's own certificate.
class WireDevice {
 public:
  // Returns once connected, closed or out of time, without reporting which, so a test checks
  // connected() itself.
  WireDevice(quint16 port, const QSslCertificate& authority) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the list of authorities instead of adding to it, and must happen before open.
    tls.setCaCertificates({authority});
    socket_.setSslConfiguration(tls);
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
      const Json message = Json::parse(text.toStdString());
      // Events are picked out first. A message whose id is missing or not a whole number answers
      // no request that can be named, so it is kept apart.
      if (message.contains("event")) events.push_back(message);
      else if (message["id"].is_number_integer()) answers[message["id"].get<std::int64_t>()] = message;
      else orphanErrors.push_back(message);
    });
    QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closeCode = socket_.closeCode(); });
    socket_.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(port)));
    (void)QTest::qWaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState || closeCode; }, kWireWaitMs);
  }
  bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

  Json request(const std::string& op, Json args = Json::object()) {
    const std::int64_t id = nextId_++;
    Json message{{"v", kProtocolVersion}, {"id", id}, {"op", op}, {"args", std::move(args)}};
    if (!token.empty()) message["token"] = token;
    return sendRaw(message.dump(), id);
  }
  // Takes any text, even a malformed one; id only says which answer to wait for. Gives null if the
  // connection drops or time runs out. An answer already stored under id is returned at once.
  Json sendRaw(const std::string& text, std::int64_t id) {
    socket_.sendTextMessage(QString::fromStdString(text));
    (void)QTest::qWaitFor([&] { return answers.count(id) || !connected(); }, kWireWaitMs);
    return answers.count(id) ? answers[id] : Json(nullptr);
  }
  static std::string code(const Json& answer) {
    if (answer.is_null()) return "no answer";
    return answer.contains("error") ? answer["error"]["code"].get<std::string>() : std::string("ok");
  }
  // Counts the events already queued too, not just new ones.
  bool waitForEvents(std::size_t count) {
    return QTest::qWaitFor([&] { return events.size() >= count; }, kWireWaitMs);
  }
  void signUp(const std::string& email) {
    // A failed assertion leaves only this method: the caller goes on, with token and uid
    // unchanged.
    const Json answer = request("createAccount", {{"email", email}, {"password", "secret-pass"}});
    ASSERT_EQ(code(answer), "ok") << answer.dump();
    token = answer["result"]["idToken"];
    uid = answer["result"]["account"]["uid"];
  }
  void sendText(const QString& text) { socket_.sendTextMessage(text); }

  std::deque<Json> events;
  std::map<std::int64_t, Json> answers;
  std::vector<Json> orphanErrors;
  std::optional<QWebSocketProtocol::CloseCode> closeCode;
  std::string token;
  std::string uid;

 private:
  // Declared after the containers, so it is destroyed before them and its handlers never outlive
  // what they fill.
  QWebSocket socket_;
  std::int64_t nextId_ = 1;
};

}  // namespace quorvel::cloudserver
