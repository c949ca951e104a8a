// Tills of one restaurant on quorvel-cloud processes: the app's own cloud layer (documents,
// listeners, transactions, accounts, uploads, functions) connected over WebSockets with TLS,
// exactly as the till runs it with a cloud address.

#include "server_process_fixture.h"

#include "support/run_task.h"

#include "core/data/firebase/cloud_app.h"
#include "core/data/remote/cloud_address.h"
#include "core/data/remote/cloud_connection.h"
#include "core/data/remote/remote_cloud.h"
#include "core/errors/error_types.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <vector>

#include <csignal>
#include <sys/types.h>

namespace quorvel::cloudserver {
namespace {

using cloud::CloudApp;
using cloud::DocumentReference;
using cloud::DocumentSnapshot;
using cloud::Transaction;
using cloud::Value;
using cloud::ValueMap;
using quorvel::testing::runTask;

template <class T>
std::string failureCode(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const CloudException& error) {
    return error.code();
  } catch (const AuthException& error) {
    return error.code();
  }
  return "ok";
}

ValueMap one(std::string key, Value value) {
  ValueMap map;
  map.set(std::move(key), std::move(value));
  return map;
}

// Adds one to "count" from what it read in the same attempt.
QCoro::Task<void> addOne(Transaction& tx, DocumentReference document) {
  const DocumentSnapshot read = co_await tx.get(document);
  const std::int64_t count = read.get("count") ? read.get("count")->asInteger() : 0;
  tx.set(document, one("count", count + 1));
}

// What one listener heard.
struct Heard {
  std::vector<DocumentSnapshot> snapshots;
  std::vector<std::string> errors;
  cloud::ListenerRegistration registration;

  void listen(const DocumentReference& document) {
    registration = document.listen([this](const DocumentSnapshot& s) { snapshots.push_back(s); },
                                   [this](std::exception_ptr error) {
                                     try {
                                       std::rethrow_exception(error);
                                     } catch (const CloudException& e) {
                                       errors.push_back(e.code());
                                     } catch (...) {
                                       errors.push_back("other");
                                     }
                                   });
  }
  bool hears(const std::function<bool(const DocumentSnapshot&)>& wanted) {
    return QTest::qWaitFor([&] { return !snapshots.empty() && wanted(snapshots.back()); }, kWaitMs);
  }
};

class RemoteTillTest : public CloudServerProcessTest {
 protected:
  std::shared_ptr<CloudApp> till(quint16 port, std::unique_ptr<cloud::SessionKeeper> keeper = nullptr) {
    auto app = cloud::connectRemoteCloud(QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(port)), {authority_},
                                         std::move(keeper));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->online(); }, kWaitMs)) << "the till never reached its cloud";
    return app;
  }
  static std::string signUp(CloudApp& app, const std::string& email) {
    return runTask(app.auth()->createUserWithEmailAndPassword(email, "secret-pass")).uid;
  }
};

TEST_F(RemoteTillTest, TillsOnTwoServersShareDocumentsListenersAndTransactions) {
  ServerProcess a;
  ServerProcess b;
  const quint16 portA = startServer(a);
  const quint16 portB = startServer(b);
  ASSERT_TRUE(portA && portB);
  auto owner = till(portA);
  auto staff = till(portB);
  auto stranger = till(portB);
  const std::string ownerUid = signUp(*owner, "owner@example.com");
  const std::string staffUid = signUp(*staff, "staff@example.com");
  signUp(*stranger, "stranger@example.com");

  const std::string business = "businesses/" + ownerUid;
  runTask(owner->firestore()->doc(business + "/members/" + staffUid).set(one("status", "active")));

  // Typed values cross unchanged: null apart from absent, whole numbers apart from reals, key order.
  const ValueMap written{{"name", "Front till"}, {"seats", 4}, {"rate", 4.0}, {"note", nullptr},
                         {"opened", cloud::FieldValue::serverTimestamp()}};
  const auto ownerTill = owner->firestore()->doc(business + "/devices/till1");
  const auto staffTill = staff->firestore()->doc(business + "/devices/till1");
  Heard heard;
  heard.listen(staffTill);
  ASSERT_TRUE(heard.hears([](const DocumentSnapshot& s) { return !s.exists() && !s.metadata().fromCache; }));
  runTask(ownerTill.set(written));
  ASSERT_TRUE(heard.hears([](const DocumentSnapshot& s) { return s.exists(); })) << "server B never told the staff till";
  const ValueMap seen = *heard.snapshots.back().data();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.entries()[0].key, "name");
  EXPECT_EQ(seen.at("seats"), Value(4));
  EXPECT_EQ(seen.at("rate"), Value(4.0));
  EXPECT_TRUE(seen.at("note").isNull());
  EXPECT_TRUE(seen.at("opened").isTimestamp());
  EXPECT_EQ(runTask(staffTill.get()).data(), seen);

  // A stranger is refused exactly as in process, for reads, writes and listeners.
  const auto strangersView = stranger->firestore()->doc(business + "/devices/till1");
  EXPECT_EQ(failureCode(strangersView.get()), "permission-denied");
  EXPECT_EQ(failureCode(strangersView.set(one("name", "Mine"))), "permission-denied");
  Heard refused;
  refused.listen(strangersView);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !refused.errors.empty(); }, kWaitMs));
  EXPECT_EQ(refused.errors, std::vector<std::string>{"permission-denied"});

  // Transactions from both tills at once: contention re-runs them, no increment is lost. (Each
  // round lets at least one commit, so four fit in the five attempts a transaction has.)
  const auto counter = owner->firestore()->doc(business + "/devices/counter");
  const auto staffCounter = staff->firestore()->doc(business + "/devices/counter");
  std::vector<QCoro::Task<void>> running;
  for (int i = 0; i < 2; ++i) {
    running.push_back(owner->firestore()->runTransaction([counter](Transaction& tx) { return addOne(tx, counter); }));
    running.push_back(
        staff->firestore()->runTransaction([staffCounter](Transaction& tx) { return addOne(tx, staffCounter); }));
  }
  for (auto& task : running) runTask(std::move(task));
  EXPECT_EQ(runTask(counter.get()).get("count"), Value(4));

  // Uploads and functions go through the same connection with the caller's token.
  const auto stored = runTask(owner->storage()->putData(business + "/menu-import-temp/menu.txt", "Soup 4.50", "text/plain"));
  EXPECT_EQ(stored.size, 9);
  EXPECT_EQ(failureCode(stranger->storage()->putData(business + "/menu-import-temp/x.txt", "x", "text/plain")),
            "permission-denied");
  const auto token = runTask(owner->auth()->idToken());
  const auto answer = runTask(owner->functions()->post("noSuchFunction", R"({"data":{}})", token, std::chrono::seconds(10)));
  EXPECT_EQ(answer.status, 404);
}

TEST_F(RemoteTillTest, ATillWhoseServerDiesGoesOfflineAndResumesItsListenersWhenItReturns) {
  ServerProcess a;
  ServerProcess b;
  const quint16 portA = startServer(a);
  const quint16 portB = startServer(b);
  ASSERT_TRUE(portA && portB);
  auto front = till(portA);
  auto bar = till(portB);
  const std::string uid = signUp(*front, "owner@example.com");
  runTask(bar->auth()->signInWithEmailAndPassword("owner@example.com", "secret-pass"));
  const std::string path = "businesses/" + uid + "/devices/till1";
  runTask(front->firestore()->doc(path).set(one("name", "Front")));

  Heard heard;
  heard.listen(front->firestore()->doc(path));
  ASSERT_TRUE(heard.hears([](const DocumentSnapshot& s) { return s.exists() && !s.metadata().fromCache; }));

  a.kill();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !front->online(); }, kWaitMs));
  // Offline: writes fail at once, reads come from the cache.
  EXPECT_EQ(failureCode(front->firestore()->doc(path).set(one("name", "Lost"))), "unavailable");
  EXPECT_EQ(runTask(front->firestore()->doc(path).get()).get("name"), Value("Front"));

  // Meanwhile the other till writes through the other server; the first server comes back on its
  // port, the till dials again by itself and its listener hears what it missed.
  runTask(bar->firestore()->doc(path).set(one("name", "Changed while away")));
  ServerProcess again;
  ASSERT_EQ(startServer(again, portA), portA);
  ASSERT_TRUE(QTest::qWaitFor([&] { return front->online(); }, kWaitMs)) << "the till never dialled again";
  EXPECT_TRUE(heard.hears([](const DocumentSnapshot& s) {
    return !s.metadata().fromCache && s.get("name") && *s.get("name") == Value("Changed while away");
  }));
  EXPECT_TRUE(heard.errors.empty());
}

// A commit sent just before its server went down is not lost with the answer: once the till has
// dialled again (to another instance on the same database, as behind a balancer) it is sent once
// more under the same id, and applied once.
TEST_F(RemoteTillTest, ACommitWhoseAnswerWasLostIsSentAgainOverTheNextConnection) {
  ServerProcess a;
  const quint16 port = startServer(a);
  ASSERT_TRUE(port);
  auto front = till(port);
  const std::string uid = signUp(*front, "owner@example.com");
  const auto counter = front->firestore()->doc("businesses/" + uid + "/devices/counter");
  runTask(counter.set(one("count", 0)));

  // The server stops answering with the commit on its way, and dies.
  ASSERT_EQ(::kill(pid_t(a.pid()), SIGSTOP), 0);
  auto commit = counter.update(one("count", cloud::FieldValue::increment(std::int64_t(1))));
  QTest::qWait(300);
  a.kill();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !front->online(); }, kWaitMs));
  ServerProcess b;
  ASSERT_EQ(startServer(b, port), port);
  EXPECT_NO_THROW(runTask(std::move(commit)));
  EXPECT_EQ(runTask(counter.get()).get("count"), Value(1));
}

TEST_F(RemoteTillTest, ATillKeepsItsSignInBetweenRunsUntilTheSessionEnds) {
  ServerProcess server;
  const quint16 port = startServer(server);
  ASSERT_NE(port, 0);
  const QString sessionFile = folder_.filePath(QStringLiteral("till/cloud-session"));
  ASSERT_TRUE(QDir().mkpath(folder_.filePath(QStringLiteral("till"))));
  std::string uid;
  {
    auto first = till(port, cloud::fileSessionKeeper(sessionFile));
    uid = signUp(*first, "owner@example.com");
  }
  // The kept session signs the till in; nobody else may read it.
  ASSERT_TRUE(QFile::exists(sessionFile));
  EXPECT_FALSE(QFileInfo(sessionFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
  auto second = till(port, cloud::fileSessionKeeper(sessionFile));
  runTask(second->auth()->restoreKeptSession());
  ASSERT_TRUE(second->auth()->currentUser().has_value());
  EXPECT_EQ(second->auth()->currentUser()->uid, uid);
  runTask(second->firestore()->doc("businesses/" + uid).set(one("name", "Corner Cafe")));

  // Ended from elsewhere (the owner signing that till out from another device): the next start
  // finds it ended, starts signed out and forgets it.
  const auto kept = cloud::fileSessionKeeper(sessionFile)->loadRefreshToken();
  ASSERT_TRUE(kept.has_value());
  {
    auto link = std::make_shared<cloud::NetworkLink>();
    auto connection = cloud::CloudConnection::open(QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(port)), link,
                                                   {authority_});
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->online(); }, kWaitMs));
    runTask(cloud::RemoteAccountService(connection).endSession(*kept));
  }
  auto third = till(port, cloud::fileSessionKeeper(sessionFile));
  runTask(third->auth()->restoreKeptSession());
  EXPECT_FALSE(third->auth()->currentUser().has_value());
  EXPECT_FALSE(QFile::exists(sessionFile));
  EXPECT_EQ(failureCode(second->firestore()->doc("businesses/" + uid).get()), "permission-denied");
}

// As a restaurant would: the owner registers on one till, a staff member joins with the join code
// and an invite on another, confirms the mail's link and is approved, all through one cloud.
TEST_F(RemoteTillTest, TwoTillsOnOneCloudRunTheStaffScenario) {
  ServerProcess server;
  const quint16 port = startServer(server);
  ASSERT_NE(port, 0);
  QProcess scenario;
  scenario.start(QStringLiteral(QUORVEL_STAFF_SCENARIO),
                 {folder_.filePath(QStringLiteral("scenario")), QStringLiteral("--cloud"),
                  QStringLiteral("wss://127.0.0.1:%1/").arg(port), QStringLiteral("--cloud-ca"),
                  folder_.filePath(QStringLiteral("cert.pem")), QStringLiteral("--mail"),
                  folder_.filePath(QStringLiteral("mail"))});
  ASSERT_TRUE(scenario.waitForFinished(180'000));
  const QString errors = QString::fromUtf8(scenario.readAllStandardError());
  const QString said = QString::fromUtf8(scenario.readAllStandardOutput());
  ASSERT_EQ(scenario.exitCode(), 0) << said.toStdString() << errors.toStdString() << server.output().toStdString();
  const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("join code: QRV-CC-"))) << lines[0].toStdString();
  EXPECT_EQ(lines.mid(2), (QStringList{
                              QStringLiteral("joined Corner Cafe: unverified"),
                              QStringLiteral("after confirming the mail: awaitingApproval"),
                              QStringLiteral("after approval: working"),
                              QStringLiteral("second join: Invite code is invalid or has expired."),
                          }));
  // Nothing of the restaurant was kept on the tills' own disk: it lives in the cloud.
  EXPECT_FALSE(QFile::exists(folder_.filePath(QStringLiteral("scenario/cloud.sqlite"))));
}

// A person who forgot the password follows the reset mail's link to the server's own form; the
// new password works, the old one and the link do not, and the till signed in before is out.
TEST_F(RemoteTillTest, APasswordResetMailLeadsToTheServersFormWhichChangesThePassword) {
  ServerProcess server;
  const quint16 port = startServer(server);
  ASSERT_NE(port, 0);
  auto front = till(port);
  const std::string uid = signUp(*front, "owner@example.com");
  auto phone = till(port);
  runTask(phone->auth()->sendPasswordResetEmail("Owner@Example.com"));

  const QDir mails(folder_.filePath(QStringLiteral("mail")));
  QStringList found;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !(found = mails.entryList({QStringLiteral("*reset-password*.txt")}, QDir::Files)).isEmpty(); },
      kWaitMs));
  QFile file(mails.filePath(found[0]));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.startsWith(QStringLiteral("To: owner@example.com\n"))) << text.toStdString();
  const QUrl link(QRegularExpression(QStringLiteral("https://\\S+")).match(text).captured(0));
  ASSERT_EQ(link.port(), port) << text.toStdString();

  QNetworkAccessManager network;
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates({authority_});
  const auto exchange = [&](const QUrl& url, const std::optional<QByteArray>& form) {
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = form ? network.post(request, *form) : network.get(request);
    EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, kWaitMs));
    const auto answer = std::pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                  QString::fromUtf8(reply->readAll()));
    reply->deleteLater();
    return answer;
  };
  const auto [formStatus, formPage] = exchange(link, std::nullopt);
  EXPECT_EQ(formStatus, 200);
  EXPECT_TRUE(formPage.contains(QStringLiteral("Choose a new password"))) << formPage.toStdString();

  const QString code = QUrlQuery(link).queryItemValue(QStringLiteral("code"));
  QUrlQuery form;
  form.addQueryItem(QStringLiteral("code"), code);
  form.addQueryItem(QStringLiteral("password"), QStringLiteral("new secret pass"));
  form.addQueryItem(QStringLiteral("confirmation"), QStringLiteral("new secret pass"));
  QUrl reset = link;
  reset.setQuery(QString());
  const auto [changedStatus, changedPage] = exchange(reset, form.toString(QUrl::FullyEncoded).toUtf8());
  EXPECT_EQ(changedStatus, 200) << changedPage.toStdString();
  EXPECT_TRUE(changedPage.contains(QStringLiteral("Your password is changed."))) << changedPage.toStdString();
  EXPECT_EQ(exchange(reset, form.toString(QUrl::FullyEncoded).toUtf8()).first, 400) << "the link works once";

  EXPECT_EQ(runTask(phone->auth()->signInWithEmailAndPassword("owner@example.com", "new secret pass")).uid, uid);
  EXPECT_EQ(failureCode(till(port)->auth()->signInWithEmailAndPassword("owner@example.com", "secret-pass")),
            "invalid-credential");
  // The till signed in with the old password has lost its session.
  EXPECT_EQ(failureCode(front->firestore()->doc("businesses/" + uid).get()), "permission-denied");
}

TEST_F(RemoteTillTest, ARequestOverTheCloudsLimitIsRefusedAndTheTillCarriesOn) {
  ServerProcess server;
  const quint16 port = startServer(server);
  ASSERT_NE(port, 0);
  auto app = till(port);
  const std::string uid = signUp(*app, "owner@example.com");
  const auto document = app->firestore()->doc("businesses/" + uid);
  EXPECT_EQ(failureCode(document.set(one("notes", std::string(kTestMessageLimit, 'x')))), "resource-exhausted");
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->online(); }, kWaitMs));
  runTask(document.set(one("notes", "short")));
  EXPECT_EQ(runTask(document.get()).get("notes"), Value("short"));
}

}  // namespace
}  // namespace quorvel::cloudserver
