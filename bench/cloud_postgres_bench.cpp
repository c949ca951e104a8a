// The engine with its documents in PostgreSQL, as the shared cloud's instances run it, on a
// private PostgreSQL started for the run (fsync off, as in the tests: the figures compare the
// engine's own cost with the database's, not the disk).
// Figures: a device's document write round trip through the engine beside a bare libpq INSERT
// and COMMIT of the same bytes on the same database; through quorvel-cloud (the server in this
// process, the device over a WebSocket with TLS on loopback) beside that INSERT and COMMIT plus a
// WebSocket+TLS echo of a message as large as the write's on the same loopback; and the time from a
// commit to the last of 50 listening devices hearing it, the devices spread over two instances
// on one database, beside the same 50 devices on one in-memory store.
#include "interleaved.h"

#include "cloud_server.h"

#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/value_json.h"
#include "core/data/postgres/postgres_connection.h"
#include "core/data/postgres/postgres_account_records.h"
#include "core/data/postgres/postgres_document_storage.h"
#include "core/data/postgres/postgres_upload_storage.h"
#include "core/data/remote/remote_cloud.h"
#include "server/test_certificate.h"
#include "support/private_postgres.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslServer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QTemporaryDir>

#include <sodium.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvel;
using namespace quorvel::cloud;

constexpr int kListeners = 50;

ValueMap dish(std::int64_t i) {
  return ValueMap{{"name", "Dish number " + std::to_string(i)}, {"basePrice", 12.5}, {"available", true},
                  {"description", std::string(120, 'd')}, {"position", i}};
}

std::shared_ptr<CloudClient> device(const std::shared_ptr<DocumentStore>& server) {
  return CloudClient::create(server, std::make_shared<NetworkLink>(),
                             [] { return MaybeAuth(RequestAuth{"u1", "u1@example.com", true}); });
}

// Devices listening to one document, counting who has heard the latest value.
struct Listeners {
  std::vector<std::shared_ptr<CloudClient>> devices;
  std::vector<ListenerRegistration> registrations;
  std::vector<std::int64_t> heard;

  void attach(const std::vector<std::shared_ptr<DocumentStore>>& servers) {
    heard.assign(kListeners, -1);
    for (int i = 0; i < kListeners; ++i) {
      devices.push_back(device(servers[std::size_t(i) % servers.size()]));
      registrations.push_back(devices.back()->doc("businesses/u1").listen(
          [this, i](const DocumentSnapshot& s) {
            if (!s.exists()) return;
            if (const auto position = s.get("position")) heard[std::size_t(i)] = position->asInteger();
          },
          [](std::exception_ptr) {}));
    }
  }
  bool allHeard(std::int64_t value) const {
    for (const auto h : heard)
      if (h != value) return false;
    return true;
  }
  void waitFor(std::int64_t value) const {
    QElapsedTimer timer;
    timer.start();
    while (!allHeard(value)) {
      if (timer.elapsed() > 10000) {
        std::fprintf(stderr, "listeners did not all hear the write\n");
        std::abort();
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }
};

void settleUntil(const std::function<bool()>& done, const char* what) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 20000) {
      std::fprintf(stderr, "%s did not happen\n", what);
      std::abort();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  auto* postgres = testing::PrivatePostgres::shared();
  if (!postgres) {
    std::printf("cloud on PostgreSQL: skipped (%s)\n", testing::PrivatePostgres::why().c_str());
    return 0;
  }
  const std::string connection = postgres->freshSchema();
  PostgresDocumentStorage::createSchema(connection);
  // Each part has only its own instances: another instance listening in this process would
  // charge its share of every commit's news to the figure measured, on the same thread.
  auto first = std::make_shared<DocumentStore>(std::make_unique<PostgresDocumentStorage>(connection));
  auto second = std::make_shared<DocumentStore>(std::make_unique<PostgresDocumentStorage>(connection));
  auto writer = device(first);

  auto bare = PostgresConnection::open(connection);
  bare->execScript("CREATE TABLE bare(path TEXT COLLATE \"C\" PRIMARY KEY, version BIGINT NOT NULL, data TEXT)");
  const std::string text = encodeDocument(dish(1));
  std::int64_t bareWrites = 0, engineWrites = 0;
  bench::interleave(
      "One document written by a device",
      {"bare libpq INSERT + COMMIT",
       [&] {
         bare->exec("BEGIN");
         bare->exec("INSERT INTO bare(path, version, data) VALUES ($1, $2, $3)"
                    " ON CONFLICT (path) DO UPDATE SET version = excluded.version, data = excluded.data",
                    {"businesses/u1/menuItems/d" + std::to_string(bareWrites % 500), std::to_string(bareWrites), text});
         bare->exec("COMMIT");
         ++bareWrites;
       },
       {}},
      {"device write through the engine on PostgreSQL",
       [&] {
         testing::runTask(
             writer->doc("businesses/u1/menuItems/d" + std::to_string(engineWrites % 500)).set(dish(engineWrites)));
         ++engineWrites;
       },
       {}},
      15, 20, 2.0);
  writer.reset();
  first.reset();
  second.reset();

  // quorvel-cloud on the same database, in this process; a device reaches it over a WebSocket
  // with TLS on loopback, signed in as the restaurant's owner.
  QTemporaryDir folder;
  if (!cloudserver::makeTestCertificate(folder.path())) {
    std::printf("through quorvel-cloud: skipped (openssl could not make a certificate)\n");
  } else {
    PostgresAccountRecords::createSchema(connection);
    PostgresUploadStorage::createSchema(connection);
    AccountStoreOptions options;
    options.tokenSigningKey = std::string(32, 'k');
    options.hashOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
    options.hashMemLimit = crypto_pwhash_MEMLIMIT_MIN;
    const auto backend = CloudBackend::create(
        AccountStore::onRecords(std::move(options), std::make_unique<PostgresAccountRecords>(connection)),
        std::make_unique<PostgresDocumentStorage>(connection, PostgresDocumentStorage::Accounts::beside),
        std::make_unique<PostgresUploadStorage>(connection));
    cloudserver::CloudServer server(backend, 0);
    if (!server.listen(QHostAddress::LocalHost, 0,
                       cloudserver::CloudServer::tlsFromFiles(folder.filePath(QStringLiteral("cert.pem")),
                                                              folder.filePath(QStringLiteral("key.pem"))))) {
      std::fprintf(stderr, "quorvel-cloud could not listen\n");
      return 1;
    }
    const auto remote = connectRemoteCloud(QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(server.port())),
                                           QSslCertificate::fromPath(folder.filePath(QStringLiteral("cert.pem"))));
    settleUntil([&] { return remote->online(); }, "the device reaching quorvel-cloud");
    const std::string owner =
        testing::runTask(remote->auth()->createUserWithEmailAndPassword("owner@example.com", "secret-pass")).uid;
    // The network's share: a WebSocket with TLS on the same loopback that echoes each message.
    QSslServer echoPort;
    QWebSocketServer echoSockets(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
    echoPort.setSslConfiguration(cloudserver::CloudServer::tlsFromFiles(folder.filePath(QStringLiteral("cert.pem")),
                                                                         folder.filePath(QStringLiteral("key.pem"))));
    QObject::connect(&echoPort, &QTcpServer::pendingConnectionAvailable, [&] {
      while (QTcpSocket* socket = echoPort.nextPendingConnection()) {
        // Sends without Nagle's algorithm, as quorvel-cloud's own connections do.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        echoSockets.handleConnection(socket);
      }
    });
    QObject::connect(&echoSockets, &QWebSocketServer::newConnection, [&] {
      while (QWebSocket* socket = echoSockets.nextPendingConnection()) {
        socket->setParent(&echoSockets);  // the server hands its sockets over; this frees them with it
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [socket](const QString& text) { socket->sendTextMessage(text); });
      }
    });
    echoPort.listen(QHostAddress::LocalHost, 0);
    QWebSocket echo;
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.setCaCertificates(QSslCertificate::fromPath(folder.filePath(QStringLiteral("cert.pem"))));
    echo.setSslConfiguration(trusting);
    int echoed = 0;
    QObject::connect(&echo, &QWebSocket::textMessageReceived, [&](const QString&) { ++echoed; });
    echo.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(echoPort.serverPort())));
    settleUntil([&] { return echo.state() == QAbstractSocket::ConnectedState; }, "the echo connection");
    // As large as a write's request: the document's text and the envelope around it.
    const QString echoMessage(int(text.size()) + 200, QLatin1Char('x'));

    std::int64_t remoteWrites = 0;
    bench::interleave(
        "One document written by a device through quorvel-cloud",
        {"WebSocket+TLS echo + bare libpq INSERT + COMMIT",
         [&] {
           const int before = echoed;
           echo.sendTextMessage(echoMessage);
           while (echoed == before) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
           bare->exec("BEGIN");
           bare->exec("INSERT INTO bare(path, version, data) VALUES ($1, $2, $3)"
                      " ON CONFLICT (path) DO UPDATE SET version = excluded.version, data = excluded.data",
                      {"businesses/u1/menuItems/d" + std::to_string(bareWrites % 500), std::to_string(bareWrites), text});
           bare->exec("COMMIT");
           ++bareWrites;
         },
         {}},
        {"device write over WebSocket+TLS to quorvel-cloud",
         [&] {
           testing::runTask(remote->firestore()
                                ->doc("businesses/" + owner + "/menuItems/d" + std::to_string(remoteWrites % 500))
                                .set(dish(remoteWrites)));
           ++remoteWrites;
         },
         {}},
        15, 20, 1.5);
  }

  first = std::make_shared<DocumentStore>(std::make_unique<PostgresDocumentStorage>(connection));
  second = std::make_shared<DocumentStore>(std::make_unique<PostgresDocumentStorage>(connection));
  writer = device(first);
  Listeners shared, alone;
  shared.attach({first, second});
  const auto memory = std::make_shared<DocumentStore>();
  alone.attach({memory});
  const auto memoryWriter = device(memory);
  std::int64_t sharedValue = 0, aloneValue = 0;
  bench::interleave(
      "From a commit to the last of 50 listening devices",
      {"50 devices on one in-memory store",
       [&] {
         testing::runTask(memoryWriter->doc("businesses/u1").set(dish(++aloneValue)));
         alone.waitFor(aloneValue);
       },
       {}},
      {"50 devices over two instances on PostgreSQL",
       [&] {
         testing::runTask(writer->doc("businesses/u1").set(dish(++sharedValue)));
         shared.waitFor(sharedValue);
       },
       {}},
      9, 5, 0);
  for (auto& registration : shared.registrations) registration.remove();
  for (auto& registration : alone.registrations) registration.remove();
  return bench::exitCode();
}
