#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace quorvel::host {

// The running copy's ear for a second copy: it accepts one fixed message, "activate", and then
// brings its window forward. Anything else is dropped unread, so the channel can do nothing more.
class ActivationServer final : public QObject {
  Q_OBJECT
 public:
  explicit ActivationServer(std::function<void()> onActivate, QObject* parent = nullptr);
  ~ActivationServer() override;

  // Starts listening on `channel` (a name the guard gives); false when that fails.
  bool listen(const QString& channel);

 private:
  void accept();
  void read(QLocalSocket* socket);

  std::function<void()> onActivate_;
  QLocalServer* server_;
};

// Asks the running copy on `channel` to come forward; true when the message was delivered.
bool sendActivation(const QString& channel, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

}  // namespace quorvel::host
