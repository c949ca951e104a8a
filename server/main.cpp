// quorvel-cloud: the shared cloud for a restaurant's devices.
//   quorvel-cloud --config /etc/quorvel-cloud/config.json            serve
//   quorvel-cloud --config /etc/quorvel-cloud/config.json --init-db  create the schema and the signing key

#include "cloud_server.h"
#include "server_config.h"
#include "server_mail.h"

#include "core/data/firebase/backend_functions.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/postgres/postgres_account_records.h"
#include "core/data/postgres/postgres_document_storage.h"
#include "core/data/postgres/postgres_upload_storage.h"
#include "core/reporting/error_reporter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>
#include <iostream>

using namespace quorvel;

namespace {

void say(const QString& text) { ErrorReporter::deviceLog(QStringLiteral("quorvel-cloud: ") + text); }

// What the mails' links begin with: the configured address, or this server as it listens.
QString mailLinkAddress(const cloudserver::ServerConfig& config, const QHostAddress& address, quint16 port) {
  if (!config.mail.linkAddress.isEmpty()) return config.mail.linkAddress;
  QString host = address.toString();
  if (address == QHostAddress::AnyIPv4 || address == QHostAddress::Any) host = QStringLiteral("127.0.0.1");
  else if (address == QHostAddress::AnyIPv6) host = QStringLiteral("::1");
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
  return QStringLiteral("https://%1:%2").arg(host).arg(port);
}

// Each connection holds an open file: the soft limit is raised as far as the hard one allows
// (the service unit sets both).
void raiseFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &files) != 0) say(QStringLiteral("could not raise the open-file limit"));
}

std::optional<cloudserver::SmtpRelay> smtpRelay(const cloudserver::ServerConfig& config) {
  if (!config.mail.smtp) return std::nullopt;
  const auto& given = *config.mail.smtp;
  cloudserver::SmtpRelay relay;
  relay.url = given.url;
  relay.from = given.from;
  relay.username = given.username;
  if (!given.passwordFile.isEmpty()) relay.password = cloudserver::readSmtpPassword(given.passwordFile);
  relay.certificateAuthority = given.certificateAuthority.toStdString();
  return relay;
}

int run(QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The shared cloud for a restaurant's tills."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("config"), QStringLiteral("The configuration file."), QStringLiteral("file")});
  parser.addOption({QStringLiteral("init-db"),
                    QStringLiteral("Create the database schema and the signing key file when missing, then exit.")});
  parser.process(app);
  if (!parser.isSet(QStringLiteral("config"))) {
    std::cerr << "quorvel-cloud: --config <file> is required\n";
    return 2;
  }
  const auto config = cloudserver::ServerConfig::load(parser.value(QStringLiteral("config")));

  if (parser.isSet(QStringLiteral("init-db"))) {
    cloud::PostgresDocumentStorage::createSchema(config.database);
    cloud::PostgresAccountRecords::createSchema(config.database);
    cloud::PostgresUploadStorage::createSchema(config.database);
    if (cloudserver::createSigningKey(config.signingKeyFile)) say(QStringLiteral("created a new signing key file"));
    say(QStringLiteral("the database schema is ready"));
    return 0;
  }

  raiseFileLimit();
  cloud::AccountStoreOptions accounts;
  accounts.tokenSigningKey = cloudserver::readSigningKey(config.signingKeyFile);
  accounts.accountsPerSourcePerHour = config.limits.accountsPerAddressPerHour;
  // Accounts, sessions, mail codes and uploaded files live in the database beside the documents,
  // so every instance on it answers for every device and a restart forgets nothing.
  auto accountStore = cloud::AccountStore::onRecords(
      std::move(accounts), std::make_unique<cloud::PostgresAccountRecords>(config.database));
  auto backend = cloud::CloudBackend::create(std::move(accountStore),
                                             std::make_unique<cloud::PostgresDocumentStorage>(
                                                 config.database, cloud::PostgresDocumentStorage::Accounts::beside),
                                             std::make_unique<cloud::PostgresUploadStorage>(config.database));
  backend->functions()->setAddressLookup(config.addressLookup);
  const auto tls = cloudserver::CloudServer::tlsFromFiles(config.certificateFile, config.keyFile);
  cloudserver::CloudServer server(backend, config.maxMessageBytes, config.limits);
  server.readProxyHeadersFrom(config.proxyProtocolFrom);
  if (!config.proxyProtocolFrom.empty()) {
    QStringList balancers;
    for (const QHostAddress& balancer : config.proxyProtocolFrom) balancers << balancer.toString();
    say(QStringLiteral("connections from %1 begin with a PROXY header").arg(balancers.join(QStringLiteral(", "))));
  }
  QHostAddress address;
  if (!address.setAddress(config.listenAddress)) {
    std::cerr << "quorvel-cloud: the listen address is not an IP address\n";
    return 2;
  }
  if (!server.listen(address, config.port, tls)) {
    say(QStringLiteral("cannot listen on port %1: %2").arg(config.port).arg(server.errorString()));
    return 1;
  }
  cloudserver::ServerMail mail(mailLinkAddress(config, address, server.port()), config.mail.folder, smtpRelay(config));
  mail.deliverFor(backend->accounts());
  say(config.mail.smtp ? QStringLiteral("account mails go through the SMTP relay")
                       : QStringLiteral("account mails are kept as files in %1").arg(config.mail.folder));
  // The line the tests and the service manager wait for.
  say(QStringLiteral("serving at most %1 connections, %2 of them before signing in")
          .arg(cloudserver::connectionCap(config.limits))
          .arg(cloudserver::unprovenCap(config.limits)));
  say(QStringLiteral("listening on port %1").arg(server.port()));
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's own event loop rather than glib's: glib's goes through every socket it watches each time
  // one is watched or no longer is, as each write to a device arms and disarms its socket's write
  // notifier; with a thousand idle connections open that took a tenth of the loop's time and held
  // back the snapshots to the devices. Qt's finds a socket's notifiers by a hash.
  qputenv("QT_NO_GLIB", "1");
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("quorvel-cloud"));
  try {
    return run(app);
  } catch (const std::exception& error) {
    say(QStringLiteral("stopped: %1").arg(QString::fromUtf8(error.what())));
    return 1;
  }
}
