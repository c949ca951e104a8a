/*
 * Serves accounts, callable functions and file uploads by sending named operations with JSON
 * arguments over one shared connection and unpacking the answers. Answers are checked before use,
 * and one of the wrong shape becomes a CloudException with code "internal". Account requests also
 * pass through asAuth, which turns an unreachable cloud into an auth error, while the function
 * endpoint turns it into a NetworkException. connectRemoteCloud ties the parts together: documents
 * and uploads take their ID token from the auth client through one token source.
 */
#include "core/data/remote/remote_cloud.h"

#include "core/data/remote/cloud_connection.h"
#include "core/data/remote/remote_document_service.h"
#include "core/errors/error_types.h"

#include <QSslCertificate>

namespace quorvel::cloud {
namespace {

using cloudserver::Json;

// The reference points into the answer, so the answer must outlive it. An answer that is not an
// object holds no keys and throws here as well.
const Json& field(const Json& answer, const char* key) {
  const auto it = answer.find(key);
  if (it == answer.end()) throw CloudException("internal", "The cloud's answer could not be read.");
  return *it;
}

// The type is checked first, since get would throw the JSON library's own exception, which callers
// of this layer do not expect. An empty text is accepted.
std::string textField(const Json& answer, const char* key) {
  const Json& value = field(answer, key);
  if (!value.is_string()) throw CloudException("internal", "The cloud's answer could not be read.");
  return value.get<std::string>();
}

AccountRecord accountFrom(const Json& json) {
  if (!json.is_object()) throw CloudException("internal", "The cloud's answer could not be read.");
  AccountRecord account;
  account.uid = textField(json, "uid");
  account.email = textField(json, "email");
  account.displayName = textField(json, "displayName");
  const Json& verified = field(json, "emailVerified");
  const Json& disabled = field(json, "disabled");
  if (!verified.is_boolean() || !disabled.is_boolean())
    throw CloudException("internal", "The cloud's answer could not be read.");
  account.emailVerified = verified.get<bool>();
  account.disabled = disabled.get<bool>();
  return account;
}

// Auth requests fail as auth errors: an unreachable cloud is the network failing.
template <class T>
QCoro::Task<T> asAuth(QCoro::Task<T> task) {
  std::exception_ptr failure;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return;
    } else {
      co_return co_await std::move(task);
    }
  } catch (const CloudException& error) {
    // Other cloud errors keep their type and code, so callers of the account service can meet a
    // CloudException as well as an AuthException. Exceptions of other types are not caught here at
    // all.
    failure = error.code() == "unavailable" || error.code() == "deadline-exceeded"
                  ? std::make_exception_ptr(AuthException("network-request-failed",
                                                          std::string("A network error has occurred: ") + error.what()))
                  : std::current_exception();
  }
  // Reached only from the handler above, as both branches of the try return.
  std::rethrow_exception(failure);
}

}  // namespace

// The local copy of the pointer keeps the connection alive while the coroutine waits, and no
// member is read after the wait. The other requests below follow the same pattern; keep it when
// adding one.
QCoro::Task<SignedInSession> RemoteAccountService::open(std::string op, std::string email, std::string password) {
  const auto connection = connection_;
  auto request = connection->request(op, Json{{"email", email}, {"password", password}});
  auto guarded = asAuth(std::move(request));
  const Json answer = co_await std::move(guarded);
  co_return SignedInSession{accountFrom(field(answer, "account")), textField(answer, "refreshToken")};
}

QCoro::Task<SignedInSession> RemoteAccountService::createAccount(std::string email, std::string password) {
  return open("createAccount", std::move(email), std::move(password));
}

QCoro::Task<SignedInSession> RemoteAccountService::signIn(std::string email, std::string password) {
  return open("signIn", std::move(email), std::move(password));
}

QCoro::Task<AccountRecord> RemoteAccountService::accountForSession(std::string refreshToken) {
  const auto connection = connection_;
  auto request = connection->request("account", Json{{"refreshToken", refreshToken}});
  auto guarded = asAuth(std::move(request));
  const Json answer = co_await std::move(guarded);
  co_return accountFrom(field(answer, "account"));
}

QCoro::Task<std::string> RemoteAccountService::issueIdToken(std::string refreshToken) {
  const auto connection = connection_;
  auto request = connection->request("idToken", Json{{"refreshToken", refreshToken}});
  auto guarded = asAuth(std::move(request));
  const Json answer = co_await std::move(guarded);
  co_return textField(answer, "idToken");
}

QCoro::Task<void> RemoteAccountService::endSession(std::string refreshToken) {
  const auto connection = connection_;
  auto request = connection->request("signOut", Json{{"refreshToken", refreshToken}});
  auto guarded = asAuth(std::move(request));
  co_await std::move(guarded);
}

QCoro::Task<void> RemoteAccountService::sendEmailVerification(std::string refreshToken) {
  const auto connection = connection_;
  // This operation takes an ID token, not the refresh token, so one is fetched first. issueIdToken
  // already maps its own failures through asAuth, which leaves only the second request to wrap.
  auto token = issueIdToken(refreshToken);
  auto idToken = co_await std::move(token);
  auto request = connection->request("sendEmailVerification", Json::object(), std::move(idToken));
  auto guarded = asAuth(std::move(request));
  co_await std::move(guarded);
}

QCoro::Task<void> RemoteAccountService::sendPasswordReset(std::string email) {
  const auto connection = connection_;
  auto request = connection->request("sendPasswordReset", Json{{"email", email}});
  auto guarded = asAuth(std::move(request));
  co_await std::move(guarded);
}

QCoro::Task<void> RemoteAccountService::deleteAccount(std::string refreshToken) {
  const auto connection = connection_;
  auto request = connection->request("deleteAccount", Json{{"refreshToken", refreshToken}});
  auto guarded = asAuth(std::move(request));
  co_await std::move(guarded);
}

QCoro::Task<FunctionResponse> RemoteFunctionEndpoint::post(std::string functionName, QByteArray jsonBody,
                                                           std::string bearerToken, std::chrono::milliseconds timeout) {
  const auto connection = connection_;
  // Parsed without exceptions and checked before anything is sent; an empty body is not JSON
  // either and ends in the FormatException.
  const Json body = Json::parse(jsonBody.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (body.is_discarded()) throw FormatException("The function's request is not JSON.");
  std::optional<std::string> token;
  // An empty bearer text means no token at all, not a token that is empty.
  if (!bearerToken.empty()) token = std::move(bearerToken);
  Json answer;
  try {
    // A function may take as long as its caller waits (reading a menu takes minutes).
    auto request = connection->request(
        "call", Json{{"name", functionName}, {"body", body}, {"timeoutMs", std::int64_t(timeout.count())}},
        std::move(token), timeout);
    answer = co_await std::move(request);
  } catch (const CloudException& error) {
    if (error.code() != "unavailable" && error.code() != "deadline-exceeded") throw;
    // The last argument is true only when the time ran out, so a caller can tell that from a lost
    // connection.
    throw NetworkException(std::string("The functions endpoint can't be reached: ") + error.what(),
                           error.code() == "deadline-exceeded");
  }
  const Json& status = field(answer, "status");
  if (!status.is_number_integer()) throw CloudException("internal", "The cloud's answer could not be read.");
  // The body is written out again from the parsed value, so it is always JSON text: a function
  // answering the text ok yields "ok" with its quotes.
  co_return FunctionResponse{status.get<int>(), QByteArray::fromStdString(field(answer, "body").dump()),
                             QByteArrayLiteral("application/json")};
}

std::shared_ptr<CloudApp> connectRemoteCloud(const QUrl& address, QList<QSslCertificate> authorities,
                                             std::unique_ptr<SessionKeeper> sessionKeeper) {
  auto link = std::make_shared<NetworkLink>(NetworkLink::Delivery::connection);
  auto connection = CloudConnection::open(address, link, std::move(authorities));
  auto auth = CloudAuth::create(std::make_shared<RemoteAccountService>(connection), link, std::move(sessionKeeper));
  // The document service and the upload sender both hold the token source. With a strong pointer
  // in it they would keep the auth client alive after its owners let it go.
  const std::weak_ptr<CloudAuth> weakAuth = auth;
  RemoteDocumentService::TokenSource tokens = [weakAuth](bool renew) -> QCoro::Task<std::optional<std::string>> {
    const auto signedIn = weakAuth.lock();
    // Once the auth client is gone, requests go out without a token instead of failing here.
    if (!signedIn) co_return std::nullopt;
    auto token = signedIn->requestTokenAsync(renew);
    co_return co_await std::move(token);
  };
  auto firestore = CloudClient::create(RemoteDocumentService::create(connection, tokens), link);
  CloudStorage::Sender upload = [connection, tokens](std::string path, QByteArray bytes, std::string contentType,
                                                     std::map<std::string, std::string> customMetadata)
      -> QCoro::Task<UploadResult> {
    auto token = tokens(false);
    auto given = co_await std::move(token);
    // JSON text cannot carry raw bytes, and base64 makes four characters of every three: a 12 MiB
    // file becomes 16 MiB of text, which alone fills the default message bound in messages.h.
    Json args{{"path", path},
              {"bytes", bytes.toBase64().toStdString()},
              {"contentType", contentType},
              {"customMetadata", customMetadata}};
    auto request = connection->request("upload", std::move(args), std::move(given));
    const Json answer = co_await std::move(request);
    UploadResult stored;
    // A missing key, a wrong type and a metadata value that is not text all throw from the JSON
    // library, and the one handler covers them. A half-filled result is never returned.
    try {
      stored.path = answer.at("path").get<std::string>();
      stored.size = answer.at("size").get<std::int64_t>();
      stored.contentType = answer.at("contentType").get<std::string>();
      stored.customMetadata = answer.at("customMetadata").get<std::map<std::string, std::string>>();
    } catch (const nlohmann::json::exception&) {
      throw CloudException("internal", "The cloud's answer could not be read.");
    }
    co_return stored;
  };
  auto storage = CloudStorage::create(std::move(upload), link);
  auto functions = std::make_shared<RemoteFunctionEndpoint>(connection);
  return std::make_shared<CloudApp>(link, std::move(firestore), std::move(auth), std::move(storage),
                                    std::move(functions));
}

}  // namespace quorvel::cloud
