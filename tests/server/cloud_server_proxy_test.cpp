// One quorvel-cloud in this process behind a stand-in for a balancer that sends PROXY headers:
// the client a header names is the connection's address for sign-in and the per-address
// limits, a trusted address must send one, and no one else's is believed.

#include "cloud_server.h"
#include "served_cloud_fixture.h"
#include "wire_device.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/cloud_backend.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvel::cloudserver {
namespace {

const QHostAddress kBalancer(QStringLiteral("127.0.0.1"));
const QHostAddress kStranger(QStringLiteral("127.0.0.2"));

// A binary header: a TCP over IPv4 client, or (no client) the balancer's own connection.
QByteArray binaryHeader(const char* client) {
  QByteArray header("\r\n\r\n\0\r\nQUIT\n", 12);
  if (!client) return header + QByteArray::fromHex("20000000");
  const quint32 address = QHostAddress(QString::fromLatin1(client)).toIPv4Address();
  header += QByteArray::fromHex("2111000c");
  for (int shift = 24; shift >= 0; shift -= 8) header.append(char((address >> shift) & 0xFF));
  return header + QByteArray::fromHex("7f000001" "c822" "20fb");
}
QByteArray textHeader(const char* client) {
  return QByteArray("PROXY TCP4 ") + client + " 127.0.0.1 51234 8443\r\n";
}

// A stand-in for the balancer, listening on 127.0.0.1: each connection it takes goes on to the
// server from `from`, led by `header`, and what either side sends is passed on untouched. A
// header may be sent in two parts, a moment apart, as a slow network may deliver it.
class Relay {
 public:
  Relay(quint16 serverPort, QHostAddress from, QByteArray header, bool inTwoParts = false)
      : serverPort_(serverPort), from_(std::move(from)), header_(std::move(header)), inTwoParts_(inTwoParts) {
    EXPECT_TRUE(listening_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&listening_, &QTcpServer::newConnection, &listening_, [this] {
      while (QTcpSocket* device = listening_.nextPendingConnection()) pass(device);
    });
  }
  quint16 port() const { return listening_.serverPort(); }

 private:
  void pass(QTcpSocket* device) {
    auto* server = new QTcpSocket(device);
    auto headerSent = std::make_shared<bool>(false);
    const auto forward = [device, server, headerSent] {
      if (*headerSent) server->write(device->readAll());
    };
    QObject::connect(device, &QIODevice::readyRead, server, forward);
    QObject::connect(server, &QIODevice::readyRead, device, [device, server] { device->write(server->readAll()); });
    QObject::connect(server, &QAbstractSocket::disconnected, device, [device] { device->disconnectFromHost(); });
    QObject::connect(device, &QAbstractSocket::disconnected, server, [server] { server->disconnectFromHost(); });
    QObject::connect(server, &QAbstractSocket::connected, server, [this, server, headerSent, forward] {
      const qsizetype first = inTwoParts_ ? header_.size() / 2 : header_.size();
      server->write(header_.left(first));
      QTimer::singleShot(inTwoParts_ ? 100 : 0, server, [this, server, headerSent, forward, first] {
        server->write(header_.mid(first));
        *headerSent = true;
        forward();
      });
    });
    server->bind(from_, 0);
    server->connectToHost(QHostAddress::LocalHost, serverPort_);
  }

  quint16 serverPort_;
  QHostAddress from_;
  QByteArray header_;
  bool inTwoParts_;
  QTcpServer listening_;
};

class CloudServerProxyTest : public ServedCloudTest {
 protected:
  // A server on 127.0.0.1 that reads PROXY headers from 127.0.0.1 only.
  void start(ServerLimits limits = {}) {
    ServedCloudTest::start(cloud::CloudBackend::inMemory(servedAccountOptions()), limits, {kBalancer});
  }
  // A raw connection from `from` that sends `bytes` and then nothing.
  std::unique_ptr<QTcpSocket> rawConnection(const QHostAddress& from, const QByteArray& bytes) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(from, 0);
    QTcpSocket* raw = socket.get();
    QObject::connect(raw, &QTcpSocket::connected, raw, [raw, bytes] { raw->write(bytes); });
    socket->connectToHost(QHostAddress::LocalHost, port_);
    return socket;
  }
  bool closedByServer(QTcpSocket& socket, int withinMs = kWireWaitMs) {
    return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, withinMs);
  }
};

// Through one balancer, a stranger who misses the owner's password until paused holds up only
// himself: the owner, named by another header, signs in at once, and the stranger is still
// paused on a new connection.
TEST_F(CloudServerProxyTest, SignInMissesSlowOnlyTheClientTheBalancerNamed) {
  start();
  backend_->accounts()->createAccount("owner@example.com", "secret-pass", "setup");
  Relay strangerRoute(port_, kBalancer, binaryHeader("203.0.113.7"));
  Relay ownerRoute(port_, kBalancer, textHeader("198.51.100.9"), /*inTwoParts=*/true);
  const Json wrong{{"email", "owner@example.com"}, {"password", "wrong-pass"}};
  const Json right{{"email", "owner@example.com"}, {"password", "secret-pass"}};

  // All connected first: the first pause is short.
  WireDevice stranger(strangerRoute.port(), authority_);
  WireDevice strangerAgain(strangerRoute.port(), authority_);
  WireDevice owner(ownerRoute.port(), authority_);
  ASSERT_TRUE(stranger.connected() && strangerAgain.connected() && owner.connected());

  std::string answer;
  int tries = 0;
  do answer = WireDevice::code(stranger.request("signIn", wrong));
  while (answer == "invalid-credential" && ++tries < 10);
  ASSERT_EQ(answer, "too-many-requests") << "after " << tries << " misses";
  EXPECT_EQ(WireDevice::code(owner.request("signIn", right)), "ok");
  EXPECT_EQ(WireDevice::code(strangerAgain.request("signIn", right)), "too-many-requests");
}

// The trusted address must send a sound header (a LOCAL one keeps its own address, as the
// balancer's health checks do); any other address is served as it is, and a header it sends is
// not read but taken for the start of its TLS handshake, which fails.
TEST_F(CloudServerProxyTest, OnlyTheTrustedAddressSendsHeadersAndItMust) {
  ServerLimits limits;
  limits.handshakeTimeout = std::chrono::milliseconds(1500);
  start(limits);
  struct Route {
    const char* name;
    QHostAddress from;
    QByteArray header;
    bool served;
  };
  const Route routes[] = {
      {"trusted, no header", kBalancer, {}, false},
      {"trusted, LOCAL header", kBalancer, binaryHeader(nullptr), true},
      {"trusted, malformed header", kBalancer, "PROXY TCP4 203.0.113.7 somewhere 1 2\r\n", false},
      {"trusted, header naming a client", kBalancer, textHeader("203.0.113.7"), true},
      {"untrusted, no header", kStranger, {}, true},
      {"untrusted, a header", kStranger, textHeader("203.0.113.7"), false},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    Relay relay(port_, route.from, route.header);
    WireDevice device(relay.port(), authority_);
    EXPECT_EQ(device.connected(), route.served);
  }

  // A header cut short by a peer that goes, or by one that falls silent, closes the connection
  // within the handshake's time.
  auto gone = rawConnection(kBalancer, textHeader("203.0.113.7").left(20));
  QObject::connect(gone.get(), &QIODevice::bytesWritten, gone.get(),
                   [socket = gone.get()] { socket->disconnectFromHost(); });
  auto silent = rawConnection(kBalancer, binaryHeader("203.0.113.7").left(14));
  EXPECT_TRUE(closedByServer(*silent, 5'000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return server_->openConnections() == 0; }, 5'000))
      << server_->openConnections() << " connections still open";
}

// The connections one address may hold before proving an account are counted by the client a
// header names: one client's silent handshakes through the balancer leave room for every other
// client's.
TEST_F(CloudServerProxyTest, TheUnprovenShareBelongsToTheNamedClient) {
  ServerLimits limits;
  limits.maxUnprovenPerAddress = 2;
  start(limits);
  std::vector<std::unique_ptr<QTcpSocket>> held;
  for (int i = 0; i < 3; ++i) held.push_back(rawConnection(kBalancer, binaryHeader("203.0.113.7")));
  const auto inState = [&](QAbstractSocket::SocketState state) {
    return std::count_if(held.begin(), held.end(), [&](const auto& socket) { return socket->state() == state; });
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return inState(QAbstractSocket::UnconnectedState) == 1; }, kWireWaitMs))
      << "a third handshake of one client was kept";
  QTest::qWait(200);
  EXPECT_EQ(inState(QAbstractSocket::ConnectedState), 2);

  Relay route(port_, kBalancer, binaryHeader("198.51.100.9"));
  WireDevice other(route.port(), authority_);
  EXPECT_TRUE(other.connected());
}

}  // namespace
}  // namespace quorvel::cloudserver
