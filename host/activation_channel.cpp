#include "activation_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvel::host {
namespace {

constexpr QByteArrayView activateMessage = "activate\n";
// A peer that keeps a connection open without finishing its message is cut off after this.
constexpr int idleLimitMs = 2000;

}  // namespace

ActivationServer::ActivationServer(std::function<void()> onActivate, QObject* parent)
    : QObject(parent), onActivate_(std::move(onActivate)), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &ActivationServer::accept);
}

ActivationServer::~ActivationServer() = default;

bool ActivationServer::listen(const QString& channel) {
  // The guard is held, so a channel left behind by a crashed copy can be cleared safely.
  QLocalServer::removeServer(channel);
  return server_->listen(channel);
}

void ActivationServer::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    QTimer::singleShot(idleLimitMs, socket, [socket] { socket->abort(); });
    read(socket);
  }
}

void ActivationServer::read(QLocalSocket* socket) {
  if (socket->bytesAvailable() < activateMessage.size()) return;
  const QByteArray received = socket->read(activateMessage.size());
  const bool isActivate = received == activateMessage && socket->bytesAvailable() == 0;
  socket->abort();
  if (isActivate && onActivate_) onActivate_();
}

bool sendActivation(const QString& channel, std::chrono::milliseconds timeout) {
#ifdef _WIN32
  // Windows lets a process take the foreground only when the one in front allows it.
  AllowSetForegroundWindow(ASFW_ANY);
#endif
  QLocalSocket socket;
  socket.connectToServer(channel);
  if (!socket.waitForConnected(int(timeout.count()))) return false;
  socket.write(activateMessage.data(), activateMessage.size());
  const bool written = socket.waitForBytesWritten(int(timeout.count()));
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(int(timeout.count()));
  return written;
}

}  // namespace quorvel::host
