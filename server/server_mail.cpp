/*
 * Takes each account mail from the account store's listener and either writes it to a file or
 * sends it through the SMTP relay on a worker thread. A relay send works on copies, and its
 * outcome comes back through a future watcher to this object's thread, where it is counted, logged
 * and signalled.
 */
#include "server_mail.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/mail_links.h"
#include "core/reporting/error_reporter.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel::cloudserver {
namespace {

const QString kLinkClosing = QStringLiteral("The link works once.");

}  // namespace

ServerMail::ServerMail(QString linkAddress, QString folder, std::optional<SmtpRelay> relay, QObject* parent)
    : QObject(parent), linkAddress_(std::move(linkAddress)), folder_(std::move(folder)), relay_(std::move(relay)) {
  // Done here, before deliver can start a worker that uses libcurl.
  if (relay_) SmtpRelay::initialise();
}

ServerMail::~ServerMail() {
  // The store is held weakly, so it may be gone already; if not, it must stop calling this object.
  if (const auto accounts = accounts_.lock()) accounts->setMailListener(nullptr);
}

void ServerMail::deliverFor(const std::shared_ptr<cloud::AccountStore>& accounts) {
  accounts_ = accounts;
  // The listener is kept by the store, which may outlive this object; the guarded pointer then
  // turns a late call into nothing.
  QPointer<ServerMail> self(this);
  accounts->setMailListener([self](const cloud::OutboxMail& mail) {
    if (self) self->deliver(mail);
  });
}

QString ServerMail::linkFor(const cloud::OutboxMail& mail) const { return linkAddress_ + cloud::mailLinkPath(mail); }

void ServerMail::deliver(const cloud::OutboxMail& mail) {
  const QString text = cloud::mailText(mail, linkFor(mail), kLinkClosing);
  if (!relay_) {
    cloud::writeMailFile(folder_, mail, text);
    return;
  }
  // The relay may be slow or away: the device's request is answered at once (the mail's code is
  // kept), and the outcome is logged without the address.
  const SmtpRelay relay = *relay_;
  const std::string to = mail.to;
  const std::string subject = mail.subject;
  // Only the body goes to the relay: "To:" and "Subject:" become headers.
  const std::string body = text.mid(text.indexOf(QStringLiteral("\n\n")) + 2).toStdString();
  // If this object is destroyed during a send, the watcher goes with it: the worker finishes on
  // its copies, and its outcome is not logged.
  auto* watcher = new QFutureWatcher<QString>(this);
  ++sending_;
  // Connected before setFuture so that even a very quick send is noticed. The slot runs in this
  // object's thread, so sending_ needs no lock, and it is lowered before relayed is emitted so
  // that receivers see the new count.
  connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
    const QString error = watcher->result();
    watcher->deleteLater();
    --sending_;
    if (!error.isEmpty()) ErrorReporter::deviceLog(QStringLiteral("quorvel-cloud: a mail was not sent: ") + error);
    Q_EMIT relayed(error);
  });
  watcher->setFuture(QtConcurrent::run([relay, to, subject, body]() -> QString {
    try {
      relay.send(to, subject, body);
      return QString();
    } catch (const std::exception& error) {
      // Passed back as text, since QtConcurrent would not carry an ordinary exception to result()
      // with its message.
      return QString::fromUtf8(error.what());
    }
  }));
}

}  // namespace quorvel::cloudserver
