#pragma once

// How quorvel-cloud sends the account mails (verification, password reset): through the SMTP
// relay when one is configured, on a worker thread so no device waits for it, a failure said in
// the log; otherwise each mail is a file in the mail folder, readable by the server's account
// only, as the till keeps its own. The links lead to this server's mail link pages.

#include "smtp_relay.h"

#include "core/data/firebase/mail_outbox.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel::cloud {
class AccountStore;
}

namespace quorvel::cloudserver {

class ServerMail : public QObject {
  Q_OBJECT

 public:
  // `linkAddress`: "https://host:port", what the links begin with.
  ServerMail(QString linkAddress, QString folder, std::optional<SmtpRelay> relay, QObject* parent = nullptr);
  ~ServerMail() override;

  // Delivers `accounts`' mails from now on, for as long as this lives.
  void deliverFor(const std::shared_ptr<cloud::AccountStore>& accounts);

  QString linkFor(const cloud::OutboxMail& mail) const;
  // Writes the mail's file, or hands it to the relay. FileSystemException when the file cannot
  // be written; a relay's failure is logged when it comes.
  void deliver(const cloud::OutboxMail& mail);
  // Relay sends still running.
  int sending() const { return sending_; }

 Q_SIGNALS:
  // A relay send finished; `error` empty when the relay took the mail.
  void relayed(const QString& error);

 private:
  QString linkAddress_;
  QString folder_;
  std::optional<SmtpRelay> relay_;
  std::weak_ptr<cloud::AccountStore> accounts_;
  int sending_ = 0;
};

}  // namespace quorvel::cloudserver
