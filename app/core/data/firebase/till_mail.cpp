#include "core/data/firebase/till_mail.h"

#include "core/data/firebase/account_store.h"
#include "core/errors/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/platform/folder_roots.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace quorvel::cloud {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString mailPage(const QString& title, const QString& bodyHtml) {
  return QStringLiteral(
             "<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
             "<meta name=\"viewport\" content=\"width=device-width\"><style>body{font-family:sans-serif;max-width:480px;"
             "margin:48px auto;padding:0 16px;color:#111827}input,button{font-size:18px;padding:10px;width:100%%;"
             "margin:6px 0 14px;box-sizing:border-box}button{background:#0F766E;color:#fff;border:0;border-radius:8px}"
             "</style></head><body><h1>%1</h1>%2</body></html>")
      .arg(title.toHtmlEscaped(), bodyHtml);
}

QByteArray httpResponse(int status, const QString& page) {
  const QByteArray body = page.toUtf8();
  const char* reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : status == 404 ? "Not Found"
                                          : status == 405 ? "Method Not Allowed" : "Payload Too Large";
  return QByteArray("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason +
         "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nX-Frame-Options: DENY\r\n"
         "Content-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QString resetForm(const QString& code, const QString& problem) {
  QString html;
  if (!problem.isEmpty()) html += QStringLiteral("<p style=\"color:#B91C1C\">") + problem.toHtmlEscaped() + QStringLiteral("</p>");
  html += QStringLiteral(
              "<form method=\"post\" action=\"/reset\"><input type=\"hidden\" name=\"code\" value=\"%1\">"
              "<label>New password<input type=\"password\" name=\"password\" minlength=\"6\" required "
              "autocomplete=\"new-password\"></label><label>New password again<input type=\"password\" "
              "name=\"confirmation\" minlength=\"6\" required autocomplete=\"new-password\"></label>"
              "<button type=\"submit\">Save Password</button></form>")
              .arg(code.toHtmlEscaped());
  return mailPage(QStringLiteral("Choose a new password"), html);
}

QString paragraph(const QString& text) { return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>"); }

const QString kUsedLink = QStringLiteral("This link has been used or is no longer valid. Ask Quorvel for a new one.");

}  // namespace

TillMail::TillMail(std::shared_ptr<AccountStore> accounts, QObject* parent)
    : QObject(parent), accounts_(accounts), server_(new QTcpServer(this)) {
  // Loopback only: the links are for this computer's browser, never the network.
  if (!server_->listen(QHostAddress::LocalHost, 0)) {
    throw FileSystemException("Couldn't start the mail link server: " + server_->errorString().toStdString());
  }
  connect(server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_->nextPendingConnection()) serve(socket);
  });
  QPointer<TillMail> self(this);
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

QString TillMail::linkFor(const OutboxMail& mail) const {
  const QString path = mail.kind == OutboxMail::Kind::verifyEmail ? QStringLiteral("verify") : QStringLiteral("reset");
  return QStringLiteral("http://127.0.0.1:%1/%2?code=%3")
      .arg(port())
      .arg(path, QString::fromStdString(mail.actionCode));
}

QString TillMail::deliver(const OutboxMail& mail) const {
  const QString folder = QDir(FolderRoots::documents()).filePath(QString::fromUtf8(kFolderName));
  if (!QDir().mkpath(folder)) throw FileSystemException("Couldn't create the folder " + folder.toStdString());
  QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
  const QString stamp = QString::fromStdString(mail.sentAt.toLedgerText()).replace(QLatin1Char(':'), QLatin1Char('-'));
  const QString kind = mail.kind == OutboxMail::Kind::verifyEmail ? QStringLiteral("verify-email")
                                                                   : QStringLiteral("reset-password");
  QString path = QDir(folder).filePath(stamp + QLatin1Char(' ') + kind + QStringLiteral(".txt"));
  for (int n = 2; QFile::exists(path); ++n) {
    path = QDir(folder).filePath(QStringLiteral("%1 %2 %3.txt").arg(stamp, kind).arg(n));
  }
  const QString text = QStringLiteral("To: %1\nSubject: %2\n\n%3\n\n%4\n\nThe link works once, on this computer, while Quorvel is open.\n")
                           .arg(QString::fromStdString(mail.to), QString::fromStdString(mail.subject),
                                QString::fromStdString(mail.body), linkFor(mail));
  QFile file(path);
  // Created readable by its owner only: the file carries a one-time code.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) || file.write(text.toUtf8()) < 0 ||
      !file.flush()) {
    throw FileSystemException("Couldn't write the mail " + path.toStdString());
  }
  return path;
}

void TillMail::serve(QTcpSocket* socket) {
  socket->setParent(this);
  auto buffer = std::make_shared<QByteArray>();
  QPointer<TillMail> self(this);
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QTcpSocket::readyRead, socket, [self, socket, buffer] {
    if (!self) return;
    *buffer += socket->readAll();
    auto finish = [socket](const QByteArray& response) {
      socket->write(response);
      socket->disconnectFromHost();
    };
    if (buffer->size() > kMaxRequestBytes) {
      buffer->clear();
      finish(httpResponse(413, mailPage(QStringLiteral("Too large"), QString())));
      return;
    }
    const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3) {
      finish(httpResponse(400, mailPage(QStringLiteral("Bad request"), QString())));
      return;
    }
    qsizetype length = 0;
    for (const QByteArray& line : lines.mid(1)) {
      const qsizetype colon = line.indexOf(':');
      if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
        bool ok = false;
        length = line.mid(colon + 1).trimmed().toLongLong(&ok);
        if (!ok || length < 0) length = kMaxRequestBytes + 1;
      }
    }
    if (length > kMaxRequestBytes) {
      finish(httpResponse(413, mailPage(QStringLiteral("Too large"), QString())));
      return;
    }
    if (buffer->size() - (headerEnd + 4) < length) return;  // the body is still coming
    const QByteArray body = buffer->mid(headerEnd + 4, length);
    const QUrl url(QString::fromLatin1(request[1]));
    const QString code = QUrlQuery(url).queryItemValue(QStringLiteral("code"));
    finish(self->answer(request[0], url.path(), code, body));
  });
}

QByteArray TillMail::answer(const QByteArray& method, const QString& path, const QString& code, const QByteArray& body) {
  const auto accounts = accounts_.lock();
  if (!accounts) return httpResponse(404, mailPage(QStringLiteral("Not found"), QString()));
  if (path == QLatin1String("/verify")) {
    if (method != "GET") return httpResponse(405, mailPage(QStringLiteral("Not allowed"), QString()));
    try {
      accounts->applyEmailVerification(code.toStdString());
    } catch (const AuthException&) {
      return httpResponse(400, mailPage(QStringLiteral("Link not valid"), paragraph(kUsedLink)));
    }
    return httpResponse(200, mailPage(QStringLiteral("Email confirmed"),
                                      paragraph(QStringLiteral("Your email is confirmed. Go back to Quorvel and tap "
                                                               "\"I've Confirmed It\"."))));
  }
  if (path == QLatin1String("/reset")) {
    if (method == "GET") return httpResponse(200, resetForm(code, QString()));
    if (method != "POST") return httpResponse(405, mailPage(QStringLiteral("Not allowed"), QString()));
    const QUrlQuery form(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
    const QString formCode = form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString password = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    const QString confirmation = form.queryItemValue(QStringLiteral("confirmation"), QUrl::FullyDecoded);
    if (password.size() < 6) return httpResponse(400, resetForm(formCode, QStringLiteral("Use at least 6 characters")));
    if (password != confirmation) return httpResponse(400, resetForm(formCode, QStringLiteral("Passwords do not match")));
    try {
      accounts->confirmPasswordReset(formCode.toStdString(), password.toStdString());
    } catch (const AuthException&) {
      return httpResponse(400, mailPage(QStringLiteral("Link not valid"), paragraph(kUsedLink)));
    }
    return httpResponse(200, mailPage(QStringLiteral("Password changed"),
                                      paragraph(QStringLiteral("Your password is changed. Go back to Quorvel and sign in "
                                                               "with the new password."))));
  }
  return httpResponse(404, mailPage(QStringLiteral("Not found"), QString()));
}

void TillMail::startFor(std::shared_ptr<AccountStore> accounts) {
  static TillMail* running = nullptr;
  if (running) return;
  try {
    running = new TillMail(std::move(accounts));
  } catch (...) {
    // The till still works; only the mail links are missing.
    ErrorReporter::report(std::current_exception(), {}, QStringLiteral("till mail"));
  }
}

}  // namespace quorvel::cloud
