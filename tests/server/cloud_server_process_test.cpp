// Two quorvel-cloud processes on one private PostgreSQL, devices talking to them over
// WebSockets with TLS exactly as a till would.

#include "server_process_fixture.h"
#include "wire_device.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <deque>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

namespace quorvel::cloudserver {
namespace {

Json setWrite(const std::string& path, Json data) {
  return Json::array({Json{{"kind", "set"}, {"path", path}, {"data", std::move(data)}}});
}

TEST_F(CloudServerProcessTest, TwoServersOneDatabaseThreeDevices) {
  ServerProcess a;
  ServerProcess b;
  const quint16 portA = startServer(a);
  const quint16 portB = startServer(b);
  ASSERT_TRUE(portA && portB);

  WireDevice owner(portA, authority_);
  WireDevice staff(portB, authority_);
  WireDevice stranger(portB, authority_);
  ASSERT_TRUE(owner.connected() && staff.connected() && stranger.connected());
  owner.signUp("owner@example.com");
  staff.signUp("staff@example.com");
  stranger.signUp("stranger@example.com");

  const std::string business = "businesses/" + owner.uid;
  const std::string till = business + "/devices/till1";
  ASSERT_EQ(WireDevice::code(owner.request(
                "commit", {{"writes", setWrite(business + "/members/" + staff.uid, {{"status", {{"s", "active"}}}})}})),
            "ok");

  // A write on server A reaches a listener on server B, and the other way round.
  ASSERT_EQ(WireDevice::code(staff.request("listen", {{"listen", 1}, {"path", till}})), "ok");
  ASSERT_EQ(WireDevice::code(owner.request("listen", {{"listen", 1}, {"path", till}})), "ok");
  ASSERT_TRUE(staff.waitForEvents(1) && owner.waitForEvents(1));
  EXPECT_EQ(staff.events.front()["data"], nullptr);
  const Json written = Json::parse(R"({"name":{"s":"Front till"},"seats":{"i":4},"rate":{"d":4.0}})");
  ASSERT_EQ(WireDevice::code(owner.request("commit", {{"writes", setWrite(till, written)}})), "ok");
  ASSERT_TRUE(staff.waitForEvents(2)) << "server B never heard server A's commit";
  EXPECT_EQ(staff.events[1]["data"].dump(), written.dump());
  const Json fromStaff = Json::parse(R"({"name":{"s":"Bar till"}})");
  ASSERT_EQ(WireDevice::code(staff.request("commit", {{"writes", setWrite(till, fromStaff)}})), "ok");
  ASSERT_TRUE(owner.waitForEvents(3));
  EXPECT_EQ(owner.events.back()["data"], fromStaff);

  // A stranger is refused on either server exactly as in process.
  EXPECT_EQ(WireDevice::code(stranger.request("get", {{"path", till}})), "permission-denied");
  EXPECT_EQ(WireDevice::code(stranger.request("listen", {{"listen", 1}, {"path", till}})), "permission-denied");

  // Two transactions from one read: the later one is aborted, to be run again.
  const auto version = owner.request("get", {{"path", till}})["result"]["version"].get<std::int64_t>();
  const Json expected{{till, version}};
  EXPECT_EQ(WireDevice::code(owner.request("commit", {{"writes", setWrite(till, written)}, {"expected", expected}})),
            "ok");
  EXPECT_EQ(WireDevice::code(staff.request("commit", {{"writes", setWrite(till, fromStaff)}, {"expected", expected}})),
            "aborted");

  // Killing a server loses no committed write; its device reconnects to the other one, where
  // the owner's account (made on the killed server) signs in as before.
  a.kill();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !owner.connected(); }, kWaitMs));
  WireDevice again(portB, authority_);
  ASSERT_TRUE(again.connected());
  EXPECT_EQ(WireDevice::code(again.request("get", {{"path", till}})), "permission-denied");
  const Json signedIn = again.request("signIn", {{"email", "owner@example.com"}, {"password", "secret-pass"}});
  ASSERT_EQ(WireDevice::code(signedIn), "ok") << signedIn.dump();
  EXPECT_EQ(signedIn["result"]["account"]["uid"], owner.uid);
  again.token = signedIn["result"]["idToken"];
  const Json read = again.request("get", {{"path", till}});
  ASSERT_EQ(WireDevice::code(read), "ok") << read.dump();
  EXPECT_EQ(read["result"]["data"].dump(), written.dump());
  // The owner's old token, issued by the killed server, still proves its session here.
  again.token = owner.token;
  EXPECT_EQ(WireDevice::code(again.request("get", {{"path", till}})), "ok");
}

TEST_F(CloudServerProcessTest, ASessionEndedOnOneServerIsRefusedByTheOtherAtItsNextRequest) {
  ServerProcess a;
  ServerProcess b;
  const quint16 portA = startServer(a);
  const quint16 portB = startServer(b);
  ASSERT_TRUE(portA && portB);
  WireDevice owner(portA, authority_);
  owner.signUp("owner@example.com");
  WireDevice tablet(portB, authority_);
  const Json signedIn = tablet.request("signIn", {{"email", "owner@example.com"}, {"password", "secret-pass"}});
  ASSERT_EQ(WireDevice::code(signedIn), "ok") << signedIn.dump();
  tablet.token = signedIn["result"]["idToken"];
  const std::string till = "businesses/" + owner.uid + "/devices/till1";
  ASSERT_EQ(WireDevice::code(tablet.request("commit", {{"writes", setWrite(till, Json::object())}})), "ok");

  ASSERT_EQ(WireDevice::code(owner.request("signOut", {{"refreshToken", signedIn["result"]["refreshToken"]}})), "ok");
  EXPECT_EQ(WireDevice::code(tablet.request("get", {{"path", till}})), "unauthenticated");
  EXPECT_EQ(WireDevice::code(owner.request("get", {{"path", till}})), "ok");
}

TEST_F(CloudServerProcessTest, RefusesOversizedAndForeignMessagesAndAnswersHealth) {
  ServerProcess server;
  const quint16 port = startServer(server);
  ASSERT_NE(port, 0);

  WireDevice device(port, authority_);
  ASSERT_TRUE(device.connected());
  const Json unknown = device.sendRaw(R"({"v":2,"id":9,"op":"get","args":{"path":"a/b"}})", 9);
  EXPECT_EQ(WireDevice::code(unknown), "unsupported-version");
  const Json malformed = device.sendRaw(R"({"v":1,"id":10,"op":"get","args":{"path":"a/.."}})", 10);
  EXPECT_EQ(WireDevice::code(malformed), "invalid-argument");

  // Over the limit: the connection is closed as too big, before the message is read.
  device.sendText(QString(kTestMessageLimit + 1, QLatin1Char('x')));
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.closeCode.has_value(); }, kWaitMs));
  EXPECT_EQ(*device.closeCode, QWebSocketProtocol::CloseCodeTooMuchData);

  // The health endpoint answers on the same TLS port, and the server still serves.
  QSslSocket health;
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates({authority_});
  health.setSslConfiguration(tls);
  health.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
  ASSERT_TRUE(health.waitForEncrypted(kWaitMs)) << health.errorString().toStdString();
  health.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  QByteArray reply;
  (void)QTest::qWaitFor(
      [&] {
        reply += health.readAll();
        return health.state() == QAbstractSocket::UnconnectedState || reply.contains("}");
      },
      kWaitMs);
  EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK")) << reply.toStdString();
  EXPECT_TRUE(reply.contains("\"status\":\"ok\"")) << reply.toStdString();

  WireDevice next(port, authority_);
  EXPECT_TRUE(next.connected());
}

// CPU seconds the process has used, from /proc.
double cpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Idle connections past the open-file limit neither make the server spin nor stop it accepting:
// over its cap (the limit less what it keeps for itself, and a quarter of that before signing in)
// they are closed at once, those that never sign in are closed after their time-out, and the next
// device is served.
TEST_F(CloudServerProcessTest, IdleConnectionsPastTheFileLimitNeitherSpinNorStopTheServer) {
  if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty()) GTEST_SKIP() << "prlimit is missing";
  // Longer than dialling all 200 takes under the sanitizers, so no room frees up meanwhile.
  constexpr int kSignInTimeoutSeconds = 20;
  ServerProcess server;
  const quint16 port = startServer(server, 0, Json{{"limits", {{"signInTimeoutSeconds", kSignInTimeoutSeconds}}}}, 160);
  ASSERT_NE(port, 0);
  EXPECT_TRUE(server.output().contains("serving at most 32 connections, 8 of them before signing in"))
      << server.output().toStdString();

  std::vector<std::unique_ptr<WireDevice>> idle;
  int served = 0;
  for (int i = 0; i < 200; ++i) {
    idle.push_back(std::make_unique<WireDevice>(port, authority_));
    served += idle.back()->connected();
  }
  EXPECT_EQ(served, 8);
  const double before = cpuSeconds(server.pid());
  QTest::qWait(1000);
  const double used = cpuSeconds(server.pid()) - before;
  EXPECT_LT(used, 0.5) << "the server used " << used << " s of CPU in one idle second";

  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::none_of(idle.begin(), idle.end(), [](const auto& device) { return device->connected(); });
      },
      kSignInTimeoutSeconds * 1000 + kWaitMs))
      << "connections that never signed in were kept";
  WireDevice next(port, authority_);
  ASSERT_TRUE(next.connected()) << server.output().toStdString();
  next.signUp("owner@example.com");
}

}  // namespace
}  // namespace quorvel::cloudserver
