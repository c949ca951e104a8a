/*
 * Builds a plain-text mail and hands it to an SMTP relay through libcurl, blocking until the relay
 * has taken it or the transfer fails. send checks the header fields, has message() lay out headers
 * and body, and lets libcurl pull the bytes through readUpload. Each send uses its own handle and
 * buffers, so sends on several threads share no transfer state. initialise has to run before the
 * first send.
 */
#include "smtp_relay.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace quorvel::cloudserver {
namespace {

// `sent` never passes the size of `bytes`, which keeps the subtraction in readUpload from
// wrapping.
struct Upload {
  std::string bytes;
  std::size_t sent = 0;
};

// libcurl calls this until it returns 0, which ends the mail. With 100 bytes and a buffer of 64
// the calls return 64, 36 and 0.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* data) {
  auto* upload = static_cast<Upload*>(data);
  const std::size_t wanted = std::min(size * count, upload->bytes.size() - upload->sent);
  std::memcpy(buffer, upload->bytes.data() + upload->sent, wanted);
  upload->sent += wanted;
  return wanted;
}

// Lines end in CRLF on the wire; a lone LF in the text becomes one.
std::string crlf(const std::string& text) {
  std::string out;
  // Only a guess at the room for added CRs, one per 40 characters; the string still grows when
  // there are more.
  out.reserve(text.size() + text.size() / 40);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "a\nb" becomes "a\r\nb", while a CRLF already there is not doubled.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string message(const std::string& from, const std::string& to, const std::string& subject,
                    const std::string& text) {
  // The C locale keeps day and month names English, as mail dates require, whatever the server's
  // language. The time is UTC to match the fixed +0000 below.
  const QString date = QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
  const std::string domain = from.substr(from.find('@') + 1);
  return "Date: " + date.toStdString() + " +0000\r\n" + "From: <" + from + ">\r\n" + "To: <" + to + ">\r\n" +
         "Subject: " + subject + "\r\n" + "Message-ID: <" +
         QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "@" + domain + ">\r\n" +
         "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
         crlf(text);
}

}  // namespace

void SmtpRelay::initialise() {
  // Guarded because curl_global_init isn't safe to run from several threads at once in every
  // libcurl build.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void SmtpRelay::send(const std::string& to, const std::string& subject, const std::string& text) const {
  // Header lines are built from these: a line break in one would add headers or recipients.
  for (const std::string* field : {&to, &subject, &from})
    if (field->find_first_of("\r\n") != std::string::npos) throw ArgumentError("A mail field holds a line break.");
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw NetworkException("The mail relay could not be reached: libcurl did not start.", false);
  Upload upload{message(from, to, subject, text)};
  const std::string envelopeFrom = "<" + from + ">";
  // libcurl doesn't copy this list or the upload, so both stay in locals until the transfer is
  // over.
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
      curl_slist_append(nullptr, ("<" + to + ">").c_str()), &curl_slist_free_all);
  char error[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  // Holds the transfer to mail even if the address names another scheme.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // TLS or nothing: STARTTLS is required on smtp://, and the relay's certificate is checked.
  curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 requires the certificate to name the host that was dialled, not just to come from a known
  // authority.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!certificateAuthority.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, certificateAuthority.c_str());
  // Without a user name no login is set up, and a password alone is ignored.
  if (!username.empty()) {
    curl_easy_setopt(handle, CURLOPT_USERNAME, username.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str());
  }
  curl_easy_setopt(handle, CURLOPT_MAIL_FROM, envelopeFrom.c_str());
  curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readUpload);
  curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  // Keeps libcurl from using signals for its timeouts, which would disturb the other threads of
  // the process.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  const CURLcode result = curl_easy_perform(handle);
  if (result != CURLE_OK) {
    // libcurl leaves the buffer empty when it has no detail to give; the general text for the code
    // is used then.
    const std::string detail = error[0] ? std::string(error) : std::string(curl_easy_strerror(result));
    // The flag is true only for a timeout; a refused login or recipient gives false.
    throw NetworkException("The mail relay refused the mail: " + detail,
                           result == CURLE_OPERATION_TIMEDOUT);
  }
}

}  // namespace quorvel::cloudserver
