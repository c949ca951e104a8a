/*
 * Writes account mails to disk and answers the links in them. A server passes the bytes it has so
 * far to answerMailLinkRequest, again after each read, until a response comes back; that function
 * checks size and framing, then answerLink chooses the page and calls the AccountStore. The pages
 * keep no state between requests: the code travels from the link's query into a hidden form field
 * and back in the posted body. Text from outside is HTML-escaped before it enters a page.
 */
#include "core/data/firebase/mail_links.h"

#include "core/data/firebase/account_store.h"
#include "core/errors/error_types.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QUrl>
#include <QUrlQuery>

namespace quorvel::cloud {

namespace {

constexpr QFileDevice::Permissions kMailOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The title is escaped here, but bodyHtml goes in as it is, so callers must escape any text they
// put into it. Both values go through one arg call, so a "%1" inside the body is not filled in
// again.
QString mailPage(const QString& title, const QString& bodyHtml) {
  return QStringLiteral(
             "<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
             "<meta name=\"viewport\" content=\"width=device-width\"><style>body{font-family:sans-serif;max-width:480px;"
             "margin:48px auto;padding:0 16px;color:#111827}input,button{font-size:18px;padding:10px;width:100%;"
             "margin:6px 0 14px;box-sizing:border-box}button{background:#0F766E;color:#fff;border:0;border-radius:8px}"
             "</style></head><body><h1>%1</h1>%2</body></html>")
      .arg(title.toHtmlEscaped(), bodyHtml);
}

// Knows the reasons for 200, 400, 404 and 405; any other status is labelled "Payload Too Large",
// so a new status needs its own case. The length is counted on the UTF-8 bytes, as a character can
// take more than one.
QByteArray httpResponse(int status, const QString& page) {
  const QByteArray body = page.toUtf8();
  const char* reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : status == 404 ? "Not Found"
                                          : status == 405 ? "Method Not Allowed" : "Payload Too Large";
  return QByteArray("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason +
         "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nX-Frame-Options: DENY\r\n"
         "Content-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// An empty problem gives the plain form; otherwise the message stands above it. The code is
// carried in a hidden field, so the post needs no query.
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

// Turns a parsed request into a page. Without an account store, every path is answered with 404.
// An AuthException from the store becomes a 400 page with one fixed text, whatever its cause;
// other exceptions pass to the caller.
QByteArray answerLink(AccountStore* accounts, const QByteArray& method, const QString& path, const QString& code,
                      const QByteArray& body) {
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
    // The code isn't checked when the form is opened, so a spent link still shows the form and is
    // refused only when the password is posted.
    if (method == "GET") return httpResponse(200, resetForm(code, QString()));
    if (method != "POST") return httpResponse(405, mailPage(QStringLiteral("Not allowed"), QString()));
    // Forms send a space as '+', which QUrlQuery leaves alone. Replacing it before decoding keeps
    // a real plus, sent as %2B: "a+b%2Bc" becomes "a b+c".
    const QUrlQuery form(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
    const QString formCode = form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString password = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    const QString confirmation = form.queryItemValue(QStringLiteral("confirmation"), QUrl::FullyDecoded);
    // The form's minlength binds only the browser, so the length is tested again here. Both checks
    // come before the store is called, and the form is shown again with the same code for another
    // try.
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

}  // namespace

// The verifyEmail kind leads to /verify and any other kind to /reset; both paths must match those
// answerLink compares with.
QString mailLinkPath(const OutboxMail& mail) {
  const QString page = mail.kind == OutboxMail::Kind::verifyEmail ? QStringLiteral("/verify") : QStringLiteral("/reset");
  return page + QStringLiteral("?code=") + QString::fromStdString(mail.actionCode);
}

bool isMailLinkTarget(const QByteArray& target) {
  // Cuts at the first '?': "/reset?code=x" becomes "/reset". The comparison is exact, so "/reset/"
  // is not a link page.
  const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
  return path == "/verify" || path == "/reset";
}

// All five values are filled in by one arg call, so a "%4" in a subject or body stays as written
// instead of taking the link.
QString mailText(const OutboxMail& mail, const QString& link, const QString& closing) {
  return QStringLiteral("To: %1\nSubject: %2\n\n%3\n\n%4\n\n%5\n")
      .arg(QString::fromStdString(mail.to), QString::fromStdString(mail.subject), QString::fromStdString(mail.body),
           link, closing);
}

QString writeMailFile(const QString& folder, const OutboxMail& mail, const QString& text) {
  if (!QDir().mkpath(folder)) throw FileSystemException("Couldn't create the folder " + folder.toStdString());
  // The folder needs the execute bit as well, or its owner couldn't open files inside it. This
  // runs on each write, so a folder that already existed is narrowed too.
  QFile::setPermissions(folder, kMailOwnerOnly | QFileDevice::ExeOwner);
  // Windows doesn't allow a colon in a file name, so a time such as 12:30:05 is written 12-30-05.
  const QString stamp = QString::fromStdString(mail.sentAt.toLedgerText()).replace(QLatin1Char(':'), QLatin1Char('-'));
  const QString kind = mail.kind == OutboxMail::Kind::verifyEmail ? QStringLiteral("verify-email")
                                                                   : QStringLiteral("reset-password");
  QString path = QDir(folder).filePath(stamp + QLatin1Char(' ') + kind + QStringLiteral(".txt"));
  // Mails of the same time and kind get a number from 2 upwards: "<time> verify-email.txt", then
  // "<time> verify-email 2.txt".
  for (int n = 2; QFile::exists(path); ++n) {
    path = QDir(folder).filePath(QStringLiteral("%1 %2 %3.txt").arg(stamp, kind).arg(n));
  }
  // NewOnly makes the open fail if the name was taken after the loop looked, so an existing mail
  // is never overwritten.
  QFile file(path);
  // Created readable by its owner only: the file carries a one-time code.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kMailOwnerOnly) || file.write(text.toUtf8()) < 0 ||
      !file.flush()) {
    throw FileSystemException("Couldn't write the mail " + path.toStdString());
  }
  return path;
}

std::optional<QByteArray> answerMailLinkRequest(const std::shared_ptr<AccountStore>& accounts,
                                                const QByteArray& received) {
  // Tested before the search for the end of the head, so a sender that never finishes its head is
  // refused once it passes the limit.
  if (received.size() > kMaxMailLinkRequestBytes) return httpResponse(413, mailPage(QStringLiteral("Too large"), QString()));
  const qsizetype headerEnd = received.indexOf("\r\n\r\n");
  if (headerEnd < 0) return std::nullopt;
  const QList<QByteArray> lines = received.left(headerEnd).split('\n');
  // Method, target and version must be parted by single spaces; a doubled space makes a fourth,
  // empty part and gives 400. The trim removes the '\r' left by splitting at '\n'.
  const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
  if (request.size() != 3) return httpResponse(400, mailPage(QStringLiteral("Bad request"), QString()));
  qsizetype length = 0;
  for (const QByteArray& line : lines.mid(1)) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
      bool ok = false;
      length = line.mid(colon + 1).trimmed().toLongLong(&ok);
      // An unreadable or negative length is raised just above the limit, so the check after the
      // loop refuses it with 413.
      if (!ok || length < 0) length = kMaxMailLinkRequestBytes + 1;
    }
  }
  if (length > kMaxMailLinkRequestBytes) return httpResponse(413, mailPage(QStringLiteral("Too large"), QString()));
  // The 4 is the blank line "\r\n\r\n". With headerEnd at 100 and a length of 30, the request is
  // whole at 134 bytes; bytes beyond that are left out of the body.
  if (received.size() - (headerEnd + 4) < length) return std::nullopt;  // the body is still coming
  const QByteArray body = received.mid(headerEnd + 4, length);
  const QUrl url(QString::fromLatin1(request[1]));
  const QString code = QUrlQuery(url).queryItemValue(QStringLiteral("code"));
  return answerLink(accounts.get(), request[0], url.path(), code, body);
}

}  // namespace quorvel::cloud
