/*
 * Runs a small HTTP server on the local machine that answers geocoder searches with canned
 * replies. Each connection collects its request until the headers are complete, the search text is
 * taken from the request line and recorded, and cannedFor picks the status and body. The reply is
 * written and the connection closed, one request to a connection. It works on signals, so the
 * thread that made it needs a running event loop.
 */
#include "support/fake_photon.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace quorvel::testing {

namespace {

// The properties are JSON text pasted in unchanged, and every feature shares one point, longitude
// first.
QByteArray feature(const char* properties) {
  return QByteArray(R"({"type":"Feature","geometry":{"type":"Point","coordinates":[-0.1,51.5]},"properties":)") +
         properties + "}";
}

QByteArray collection(const QList<QByteArray>& features) {
  return R"({"type":"FeatureCollection","features":[)" + features.join(',') + "]}";
}

struct Canned {
  int status = 200;
  QByteArray body;
  bool hang = false;
};

// Addresses match by how the search starts, so a longer text still finds them, while the failure
// words must match whole. Case and outer spaces do not matter.
Canned cannedFor(const QString& search) {
  const QString q = search.trimmed().toLower();
  if (q.startsWith(QLatin1String("10 downing")))
    return {200, collection({feature(R"({"osm_type":"N","osm_id":1879842,"housenumber":"10","street":"Downing Street",
      "postcode":"SW1A 2AA","city":"London","district":"Westminster","state":"England","country":"United Kingdom",
      "countrycode":"GB","type":"house"})")})};
  if (q.startsWith(QLatin1String("high street")))
    return {200, collection({feature(R"({"osm_type":"W","osm_id":4242,"name":"High Street","postcode":"OX1 4AA",
               "city":"Oxford","country":"United Kingdom","type":"street"})"),
                             feature(R"({"osm_type":"N","osm_id":77,"housenumber":"52","street":"High Street",
               "city":"Oxford","country":"United Kingdom","type":"house"})"),
                             feature(R"({"type":"house","name":"no id"})")})};
  if (q.startsWith(QLatin1String("the ritz")))
    return {200, collection({feature(R"({"osm_type":"W","osm_id":31,"name":"The Ritz","city":"London",
               "postcode":"W1J 9BR","country":"United Kingdom","type":"house"})")})};
  if (q.startsWith(QStringLiteral("北京")))
    return {200, collection({feature(R"({"osm_type":"R","osm_id":912940,"name":"北京饭店","street":"长安街",
               "housenumber":"1","city":"北京市","country":"中国","type":"house"})")})};
  if (q == QLatin1String("broken")) return {200, "<html>not json"};
  if (q == QLatin1String("fail")) return {500, R"({"message":"internal error"})"};
  if (q == QLatin1String("hang")) return {200, {}, true};
  return {200, collection({})};
}

}  // namespace

FakePhoton::FakePhoton() {
  // No port is named, so the system picks a free one; searchAddress reads it back.
  server_.listen(QHostAddress::LocalHost);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(&server_);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        QByteArray buffered = socket->property("buffered").toByteArray() + socket->readAll();
        socket->setProperty("buffered", buffered);
        // A request can arrive in pieces, so nothing is answered before the blank line that ends
        // the headers.
        if (!buffered.contains("\r\n\r\n")) return;
        const QByteArray target = buffered.left(buffered.indexOf("\r\n")).split(' ').value(1);
        const QUrl url(QString::fromUtf8(target));
        const QString search = QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        // Recorded before the answer is chosen, so searches that hang or fail are kept too.
        searches_.append(search);
        const Canned answer = url.path() == QLatin1String("/api") ? cannedFor(search) : Canned{404, "{}"};
        // The socket stays open without a reply, leaving the client to wait.
        if (answer.hang) return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Canned\r\n";
        reply += "Content-Type: application/json; charset=utf-8\r\n";
        reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        // Closes only after the pending reply has been written out.
        socket->disconnectFromHost();
      });
    }
  });
}

QString FakePhoton::searchAddress() const {
  return QStringLiteral("http://127.0.0.1:%1/api").arg(server_.serverPort());
}

}  // namespace quorvel::testing
