/*
 * Writes each account mail to a file and answers its link from a small HTTP server on this
 * computer. The account store calls the listener set in the constructor, which leads to deliver; a
 * browser opening the link leads to serve, which hands the request back to the same store. The
 * store is held weakly, so this object never keeps it alive. Everything runs from signals, so an
 * event loop is needed.
 */
#include "core/data/firebase/till_mail.h"

#include "core/providers/process_state.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/mail_links.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"

#include <QDir>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace quorvel::cloud {

TillMail::TillMail(std::shared_ptr<AccountStore> accounts, QString documents, QObject* parent)
    : QObject(parent), accounts_(accounts), documents_(std::move(documents)), server_(new QTcpServer(this)) {
  // Loopback only: the links are for this computer's browser, never the network.
  if (!server_->listen(QHostAddress::LocalHost, 0)) {
    throw FileSystemException("Couldn't start the mail link server: " + server_->errorString().toStdString());
  }
  // One signal may stand for several waiting connections, so the queue is emptied each time.
  connect(server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_->nextPendingConnection()) serve(socket);
  });
  QPointer<TillMail> self(this);
  // Set only once the server listens, since every link needs its port. Failures are reported here
  // and don't reach the store that sent the mail.
  accounts->setMailListener([self](const OutboxMail& mail) {
    if (!self) return;
    try {
      self->deliver(mail);
    } catch (...) {
      ErrorReporter::report(std::current_exception(), {}, QStringLiteral("till mail"));
    }
  });
}

TillMail::~TillMail() {
  if (const auto accounts = accounts_.lock()) accounts->setMailListener(nullptr);
}

quint16 TillMail::port() const { return server_->serverPort(); }

// The port is picked at each start, so a link leads to the run that wrote it.
QString TillMail::linkFor(const OutboxMail& mail) const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port()) + mailLinkPath(mail);
}

QString TillMail::deliver(const OutboxMail& mail) const {
  return writeMailFile(QDir(documents_).filePath(QString::fromUtf8(kFolderName)), mail,
                       mailText(mail, linkFor(mail),
                                QStringLiteral("The link works once, on this computer, while Quorvel is open.")));
}

// A request may arrive in pieces, so the bytes gather in a buffer shared by the handler's calls
// until they yield a response.
void TillMail::serve(QTcpSocket* socket) {
  socket->setParent(this);
  auto buffer = std::make_shared<QByteArray>();
  QPointer<TillMail> self(this);
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QTcpSocket::readyRead, socket, [self, socket, buffer] {
    if (!self) return;
    *buffer += socket->readAll();
    const auto response = answerMailLinkRequest(self->accounts_.lock(), *buffer);
    // No response yet: keep the bytes and wait for more.
    if (!response) return;
    buffer->clear();
    socket->write(*response);
    // Closes only after the written response has gone out; the disconnected signal then deletes
    // the socket.
    socket->disconnectFromHost();
  });
}

namespace {

// The process's one running till mail.
struct RunningTillMail {
  // Null until startFor succeeds, which is what isRunning tells.
  std::unique_ptr<TillMail> mail;
};

}  // namespace

bool TillMail::isRunning(ProcessState& process) { return process.part<RunningTillMail>().mail != nullptr; }

void TillMail::startFor(ProcessState& process, std::shared_ptr<AccountStore> accounts, QString documents) {
  auto& running = process.part<RunningTillMail>().mail;
  // A second call changes nothing; after a failed start the pointer is still null, so a later call
  // tries again.
  if (running) return;
  try {
    running = std::make_unique<TillMail>(std::move(accounts), std::move(documents));
  } catch (...) {
    // The till still works; only the mail links are missing.
    ErrorReporter::report(std::current_exception(), {}, QStringLiteral("till mail"));
  }
}

}  // namespace quorvel::cloud
