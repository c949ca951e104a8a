// One quorvel-cloud in this process, on loopback with TLS, and clients that misbehave the ways a
// stranger on the network can: connections that stay silent, trickle or drop mid-handshake,
// connections that never sign in, a device that never reads, bursts of sign-ins. Every other
// device must go on being served. Each test is bounded in time and in connections.

#include "cloud_server.h"
#include "served_cloud_fixture.h"
#include "wire_device.h"

#include "support/run_task.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/cloud_app.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/remote/remote_cloud.h"
#include "core/errors/error_types.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace quorvel::cloudserver {
namespace {

using quorvel::testing::runTask;

class CloudServerLimitsTest : public ServedCloudTest {
 protected:
  std::shared_ptr<cloud::CloudApp> till() {
    auto app = cloud::connectRemoteCloud(QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(port_)), {authority_});
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->online(); }, kWireWaitMs)) << "the till never reached its cloud";
    return app;
  }
  // A plain TCP connection from another loopback address, as a stranger's.
  std::unique_ptr<QTcpSocket> strangerSocket() {
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    socket->connectToHost(QHostAddress::LocalHost, port_);
    return socket;
  }
};

// Connections that open and drop, or start a TLS handshake and drop, or stay silent, by the
// hundred: a device dialling meanwhile is always served.
TEST_F(CloudServerLimitsTest, DevicesAreServedWhileStrangersHoldAndDropHandshakes) {
  ServerLimits limits;
  limits.maxUnprovenPerAddress = 16;
  start(cloud::CloudBackend::inMemory(servedAccountOptions()), limits);
  // The first bytes of a TLS ClientHello, and no more.
  const QByteArray helloStart = QByteArray::fromHex("160301020001");
  std::vector<std::unique_ptr<QTcpSocket>> held;
  for (int round = 0; round < 6; ++round) {
    std::vector<std::unique_ptr<QTcpSocket>> dropped;
    for (int i = 0; i < 50; ++i) {
      dropped.push_back(strangerSocket());
      if (i % 2) {
        auto* socket = dropped.back().get();
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, helloStart] { socket->write(helloStart); });
      }
    }
    for (int i = 0; i < 20; ++i) held.push_back(strangerSocket());
    QTest::qWait(100);
    for (auto& socket : dropped) socket->abort();
    WireDevice device(port_, authority_);
    ASSERT_TRUE(device.connected()) << "round " << round << ": a device could not connect";
    // A fresh address each round: repeated misses on one address are slowed down on purpose.
    const std::string email = "nobody" + std::to_string(round) + "@example.com";
    EXPECT_EQ(WireDevice::code(device.request("signIn", {{"email", email}, {"password", "secret-pass"}})),
              "invalid-credential");
  }
  // One address holds no more connections that prove nothing than its share.
  EXPECT_TRUE(QTest::qWaitFor([&] { return server_->openConnections() <= limits.maxUnprovenPerAddress; }, 5'000))
      << server_->openConnections() << " connections open";
}

// Over the connection cap a new connection is closed at once; a connection that never proves an
// account is closed after its time-out, one that signed in is kept, and the room freed serves
// the next device.
TEST_F(CloudServerLimitsTest, ConnectionsAreCappedAndThoseThatNeverSignInTimeOut) {
  ServerLimits limits;
  limits.maxConnections = 6;
  // Every one of them may wait to sign in, so the cap is what turns the last away.
  limits.maxUnproven = 6;
  limits.signInTimeout = std::chrono::milliseconds(1500);
  start(cloud::CloudBackend::inMemory(servedAccountOptions()), limits);
  WireDevice member(port_, authority_);
  ASSERT_TRUE(member.connected());
  member.signUp("owner@example.com");
  std::vector<std::unique_ptr<WireDevice>> idle;
  for (int i = 0; i < 5; ++i) {
    idle.push_back(std::make_unique<WireDevice>(port_, authority_));
    ASSERT_TRUE(idle.back()->connected()) << i;
  }
  WireDevice overCap(port_, authority_);
  EXPECT_FALSE(overCap.connected());

  ASSERT_TRUE(QTest::qWaitFor([&] { return server_->openConnections() == 1; }, 10'000))
      << server_->openConnections() << " connections still open";
  // The devices hear of the close on their next turn of the event loop.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return std::none_of(idle.begin(), idle.end(), [](const auto& device) { return device->connected(); }); },
      kWireWaitMs));
  EXPECT_TRUE(member.connected());
  EXPECT_EQ(WireDevice::code(member.request("get", {{"path", "users/" + member.uid}})), "ok");
  WireDevice next(port_, authority_);
  ASSERT_TRUE(next.connected());
  next.signUp("next@example.com");
}

// A raw WebSocket client over TLS that sends but does not read what it is sent, until told to.
class NonReadingDevice {
 public:
  NonReadingDevice(quint16 port, const QSslCertificate& authority) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({authority});
    socket_.setSslConfiguration(tls);
    // Past a few bytes nothing more is taken from the network.
    socket_.setReadBufferSize(1024);
    socket_.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    // Waited for by the event loop, not blocked on: the server answers on this same thread.
    ready_ = QTest::qWaitFor([this] { return socket_.isEncrypted(); }, kWireWaitMs);
    socket_.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  }
  bool ready() const { return ready_; }
  // One masked text frame, as a client must send.
  void send(const Json& message) { sendFrame(0x1, QByteArray::fromStdString(message.dump())); }
  // One final frame of `opcode`, masked unless told otherwise.
  void sendFrame(int opcode, const QByteArray& payload, bool masked = true) {
    QByteArray frame;
    frame.append(char(0x80 | opcode));
    const char maskBit = masked ? char(0x80) : char(0);
    if (payload.size() < 126) {
      frame.append(char(maskBit | payload.size()));
    } else {
      frame.append(char(maskBit | 126));
      frame.append(char((payload.size() >> 8) & 0xFF));
      frame.append(char(payload.size() & 0xFF));
    }
    if (!masked) {
      socket_.write(frame + payload);
      return;
    }
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i) frame.append(char(payload[i] ^ mask[i % 4]));
    socket_.write(frame);
  }
  // What it has written that has not gone to the network yet, before and after TLS.
  qint64 unsent() const { return socket_.bytesToWrite() + socket_.encryptedBytesToWrite(); }
  bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  // From now on it reads everything it is sent, and keeps the ids of the answers.
  void startReading() {
    socket_.setReadBufferSize(0);
    QObject::connect(&socket_, &QIODevice::readyRead, &socket_, [this] { take(); });
    take();
  }
  std::set<std::int64_t> answered;

 private:
  // The upgrade's answer, then the server's frames (unmasked, none split here).
  void take() {
    received_ += socket_.readAll();
    if (!upgraded_) {
      const qsizetype headEnd = received_.indexOf("\r\n\r\n");
      if (headEnd < 0) return;
      received_.remove(0, headEnd + 4);
      upgraded_ = true;
    }
    qsizetype at = 0;
    while (received_.size() - at >= 2) {
      const auto byte = [&](qsizetype i) { return quint64(uchar(received_[at + i])); };
      quint64 length = byte(1) & 0x7F;
      qsizetype header = 2;
      if (length == 126) {
        if (received_.size() - at < 4) break;
        length = (byte(2) << 8) | byte(3);
        header = 4;
      } else if (length == 127) {
        if (received_.size() - at < 10) break;
        length = 0;
        for (int i = 0; i < 8; ++i) length = (length << 8) | byte(2 + i);
        header = 10;
      }
      if (quint64(received_.size() - at - header) < length) break;
      if ((byte(0) & 0x0F) == 1) {
        const Json message = Json::parse(received_.mid(at + header, qsizetype(length)).toStdString(), nullptr, false);
        if (message.is_object() && message.contains("id") && message["id"].is_number_integer())
          answered.insert(message["id"].get<std::int64_t>());
      }
      at += header + qsizetype(length);
    }
    received_.remove(0, at);
  }

  QSslSocket socket_;
  bool ready_ = false;
  bool upgraded_ = false;
  QByteArray received_;
};

// A device whose listeners are told more than it reads is closed once what waits for it passes
// the bound, rather than held in memory without end; the other devices go on.
TEST_F(CloudServerLimitsTest, ADeviceThatNeverReadsIsClosedNotBuffered) {
  // Many listeners at once pile up in one turn of the event loop; one listener's snapshots each
  // below the bound pile up only in what TLS has already encrypted, turn after turn.
  const struct {
    const char* name;
    int listeners;
    std::size_t snapshotBytes;
    int mostCommits;
  } cases[] = {
      {"20 listeners of 200 KiB", 20, 200 * 1024, 25},
      {"one listener of 150 KiB", 1, 150 * 1024, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerLimits limits;
    limits.maxQueuedBytes = 256 * 1024;
    start(cloud::CloudBackend::inMemory(servedAccountOptions()), limits);
    WireDevice owner(port_, authority_);
    ASSERT_TRUE(owner.connected());
    owner.signUp("owner@example.com");
    const std::string doc = "businesses/" + owner.uid + "/devices/d1";

    NonReadingDevice reader(port_, authority_);
    ASSERT_TRUE(reader.ready());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 2; }, kWireWaitMs));
    for (int id = 1; id <= c.listeners; ++id)
      reader.send(Json{{"v", 1}, {"id", id}, {"op", "listen"}, {"token", owner.token}, {"args", {{"listen", id}, {"path", doc}}}});
    QTest::qWait(200);

    const std::string big(c.snapshotBytes, 'x');
    int commits = 0;
    while (server_->connectionCount() == 2 && commits < c.mostCommits) {
      ASSERT_EQ(WireDevice::code(owner.request(
                    "commit", {{"writes", Json::array({Json{{"kind", "set"}, {"path", doc},
                                                            {"data", {{"text", {{"s", big + std::to_string(commits)}}}}}}})}})),
                "ok");
      ++commits;
    }
    EXPECT_EQ(server_->connectionCount(), 1) << "the device that does not read is still served after " << commits
                                             << " commits";
    EXPECT_TRUE(owner.connected());
    EXPECT_EQ(WireDevice::code(owner.request("get", {{"path", doc}})), "ok");
  }
}

// A device that asks and asks without reading the answers has its requests no longer read once
// what waits for it passes the mark, so it costs the server neither memory nor time; the bound
// still cuts it once its listeners are told more than it reads. Another device of the same
// account hears every change promptly meanwhile.
TEST_F(CloudServerLimitsTest, ADeviceThatAsksWithoutReadingIsPausedThenCutWhileOthersListen) {
  ServerLimits limits;
  limits.pauseReadingAtBytes = 64 * 1024;
  limits.maxQueuedBytes = 2 * 1024 * 1024;
  start(cloud::CloudBackend::inMemory(servedAccountOptions()), limits);
  WireDevice owner(port_, authority_);
  ASSERT_TRUE(owner.connected());
  owner.signUp("owner@example.com");
  const std::string doc = "businesses/" + owner.uid + "/devices/d1";
  WireDevice listener(port_, authority_);
  ASSERT_TRUE(listener.connected());
  listener.token = owner.token;
  ASSERT_EQ(WireDevice::code(listener.request("listen", {{"listen", 1}, {"path", doc}})), "ok");
  ASSERT_TRUE(listener.waitForEvents(1));

  // What it asks for: 16 KiB a time, so what the network holds between the two fills soon.
  const std::string asked = "businesses/" + owner.uid + "/devices/d2";
  ASSERT_EQ(WireDevice::code(owner.request(
                "commit", {{"writes", Json::array({Json{{"kind", "set"}, {"path", asked},
                                                        {"data", {{"text", {{"s", std::string(16 * 1024, 'y')}}}}}}})}})),
            "ok");

  NonReadingDevice asker(port_, authority_);
  ASSERT_TRUE(asker.ready());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 3; }, kWireWaitMs));
  asker.send(Json{{"v", 1}, {"id", 1}, {"op", "listen"}, {"token", owner.token}, {"args", {{"listen", 1}, {"path", doc}}}});
  // Requests sent as fast as its socket takes them (as the load tool's non-readers do), and a
  // refused one among each batch.
  std::int64_t requests = 0;
  const auto ask = [&] {
    if (asker.unsent() >= 64 * 1024) return;
    for (int i = 0; i < 20; ++i) {
      const std::int64_t id = 100 + requests++;
      asker.send(i ? Json{{"v", 1}, {"id", id}, {"op", "get"}, {"token", owner.token}, {"args", {{"path", asked}}}}
                   : Json{{"v", 1}, {"id", id}, {"op", "get"}, {"args", {{"path", "businesses/none"}}}});
    }
  };
  QElapsedTimer asking;
  asking.start();
  while (server_->pausedConnections() == 0 && asking.elapsed() < kWireWaitMs) {
    ask();
    QTest::qWait(5);
  }
  ASSERT_EQ(server_->pausedConnections(), 1) << "not paused after " << requests << " requests";
  // It goes on asking and is held paused (what the kernel's buffers take from its answers may
  // let a few more requests in, which pause it again), and it is not cut while nothing more is
  // pushed to it.
  asking.restart();
  while (asking.elapsed() < 1'000) {
    ask();
    QTest::qWait(5);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return server_->pausedConnections() == 1; }, kWireWaitMs))
      << requests << " requests sent";
  EXPECT_EQ(server_->connectionCount(), 3);

  // Its listener's snapshots still go to it, until what waits passes the bound.
  const std::string big(64 * 1024, 'x');
  qint64 slowest = 0;
  int commits = 0;
  while (server_->connectionCount() == 3 && commits < 100) {
    const std::size_t heard = listener.events.size();
    QElapsedTimer took;
    took.start();
    ASSERT_EQ(WireDevice::code(owner.request(
                  "commit", {{"writes", Json::array({Json{{"kind", "set"}, {"path", doc},
                                                          {"data", {{"text", {{"s", big + std::to_string(commits)}}}}}}})}})),
              "ok");
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.events.size() > heard; }, kWireWaitMs)) << "commit " << commits;
    slowest = std::max(slowest, took.elapsed());
    ++commits;
  }
  EXPECT_EQ(server_->connectionCount(), 2) << "the device that does not read is still served after " << commits
                                           << " commits";
  EXPECT_LT(slowest, 1'000) << "the listening device waited " << slowest << " ms for a change";
  EXPECT_TRUE(owner.connected());
  EXPECT_TRUE(listener.connected());
}

// A device that stops reading for a while (longer than the WebSocket layer waits for the rest of
// a frame) is paused, not cut, and once it reads again it gets the answer to every request it
// made, in full.
TEST_F(CloudServerLimitsTest, ASlowReaderIsPausedAndThenGetsEveryAnswer) {
  ServerLimits limits;
  limits.pauseReadingAtBytes = 64 * 1024;
  start(cloud::CloudBackend::inMemory(servedAccountOptions()), limits);
  WireDevice owner(port_, authority_);
  ASSERT_TRUE(owner.connected());
  owner.signUp("owner@example.com");
  const std::string doc = "businesses/" + owner.uid + "/devices/d1";
  ASSERT_EQ(WireDevice::code(owner.request(
                "commit", {{"writes", Json::array({Json{{"kind", "set"}, {"path", doc},
                                                        {"data", {{"text", {{"s", std::string(8192, 'y')}}}}}}})}})),
            "ok");

  NonReadingDevice slow(port_, authority_);
  ASSERT_TRUE(slow.ready());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 2; }, kWireWaitMs));
  // About 16 MiB of answers: far past the mark and what the network holds between the two.
  constexpr int kRequests = 2000;
  for (int id = 1; id <= kRequests; ++id)
    slow.send(Json{{"v", 1}, {"id", id}, {"op", "get"}, {"token", owner.token}, {"args", {{"path", doc}}}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_->pausedConnections() == 1; }, kWireWaitMs));
  QTest::qWait(6'000);
  EXPECT_EQ(server_->pausedConnections(), 1);
  ASSERT_TRUE(slow.connected());
  EXPECT_EQ(WireDevice::code(owner.request("get", {{"path", doc}})), "ok") << "another device waits on the paused one";

  slow.startReading();
  // 16 MiB through TLS into a sanitized build on a busy machine can take a while.
  EXPECT_TRUE(QTest::qWaitFor([&] { return slow.answered.size() == std::size_t(kRequests); }, 3 * kWireWaitMs))
      << slow.answered.size() << " of " << kRequests << " answers";
  EXPECT_EQ(*slow.answered.begin(), 1);
  EXPECT_EQ(*slow.answered.rbegin(), kRequests);
  EXPECT_EQ(server_->pausedConnections(), 0);
  EXPECT_TRUE(slow.connected());
}

// A served connection sends without Nagle's algorithm: the tail of an answer larger than one TLS
// record would otherwise wait for the device's delayed acknowledgement of the rest.
TEST_F(CloudServerLimitsTest, ServedConnectionsSendTheirLastBytesWithoutWaitingForAcknowledgements) {
  start(cloud::CloudBackend::inMemory(servedAccountOptions()));
  WireDevice device(port_, authority_);
  ASSERT_TRUE(device.connected());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 1; }, kWireWaitMs));
  const auto sockets = server_->findChildren<QSslSocket*>();
  ASSERT_EQ(sockets.size(), 1);
  EXPECT_EQ(sockets.front()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

// Argon2 runs beside the event loop: a burst of sign-ins with wrong passwords (each checked in
// full) holds up no other device, and new accounts are limited per address.
TEST_F(CloudServerLimitsTest, SignInsAndNewAccountsDoNotStallOtherDevices) {
  auto options = servedAccountOptions();
  options.hashOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  options.hashMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  options.accountsPerSourcePerHour = 3;
  auto backend = cloud::CloudBackend::inMemory(options);
  constexpr int kAccounts = 12;
  for (int i = 0; i < kAccounts; ++i)
    backend->accounts()->createAccount("guessed" + std::to_string(i) + "@example.com", "secret-pass",
                                       "elsewhere" + std::to_string(i));
  start(backend);

  WireDevice busy(port_, authority_);
  WireDevice guesser(port_, authority_);
  ASSERT_TRUE(busy.connected() && guesser.connected());
  busy.signUp("busy@example.com");
  const std::string doc = "users/" + busy.uid;
  for (int i = 0; i < kAccounts; ++i)
    guesser.sendText(QString::fromStdString(
        Json{{"v", 1}, {"id", 1000 + i}, {"op", "signIn"},
             {"args", {{"email", "guessed" + std::to_string(i) + "@example.com"}, {"password", "wrong-pass"}}}}
            .dump()));
  qint64 slowest = 0;
  QElapsedTimer whole;
  whole.start();
  while (guesser.answers.size() < std::size_t(kAccounts) && whole.elapsed() < 60'000) {
    QElapsedTimer one;
    one.start();
    ASSERT_EQ(WireDevice::code(busy.request("get", {{"path", doc}})), "ok");
    slowest = std::max(slowest, one.elapsed());
  }
  ASSERT_EQ(guesser.answers.size(), std::size_t(kAccounts));
  for (const auto& [id, answer] : guesser.answers) EXPECT_EQ(WireDevice::code(answer), "invalid-credential");
  EXPECT_LT(slowest, 500) << "another device waited " << slowest << " ms while passwords were checked";

  // Two more accounts from this address fit in its hour (busy@ was the first); the next waits.
  guesser.signUp("second@example.com");
  guesser.signUp("third@example.com");
  EXPECT_EQ(WireDevice::code(guesser.request("createAccount", {{"email", "fourth@example.com"}, {"password", "secret-pass"}})),
            "too-many-requests");
}

// A till's write longer than the WebSocket layer's own frames (512 KiB), in characters of one to
// four bytes so that a split would fall inside one: answered, and stored whole.
TEST_F(CloudServerLimitsTest, ATillsWriteLongerThanAWebSocketFrameIsAnsweredAndStoredWhole) {
  start(cloud::CloudBackend::inMemory(servedAccountOptions()));
  const auto app = till();
  const std::string uid = runTask(app->auth()->createUserWithEmailAndPassword("large@example.com", "secret-pass")).uid;
  const std::string letters[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8D\x95"};
  std::string text;
  for (std::size_t i = 0; text.size() < 800'000; ++i) text += letters[i % 4];
  const auto document = app->firestore()->doc("users/" + uid);
  runTask(document.set(cloud::ValueMap{{"notes", text}}));
  const auto stored = backend_->documents()->adminRead(cloud::ResourcePath::parse("users/" + uid));
  ASSERT_TRUE(stored.data);
  ASSERT_NE(stored.data->find("notes"), nullptr);
  EXPECT_EQ(stored.data->find("notes")->asText(), text);
}

// A till's write holding a text that is not UTF-8 fails on the till, as encoding it as JSON fails
// (nlohmann's type_error), and nothing of it reaches the cloud: no text with its bytes replaced
// is stored. The next write goes as usual.
TEST_F(CloudServerLimitsTest, ATillsWriteOfTextThatIsNotUtf8FailsOnTheTillAndSendsNothing) {
  start(cloud::CloudBackend::inMemory(servedAccountOptions()));
  const auto app = till();
  const std::string uid = runTask(app->auth()->createUserWithEmailAndPassword("broken@example.com", "secret-pass")).uid;
  const auto document = app->firestore()->doc("users/" + uid);
  const auto path = cloud::ResourcePath::parse("users/" + uid);
  EXPECT_THROW(runTask(document.set(cloud::ValueMap{{"name", "Ana"}, {"notes", "caf\xc3"}})),
               nlohmann::json::type_error);
  EXPECT_FALSE(backend_->documents()->adminRead(path).data);
  runTask(document.set(cloud::ValueMap{{"name", "Ana"}, {"notes", "caf\xc3\xa9"}}));
  const auto stored = backend_->documents()->adminRead(path);
  ASSERT_TRUE(stored.data);
  EXPECT_EQ(stored.data->at("notes").asText(), "caf\xc3\xa9");
}

// A till's ID token that expires while it listens: the server ends the listener as
// "unauthenticated", and the till renews its token and listens again, hearing later changes.
TEST_F(CloudServerLimitsTest, ATokenExpiringDuringAListenEndsInARenewedListener) {
  start(cloud::CloudBackend::inMemory(servedAccountOptions(std::chrono::seconds(2))));
  auto front = till();
  auto bar = till();
  const std::string uid = runTask(front->auth()->createUserWithEmailAndPassword("owner@example.com", "secret-pass")).uid;
  runTask(bar->auth()->signInWithEmailAndPassword("owner@example.com", "secret-pass"));
  const std::string path = "businesses/" + uid + "/devices/till1";
  cloud::ValueMap first;
  first.set("name", cloud::Value("Front"));
  runTask(front->firestore()->doc(path).set(first));

  std::vector<cloud::DocumentSnapshot> snapshots;
  std::vector<std::string> errors;
  auto registration = front->firestore()->doc(path).listen(
      [&](const cloud::DocumentSnapshot& s) { snapshots.push_back(s); },
      [&](std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const CloudException& e) {
          errors.push_back(e.code());
        } catch (...) {
          errors.push_back("other");
        }
      });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !snapshots.empty() && !snapshots.back().metadata().fromCache; }, kWireWaitMs));

  QTest::qWait(2500);  // the listener's token has expired on the server
  cloud::ValueMap changed;
  changed.set("name", cloud::Value("Changed after expiry"));
  runTask(bar->firestore()->doc(path).set(changed));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return !snapshots.empty() && snapshots.back().get("name") &&
               *snapshots.back().get("name") == cloud::Value("Changed after expiry");
      },
      kWireWaitMs))
      << "the listener did not hear the change after its token expired";
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A connection from a stranger's address that holds a slot without proving an account: `request`
// is written once TLS is up, and nothing more.
std::unique_ptr<QSslSocket> heldFrom(const QString& from, quint16 port, const QSslCertificate& authority,
                                     const QByteArray& request) {
  auto socket = std::make_unique<QSslSocket>();
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates({authority});
  socket->setSslConfiguration(tls);
  socket->bind(QHostAddress(from), 0);
  auto* raw = socket.get();
  QObject::connect(raw, &QSslSocket::encrypted, raw, [raw, request] { raw->write(request); });
  socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
  return socket;
}

// Whether `GET /health` is answered 200 from 127.0.0.1.
bool healthAnswers(quint16 port, const QSslCertificate& authority) {
  auto socket = heldFrom(QStringLiteral("127.0.0.1"), port, authority, "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  QByteArray answer;
  QObject::connect(socket.get(), &QIODevice::readyRead, socket.get(), [&] { answer += socket->readAll(); });
  return QTest::qWaitFor([&] { return answer.startsWith("HTTP/1.1 200"); }, kWireWaitMs);
}

const QByteArray kUpgrade =
    "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

// One address may hold only its share of connections that have not proven an account (WebSockets
// that never sign in, reset forms whose body never ends), so it cannot take every slot; devices
// of that address that sign in are not held to it, and everyone else is served meanwhile.
TEST_F(CloudServerLimitsTest, OneAddressHoldsOnlyItsShareOfConnectionsBeforeSigningIn) {
  ServerLimits limits;
  limits.maxUnprovenPerAddress = 8;
  start(cloud::CloudBackend::inMemory(servedAccountOptions()), limits);
  const QByteArray halfReset =
      "POST /reset HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 500\r\n\r\ncode=";
  std::vector<std::unique_ptr<QSslSocket>> held;
  for (int i = 0; i < 30; ++i)
    held.push_back(heldFrom(QStringLiteral("127.0.0.2"), port_, authority_, i % 2 ? kUpgrade : halfReset));
  const auto open = [&] {
    return std::count_if(held.begin(), held.end(), [](const auto& socket) {
      return socket->state() == QAbstractSocket::ConnectedState && socket->isEncrypted();
    });
  };
  const auto settled = [&] {
    return std::all_of(held.begin(), held.end(), [](const auto& socket) {
      return socket->isEncrypted() || socket->state() == QAbstractSocket::UnconnectedState;
    });
  };
  ASSERT_TRUE(QTest::qWaitFor(settled, kWireWaitMs));
  QTest::qWait(300);
  EXPECT_LE(open(), 8);
  EXPECT_LE(server_->openConnections(), 8);

  EXPECT_TRUE(healthAnswers(port_, authority_));
  WireDevice owner(port_, authority_);
  ASSERT_TRUE(owner.connected());
  owner.signUp("owner@example.com");
  // More devices of one address than its share, each signing in as it comes.
  std::vector<std::unique_ptr<WireDevice>> tablets;
  for (int i = 0; i < 12; ++i) {
    tablets.push_back(std::make_unique<WireDevice>(port_, authority_));
    ASSERT_TRUE(tablets.back()->connected()) << i;
    ASSERT_EQ(WireDevice::code(tablets.back()->request(
                  "signIn", {{"email", "owner@example.com"}, {"password", "secret-pass"}})),
              "ok")
        << i;
  }
  EXPECT_EQ(server_->unprovenConnections(), int(open()));
  // The stranger's slots come back as its connections go.
  for (auto& socket : held) socket->abort();
  EXPECT_TRUE(QTest::qWaitFor([&] { return server_->unprovenConnections() == 0; }, kWireWaitMs));
  auto again = heldFrom(QStringLiteral("127.0.0.2"), port_, authority_, kUpgrade);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server_->unprovenConnections() == 1; }, kWireWaitMs));
}

// A restaurant's devices behind one address redial together (after a failover): each is let in
// at once, well past the handshakes one address may have at a time.
TEST_F(CloudServerLimitsTest, ARestaurantsDevicesRedialingTogetherFromOneAddressAllGetIn) {
  start(cloud::CloudBackend::inMemory(servedAccountOptions()));
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates({authority_});
  constexpr int kDevices = 100;
  // Counted by the devices as they close, so it outlives them.
  int closed = 0;
  std::vector<std::unique_ptr<QWebSocket>> devices;
  for (int i = 0; i < kDevices; ++i) {
    devices.push_back(std::make_unique<QWebSocket>());
    devices.back()->setSslConfiguration(tls);
    QObject::connect(devices.back().get(), &QWebSocket::disconnected, [&closed] { ++closed; });
  }
  for (auto& device : devices) device->open(QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(port_)));
  const auto connected = [&] {
    return std::count_if(devices.begin(), devices.end(),
                         [](const auto& device) { return device->state() == QAbstractSocket::ConnectedState; });
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return connected() == kDevices || closed > 0; }, 60'000))
      << connected() << " connected";
  EXPECT_EQ(closed, 0) << "devices turned away";
  EXPECT_EQ(server_->connectionCount(), kDevices);
}

// Every ping is answered with a pong: pings past a small allowance close the connection, whether
// or not it reads, so pongs nobody takes cannot pile up; a few pings are answered as always.
TEST_F(CloudServerLimitsTest, PingsPastAnAllowanceCloseTheConnection) {
  start(cloud::CloudBackend::inMemory(servedAccountOptions()));
  WireDevice member(port_, authority_);
  ASSERT_TRUE(member.connected());
  member.signUp("owner@example.com");

  NonReadingDevice pinger(port_, authority_);
  ASSERT_TRUE(pinger.ready());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 2; }, kWireWaitMs));
  const QByteArray payload(125, 'p');
  QElapsedTimer pinging;
  pinging.start();
  int sent = 0;
  while (server_->connectionCount() == 2 && pinging.elapsed() < 10'000) {
    if (pinger.unsent() < 64 * 1024)
      for (int i = 0; i < 100; ++i, ++sent) pinger.sendFrame(0x9, payload);
    QTest::qWait(5);
  }
  EXPECT_EQ(server_->connectionCount(), 1) << "still served after " << sent << " pings";
  EXPECT_EQ(WireDevice::code(member.request("get", {{"path", "users/" + member.uid}})), "ok");

  // A device that pings now and then is answered and kept.
  QWebSocket steady;
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates({authority_});
  steady.setSslConfiguration(tls);
  int pongs = 0;
  QObject::connect(&steady, &QWebSocket::pong, [&pongs] { ++pongs; });
  steady.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(port_)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return steady.state() == QAbstractSocket::ConnectedState; }, kWireWaitMs));
  for (int i = 0; i < 5; ++i) steady.ping("alive");
  EXPECT_TRUE(QTest::qWaitFor([&] { return pongs == 5; }, kWireWaitMs));
  EXPECT_EQ(steady.state(), QAbstractSocket::ConnectedState);
}

}  // namespace
}  // namespace quorvel::cloudserver
