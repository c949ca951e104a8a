#pragma once

// The till's own mail, for a till without a mail relay: every mail of the embedded accounts
// service is written as a file in "Quorvel Mail" under Documents (readable by its owner only:
// it carries a one-time code), and its link is served on loopback while the till runs. A verify
// link confirms the address; a reset link shows a form for the new password.

#include "core/data/firebase/mail_outbox.h"

#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;

namespace quorvel {
class ProcessState;
}
class QTcpSocket;

namespace quorvel::cloud {

class AccountStore;

class TillMail : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kFolderName = "Quorvel Mail";
  // Listens on 127.0.0.1 (a free port) and delivers `accounts`' mails from now on, as files in
  // `documents`/Quorvel Mail. Throws FileSystemException when the server cannot listen.
  TillMail(std::shared_ptr<AccountStore> accounts, QString documents, QObject* parent = nullptr);
  ~TillMail() override;

  quint16 port() const;
  // "http://127.0.0.1:<port>/verify?code=<code>" or ".../reset?code=<code>".
  QString linkFor(const OutboxMail& mail) const;
  // Writes the mail's file; gives its path. Throws FileSystemException.
  QString deliver(const OutboxMail& mail) const;

  // For the till's one embedded backend, for as long as `process` lives (once per process).
  static void startFor(ProcessState& process, std::shared_ptr<AccountStore> accounts, QString documents);
  // Whether this process keeps its mails as files (it runs the embedded backend).
  static bool isRunning(ProcessState& process);

 private:
  void serve(QTcpSocket* socket);

  std::weak_ptr<AccountStore> accounts_;
  QString documents_;
  QTcpServer* server_ = nullptr;
};

}  // namespace quorvel::cloud
