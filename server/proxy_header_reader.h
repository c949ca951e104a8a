#pragma once

// Reads the PROXY header a trusted balancer sends at the start of a connection, straight from
// the accepted socket's descriptor and no further than the header's last byte, so the TLS
// handshake that follows finds its own bytes still unread. It never waits on the peer: it reads
// what has come each time more comes, and gives up at its deadline.

#include "proxy_header.h"

#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace quorvel::cloudserver {

class ProxyHeaderReader : public QObject {
  Q_OBJECT

 public:
  // The whole header; the descriptor is the callee's from here.
  using Read = std::function<void(qintptr descriptor, const ProxyHeader& header)>;
  // Why no header could be read; the descriptor is closed already.
  using Failed = std::function<void(const QString& why)>;

  // Takes over `descriptor`. Exactly one of `read` and `failed` is called, from the event loop,
  // and the reader then deletes itself; deleted before that, it closes the descriptor.
  ProxyHeaderReader(qintptr descriptor, std::chrono::milliseconds timeout, Read read, Failed failed,
                    QObject* parent = nullptr);
  ~ProxyHeaderReader() override;

 private:
  void onReadable();
  void fail(const QString& why);
  // Stops watching the descriptor; the reader is done with it.
  void stop();

  qintptr descriptor_;
  QSocketNotifier* notifier_;
  Read read_;
  Failed failed_;
  QByteArray received_;
  bool done_ = false;
};

}  // namespace quorvel::cloudserver
