/*
 * Calls a named function with a JSON envelope and hands back the object under "result". call()
 * passes a shared pointer to itself into run(), so the client outlives the waits. run() sends
 * through postOnce(), at most twice, since a 401 earns one more attempt with a forced token
 * refresh. A final status other than 200 becomes an exception in errorFrom(), and both outcomes
 * read the body through bodyText().
 */
#include "core/data/firebase/cloud_functions.h"

#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"

#include <QStringDecoder>

namespace quorvel {

namespace {

// The charset parameter of a content type, lower case; empty when none is named.
QByteArray charsetOf(const QByteArray& contentType) {
  // For `text/plain; Charset="UTF-8"` the second part is trimmed, the 8 characters of "charset="
  // are cut off, the quotes are removed and "utf-8" is returned. The first charset found wins.
  for (const QByteArray& part : contentType.split(';')) {
    const QByteArray trimmed = part.trimmed();
    if (trimmed.toLower().startsWith("charset=")) {
      QByteArray name = trimmed.mid(8).trimmed();
      if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
      return name.toLower();
    }
  }
  return {};
}

QByteArray mediaTypeOf(const QByteArray& contentType) {
  return contentType.split(';').value(0).trimmed().toLower();
}

// Points into `object`, so the result is valid only while that object lives unchanged. A missing
// key and a JSON null both give nullptr; any other non-text value throws.
const std::string* optionalText(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  if (!it->is_string()) throw FormatException(std::string(key) + " is not a text");
  return it->get_ptr<const std::string*>();
}

}  // namespace

std::shared_ptr<CloudFunctions> CloudFunctions::create(std::shared_ptr<cloud::FunctionEndpoint> endpoint,
                                                       TokenSource tokens) {
  return std::shared_ptr<CloudFunctions>(new CloudFunctions(std::move(endpoint), std::move(tokens)));
}

QCoro::Task<nlohmann::json> CloudFunctions::call(std::string functionName, nlohmann::json data,
                                                 QString fallbackMessage, std::chrono::milliseconds timeout) {
  // shared_from_this() needs an owning shared_ptr, which create() guarantees as the only way past
  // the private constructor.
  return run(shared_from_this(), std::move(functionName), std::move(data), std::move(fallbackMessage), timeout);
}

QCoro::Task<nlohmann::json> CloudFunctions::run(std::shared_ptr<CloudFunctions> self, std::string functionName,
                                                nlohmann::json data, QString fallbackMessage,
                                                std::chrono::milliseconds timeout) {
  nlohmann::json request = nlohmann::json::object();
  // Null data is sent as an empty object, giving the body {"data":{}}.
  request["data"] = data.is_null() ? nlohmann::json::object() : std::move(data);
  // dump() throws on strings that are not valid UTF-8, before any token is asked for.
  const QByteArray body = QByteArray::fromStdString(request.dump());

  auto first = postOnce(self, functionName, body, false, timeout);
  cloud::FunctionResponse response = co_await first;
  // Both attempts send the same body, and each gets the full time-out: at the default 60 seconds
  // the two posts can take about 120. A second 401 is treated like any other error status.
  if (response.status == 401) {
    auto again = postOnce(self, functionName, body, true, timeout);
    response = co_await again;
  }

  if (response.status != 200) throw errorFrom(functionName, response, fallbackMessage);
  nlohmann::json decoded;
  try {
    decoded = nlohmann::json::parse(bodyText(response).toStdString());
  } catch (const nlohmann::json::exception& e) {
    throw FormatException(std::string("the answer of ") + functionName + " is not JSON: " + e.what());
  }
  // Valid JSON without a result object is not an error: {"result":5} and [] both give {}.
  if (decoded.is_object()) {
    auto result = decoded.find("result");
    if (result != decoded.end() && result->is_object()) co_return *result;
  }
  co_return nlohmann::json::object();
}

QCoro::Task<cloud::FunctionResponse> CloudFunctions::postOnce(std::shared_ptr<CloudFunctions> self,
                                                              std::string functionName, QByteArray body,
                                                              bool forceRefresh, std::chrono::milliseconds timeout) {
  // The token is fetched before the post, so the time-out passed to the endpoint does not cover
  // this wait.
  auto asked = self->tokens_(forceRefresh);
  std::optional<std::string> token = co_await asked;
  if (!token || token->empty()) throw FriendlyMessageException("You are signed out. Sign in and try again.");
  auto post = self->endpoint_->post(std::move(functionName), std::move(body), std::move(*token), timeout);
  co_return co_await post;
}

QString CloudFunctions::bodyText(const cloud::FunctionResponse& response) {
  const QByteArray charset = charsetOf(response.contentType);
  // A named character set outranks the media type; the UTF-8 default for JSON applies only when
  // none is named.
  if (charset.isEmpty()) {
    if (mediaTypeOf(response.contentType) == "application/json") return QString::fromUtf8(response.body);
    return QString::fromLatin1(response.body);
  }
  QStringDecoder decoder(charset.constData());
  // Latin-1 maps every byte to a character, so an unknown character set still yields text.
  if (!decoder.isValid()) return QString::fromLatin1(response.body);
  return decoder.decode(response.body);
}

CloudFunctionException CloudFunctions::errorFrom(const std::string& functionName,
                                                 const cloud::FunctionResponse& response,
                                                 const QString& fallbackMessage) {
  try {
    const nlohmann::json decoded = nlohmann::json::parse(bodyText(response).toStdString());
    if (!decoded.is_object()) throw FormatException("the error answer is not an object");
    nlohmann::json error = nlohmann::json::object();
    // An object without "error" is readable, so it leads to the fallback text without a report.
    if (auto it = decoded.find("error"); it != decoded.end()) {
      if (!it->is_object()) throw FormatException("error is not an object");
      error = *it;
    }
    const std::string* message = optionalText(error, "message");
    const std::string* status = optionalText(error, "status");
    // A message that merely repeats the status is a code, not a sentence: "INTERNAL" for both
    // gives the fallback, while "Table is closed" with status "NOT_FOUND" is shown.
    if (message && !message->empty() && !(status && *status == *message))
      return CloudFunctionException(*message);
    return CloudFunctionException(fallbackMessage.toStdString());
  } catch (...) {
    // Parse and format errors end here, so an unreadable body still produces an exception for the
    // caller to throw. std::current_exception() is only set inside the handler.
    ErrorReporter::report(std::current_exception(), QString(),
                          QString::fromStdString(functionName) + QStringLiteral(": unreadable error response (HTTP ") +
                              QString::number(response.status) + u')');
    return CloudFunctionException(fallbackMessage.toStdString());
  }
}

}  // namespace quorvel
