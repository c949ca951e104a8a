#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: records each request and answers from a script,
// one answer per request, closing the connection after each; a "hang" answer never replies.

#include <QByteArray>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <vector>

namespace quorvel::testing {

class LoopbackHttpServer {
 public:
  struct Request {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
  };
  struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool hang = false;
  };

  LoopbackHttpServer();
  quint16 port() const { return server_.serverPort(); }
  QByteArray baseAddress() const;  // "http://127.0.0.1:<port>/functions/"
  void answer(Answer answer) { script_.push_back(std::move(answer)); }
  const std::vector<Request>& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket);

  QTcpServer server_;
  std::deque<Answer> script_;
  std::vector<Request> requests_;
};

}  // namespace quorvel::testing
