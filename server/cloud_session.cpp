/*
 * Answers one device's JSON requests by running them against the cloud backend. A request is
 * decoded, its operation is matched by name, and the result or the exception it threw becomes an
 * answer carrying the request's id. Most operations are answered before respond() returns;
 * function calls, and sign-ins when there is a hasher, run as coroutines and answer later. The
 * session remembers which ID tokens it has verified, so a later commit can skip a separate check,
 * and whether an account was ever proven. Its listeners live in the hub under the session's
 * address, so they must be removed before the session goes.
 */
#include "cloud_session.h"

#include "device_error.h"
#include "listener_hub.h"
#include "password_hasher.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/document_store.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include <QByteArray>
#include <QCoroTimer>

namespace quorvel::cloudserver {
namespace {

using cloud::ResourcePath;

// A device's id for a commit is its own choice; it is kept with the commit, so it is bounded.
constexpr std::size_t kMaxCommitIdBytes = 128;

// The reference points into the request, so the request must outlive it. The FormatException for a
// missing key reaches the device as "invalid-argument".
const Json& arg(const Request& request, const char* key) {
  const auto it = request.args.find(key);
  if (it == request.args.end()) throw FormatException(std::string("missing \"") + key + "\"");
  return *it;
}

std::string textArg(const Request& request, const char* key) {
  const Json& value = arg(request, key);
  if (!value.is_string()) throw FormatException(std::string("\"") + key + "\" must be a text");
  return value.get<std::string>();
}

// Refuses -1, 1.5 and also 2.0, which JSON parsing keeps as a floating-point number. An unsigned
// value too large for 64 signed bits turns negative in the conversion and is refused as well.
std::int64_t listenIdArg(const Request& request) {
  const Json& value = arg(request, "listen");
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0)
    throw FormatException("\"listen\" must be a whole number");
  return value.get<std::int64_t>();
}

Json accountJson(const cloud::AccountRecord& account) {
  return Json{{"uid", account.uid},
              {"email", account.email},
              {"emailVerified", account.emailVerified},
              {"disabled", account.disabled},
              {"displayName", account.displayName}};
}

}  // namespace

std::shared_ptr<CloudSession> CloudSession::create(std::shared_ptr<cloud::CloudBackend> backend, Send send,
                                                   Options options) {
  // A session given no hub gets one of its own, so the hub pointer can be used without a null
  // check everywhere else.
  if (!options.listeners) options.listeners = ListenerHub::create(backend);
  // Listener messages come as ready text; without a text sender they are parsed back and go
  // through the JSON one. The lambda takes its own copy of `send`, as the original is moved into
  // the session below.
  if (!options.sendText)
    options.sendText = [send](const std::string& text) {
      if (send) send(Json::parse(text));
    };
  return std::shared_ptr<CloudSession>(new CloudSession(std::move(backend), std::move(send), std::move(options)));
}

// The hub is taken from options_, since the parameter has been moved from by then.
CloudSession::CloudSession(std::shared_ptr<cloud::CloudBackend> backend, Send send, Options options)
    : backend_(std::move(backend)),
      send_(std::move(send)),
      options_(std::move(options)),
      listeners_(options_.listeners) {}

// Repeats what end() does, for a session dropped without it: the hub knows its listeners by this
// address, which must not stay there once the object is gone.
CloudSession::~CloudSession() { listeners_->unlistenAll(this); }

std::size_t CloudSession::listenerCount() const { return listeners_->listenerCount(this); }

// Stops the listeners as soon as the connection closes, even while something else still holds the
// session.
void CloudSession::end() { listeners_->unlistenAll(this); }

// The exchange lets the callback run at most once, however many requests prove an account. The
// flag is never cleared, so a later sign-out leaves the connection counted as proven.
void CloudSession::markProven() const {
  if (std::exchange(provenCaller_, true)) return;
  if (options_.proven) options_.proven();
}

// Asks the account store each time; the remembered tokens serve only commitAsVerified(). The
// result is the caller for a good token and nothing for an absent or invalid one. Any other
// authentication failure throws "unauthenticated".
std::optional<cloud::RequestAuth> CloudSession::callerOf(const std::optional<std::string>& token) const {
  if (!token) return std::nullopt;
  try {
    auto verified = backend_->accounts()->verifyIdTokenSession(*token);
    // When the map is full, a new token empties it whole, while a known one is replaced in place.
    // A forgotten token costs only one full check at its next commit.
    if (verifiedTokens_.size() >= kVerifiedTokens && !verifiedTokens_.count(*token)) verifiedTokens_.clear();
    markProven();
    return verifiedTokens_.insert_or_assign(*token, std::move(verified)).first->second.auth;
  } catch (const AuthException& error) {
    verifiedTokens_.erase(*token);
    // A token that was good once (expired, or its session or account ended) is answered so the
    // device renews it and asks again; a forged one proves nobody: the rules see a stranger.
    if (error.code() == "invalid-id-token") return std::nullopt;
    throw CloudException("unauthenticated", kSessionExpired);
  }
}

// True means the writes are committed. On false the caller must go on to the plain commit, which
// verifies the token in full; this happens for a token not yet seen here, an expired one, a store
// that checks no session claims, a claim that was not accepted, or a refusal by the rules.
bool CloudSession::commitAsVerified(const std::string& token, const cloud::WriteList& writes,
                                    const std::map<ResourcePath, std::int64_t>& expected,
                                    const std::optional<cloud::CommitId>& commitId) {
  const auto& documents = backend_->documents();
  const auto known = verifiedTokens_.find(token);
  if (known == verifiedTokens_.end() || !documents->checksSessionClaims()) return false;
  // A token whose expiry is exactly now already counts as expired.
  if (!(Clock::current().now() < known->second.expires)) {
    verifiedTokens_.erase(known);
    return false;
  }
  // Copied, so the claim and the caller do not depend on the map entry while the commit runs.
  const cloud::VerifiedToken verified = known->second;
  const cloud::SessionClaim claim{verified.auth.uid, verified.sessionHash, verified.auth.email,
                                  verified.auth.emailVerified};
  try {
    if (documents->commitClaimed(writes, verified.auth, claim, expected, commitId)) return true;
  } catch (const CloudException& error) {
    // A refusal is given only as the caller is now: checked again below. Other failures do not
    // depend on who asks (and one whose outcome is unknown must not be tried twice).
    if (error.code() != "permission-denied") throw;
  }
  // What was remembered may be out of date, so it is dropped; callerOf() stores it afresh if the
  // token still proves someone.
  verifiedTokens_.erase(token);
  return false;
}

// The fully synchronous way in: whatever the operation, the answer is the return value, and
// password hashing or a function call is finished before it returns.
Json CloudSession::handleText(std::string_view text, std::size_t maxBytes) {
  Request request;
  try {
    request = decodeRequest(text, maxBytes);
  } catch (const ProtocolError& error) {
    return errorAnswer(error.id(), error.code(), error.what());
  }
  return handle(request);
}

// Answers may leave in another order than their requests came: a "get" sent after a "signIn" is
// usually answered first, so a device has to match them by id. Text that can't be decoded is
// answered at once and starts nothing.
void CloudSession::respond(std::string_view text, std::size_t maxBytes, std::function<void(const Json& answer)> reply) {
  Request request;
  try {
    request = decodeRequest(text, maxBytes);
  } catch (const ProtocolError& error) {
    reply(errorAnswer(error.id(), error.code(), error.what()));
    return;
  }
  // Without a hasher these two operations take the synchronous way through dispatch().
  const bool hashes = options_.hasher && (request.op == "signIn" || request.op == "createAccount");
  if (request.op != "call" && !hashes) {
    reply(handle(request));
    return;
  }
  // Finished tasks are cleared only when the next one starts, so calls_ holds the running ones and
  // those that ended since.
  std::erase_if(calls_, [](const QCoro::Task<void>& task) { return task.isReady(); });
  // Both tasks get a weak pointer, because the session owns calls_ and a strong one stored in a
  // task there would be a cycle.
  calls_.push_back(hashes ? openAccountSession(weak_from_this(), std::move(request), std::move(reply))
                          : callFunction(weak_from_this(), std::move(request), std::move(reply)));
}

// The request and reply are taken by value since the coroutine goes on after respond() has
// returned. The work has three steps: the account store begins the attempt, the hasher does the
// slow part, and the store finishes with its result.
QCoro::Task<void> CloudSession::openAccountSession(std::weak_ptr<CloudSession> weak, Request request,
                                                   std::function<void(const Json& answer)> reply) {
  std::optional<Json> answer;
  try {
    auto self = weak.lock();
    if (!self) co_return;
    // What the wait needs is copied out, so the session is not held while the password is hashed.
    const auto accounts = self->backend_->accounts();
    const auto hasher = self->options_.hasher;
    const std::string source = self->options_.source;
    const std::string email = textArg(request, "email");
    const std::string password = textArg(request, "password");
    self.reset();
    cloud::SignedInSession opened;
    if (request.op == "signIn") {
      const cloud::SignInAttempt attempt = accounts->beginSignIn(email, source);
      // Waits out the hold the store asked for without blocking the thread, so other requests are
      // still served meanwhile.
      if (attempt.hold.count() > 0) co_await QCoro::sleepFor(attempt.hold);
      auto checking = hasher->matches(attempt.passwordHash, password);
      const bool matched = co_await std::move(checking);
      // Counted even when the device has gone meanwhile.
      opened = accounts->finishSignIn(attempt, matched);
    } else {
      const std::string address = accounts->beginCreateAccount(email, password, source);
      auto hashing = hasher->hash(password, accounts->hashCost());
      const std::string hash = co_await std::move(hashing);
      opened = accounts->finishCreateAccount(address, hash, source);
    }
    // The session may have gone during the waits, so it is locked again before its state is
    // touched; if it has, no answer is made.
    self = weak.lock();
    if (!self) co_return;
    answer = resultAnswer(request.id, self->signedInAnswer(opened));
  } catch (const AuthException& error) {
    answer = errorAnswer(request.id, error.code(), error.what(), "auth");
  } catch (const FormatException& error) {
    answer = errorAnswer(request.id, "invalid-argument", std::string("The request is malformed: ") + error.what());
  } catch (const std::exception& error) {
    const auto [code, message] = deviceFacing(error, request.op);
    answer = errorAnswer(request.id, code, message);
  }
  // Sent outside the try block, so an exception thrown by the reply itself is not turned into a
  // second answer. The check also keeps error answers from going out for a session that has ended.
  if (answer && !weak.expired()) reply(*answer);
}

// Shared by the coroutine and dispatch(), so both give the same answer. The password or the new
// account has already proven the caller, hence the mark comes before the ID token is issued.
Json CloudSession::signedInAnswer(const cloud::SignedInSession& session) {
  const auto& accounts = backend_->accounts();
  markProven();
  return Json{{"account", accountJson(session.account)},
              {"refreshToken", session.refreshToken},
              {"idToken", accounts->issueIdToken(session.refreshToken)}};
}

// Unlike openAccountSession(), this keeps the session locked until the function has answered, so
// the session outlives the wait even if its connection closes.
QCoro::Task<void> CloudSession::callFunction(std::weak_ptr<CloudSession> weak, Request request,
                                             std::function<void(const Json& answer)> reply) {
  const auto id = request.id;
  try {
    const auto self = weak.lock();
    if (!self) co_return;
    const std::string name = textArg(request, "name");
    const auto body = QByteArray::fromStdString(arg(request, "body").dump());
    // How long the device waits for the answer; a function that reads pages stops within it.
    std::chrono::milliseconds waits = std::chrono::seconds(60);
    // A missing, non-integer or non-positive "timeoutMs" is ignored rather than refused and leaves
    // 60 seconds; a larger one is capped, so 900000 becomes 600000, which is ten minutes.
    if (const auto given = request.args.find("timeoutMs");
        given != request.args.end() && given->is_number_integer() && given->get<std::int64_t>() > 0)
      waits = std::chrono::milliseconds(std::min<std::int64_t>(given->get<std::int64_t>(), 600'000));
    const auto functions = self->backend_->functions();
    auto answering = functions->call(name, body, request.token.value_or(""), waits);
    const auto answer = co_await std::move(answering);
    // Parsed without exceptions: a body that is not JSON reaches the device as null, with the
    // function's status still beside it.
    Json parsed = Json::parse(answer.body.toStdString(), nullptr, false);
    reply(resultAnswer(id, Json{{"status", answer.status}, {"body", parsed.is_discarded() ? Json(nullptr) : parsed}}));
  } catch (const FormatException& error) {
    reply(errorAnswer(id, "invalid-argument", std::string("The request is malformed: ") + error.what()));
  } catch (const std::exception& error) {
    const auto [code, message] = deviceFacing(error, "call");
    reply(errorAnswer(id, code, message));
  }
}

// Turns whatever dispatch() throws into an answer. The specific handlers must stay ahead of the
// one for std::exception, as the first match wins.
Json CloudSession::handle(const Request& request) {
  // Holds the session until the answer is made, even if the operation releases the last other
  // owner. It needs a session owned by a shared_ptr, which create() ensures.
  auto keepAlive = shared_from_this();
  try {
    return resultAnswer(request.id, dispatch(request));
  } catch (const AuthException& error) {
    return errorAnswer(request.id, error.code(), error.what(), "auth");
  } catch (const FormatException& error) {
    return errorAnswer(request.id, "invalid-argument", std::string("The request is malformed: ") + error.what());
  } catch (const ProtocolError& error) {
    return errorAnswer(request.id, error.code(), error.what());
  } catch (const std::exception& error) {
    const auto [code, message] = deviceFacing(error, request.op);
    return errorAnswer(request.id, code, message);
  }
}

// Matches the operation by name and reports every failure by throwing, which handle() translates.
// An operation that has nothing to tell returns an empty object.
Json CloudSession::dispatch(const Request& request) {
  const std::string& op = request.op;
  const auto& documents = backend_->documents();
  const auto& accounts = backend_->accounts();
  if (op == "get") {
    const auto path = decodePath(arg(request, "path"));
    if (!path.isDocument()) throw FormatException("not a document path");
    // A request without a token is still passed on, with no caller; the store decides what a
    // stranger may read.
    const auto stored = documents->read(path, callerOf(request.token));
    return Json{{"version", stored.version}, {"data", encodeDocumentData(stored.data)}};
  }
  if (op == "query") {
    const auto spec = decodeQuery(arg(request, "query"));
    return Json{{"documents", encodeFoundDocuments(documents->query(spec, callerOf(request.token)))}};
  }
  if (op == "commit") {
    const auto writes = decodeWrites(arg(request, "writes"));
    // Stays empty when the device names no versions, so the commit then expects none.
    std::map<ResourcePath, std::int64_t> expected;
    if (request.args.contains("expected")) expected = decodeVersions(arg(request, "expected"));
    std::optional<cloud::CommitId> commitId;
    if (request.args.contains("commitId")) {
      commitId = cloud::CommitId{textArg(request, "commitId"), false};
      // size() counts bytes, not characters: 43 characters of three bytes each make 129 and are
      // refused.
      if (commitId->id.empty() || commitId->id.size() > kMaxCommitIdBytes)
        throw FormatException("\"commitId\" must be a text of 1 to 128 bytes");
      // Read only together with a commit id; without one, "resent" is ignored.
      if (const auto resent = request.args.find("resent"); resent != request.args.end()) {
        if (!resent->is_boolean()) throw FormatException("\"resent\" must be true or false");
        commitId->resent = resent->get<bool>();
      }
    }
    // A token verified on this connection before has its session checked inside the commit's
    // own transaction rather than by a question of its own; nothing is written once it ended.
    if (request.token && commitAsVerified(*request.token, writes, expected, commitId)) return Json::object();
    // Checking the caller here also remembers the token, so the next commit with it on this
    // connection can take the shorter way above.
    documents->commit(writes, callerOf(request.token), expected, commitId);
    return Json::object();
  }
  if (op == "listen") return listen(request);
  if (op == "unlisten") {
    listeners_->unlisten(this, listenIdArg(request));
    return Json::object();
  }
  if (op == "listenToken") {
    // The device renewed its ID token: its listeners go on as whoever the new one proves, and are
    // checked again at once (a token for another account may see less).
    if (!request.token) throw FormatException("no token to hand the listeners");
    // The connection is marked proven only when the hub reports that the new token proves an
    // account.
    if (listeners_->renewToken(this, request.token)) markProven();
    return Json::object();
  }
  // Reached through handleText(), or from respond() when there is no hasher: the password is then
  // handled inside this call.
  if (op == "createAccount" || op == "signIn") {
    const std::string email = textArg(request, "email");
    const std::string password = textArg(request, "password");
    return signedInAnswer(op == "createAccount" ? accounts->createAccount(email, password, options_.source)
                                                : accounts->signIn(email, password, options_.source));
  }
  if (op == "account") {
    Json account = accountJson(accounts->accountForSession(textArg(request, "refreshToken")));
    // Comes after the lookup, so a refresh token the store rejects by throwing leaves the
    // connection unproven; "idToken" below keeps the same order.
    markProven();
    return Json{{"account", std::move(account)}};
  }
  if (op == "idToken") {
    Json token = accounts->issueIdToken(textArg(request, "refreshToken"));
    markProven();
    return Json{{"idToken", std::move(token)}};
  }
  if (op == "deleteAccount") {
    // Only the session's own account: the device proves which with its session.
    accounts->deleteAccount(accounts->accountForSession(textArg(request, "refreshToken")).uid);
    return Json::object();
  }
  if (op == "signOut") {
    accounts->endSession(textArg(request, "refreshToken"));
    return Json::object();
  }
  if (op == "sendEmailVerification") {
    const auto caller = callerOf(request.token);
    // callerOf() gives nothing for both a missing and an invalid token, and there is then no
    // account to send the mail for.
    if (!caller) throw AuthException("invalid-id-token", "Sign in again to send the verification mail.");
    accounts->sendEmailVerification(caller->uid);
    return Json::object();
  }
  if (op == "sendPasswordReset") {
    accounts->sendPasswordReset(textArg(request, "email"), options_.source);
    return Json::object();
  }
  if (op == "applyEmailVerification") {
    accounts->applyEmailVerification(textArg(request, "code"));
    return Json::object();
  }
  if (op == "confirmPasswordReset") {
    accounts->confirmPasswordReset(textArg(request, "code"), textArg(request, "newPassword"));
    return Json::object();
  }
  if (op == "upload") {
    std::map<std::string, std::string> metadata;
    if (request.args.contains("customMetadata")) {
      const Json& given = arg(request, "customMetadata");
      if (!given.is_object()) throw FormatException("\"customMetadata\" must be an object");
      for (const auto& [key, value] : given.items()) {
        // One value that is not a text refuses the whole upload before anything is stored.
        if (!value.is_string()) throw FormatException("custom metadata values must be texts");
        metadata[key] = value.get<std::string>();
      }
    }
    const std::string encoded = textArg(request, "bytes");
    // Strict decoding: by default Qt skips characters outside the alphabet, and a damaged upload
    // would be stored as different bytes.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(encoded),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw FormatException("\"bytes\" must be base64");
    const auto stored = backend_->uploads()->put(textArg(request, "path"), *decoded, textArg(request, "contentType"),
                                                 std::move(metadata), callerOf(request.token));
    return Json{{"path", stored.path},
                {"size", stored.bytes.size()},
                {"contentType", stored.contentType},
                {"customMetadata", stored.customMetadata}};
  }
  // Only handleText() leads here, as respond() hands calls to callFunction(). This one waits for
  // the function's answer in place and does not read "timeoutMs".
  if (op == "call") {
    const auto body = QByteArray::fromStdString(arg(request, "body").dump());
    const auto answer = backend_->functions()->handle(textArg(request, "name"), body, request.token.value_or(""));
    Json parsed = Json::parse(answer.body.toStdString(), nullptr, false);
    return Json{{"status", answer.status}, {"body", parsed.is_discarded() ? Json(nullptr) : parsed}};
  }
  throw ProtocolError("unimplemented", "This cloud has no operation \"" + op + "\".", request.id);
}

// The arguments, the id and the listener limit are checked before the hub is asked, so a request
// refused by them leaves the running listeners as they were.
Json CloudSession::listen(const Request& request) {
  const std::int64_t id = listenIdArg(request);
  std::optional<cloud::QuerySpec> query;
  ResourcePath path;
  // A query wins when the request carries both; its collection then serves as the path. Without
  // one, the path must name a single document.
  if (request.args.contains("query")) {
    query = decodeQuery(arg(request, "query"));
    path = query->collection;
  } else {
    path = decodePath(arg(request, "path"));
    if (!path.isDocument()) throw FormatException("not a document path");
  }
  // An id in use is refused, not replaced: the device has to send "unlisten" before using it
  // again.
  if (listeners_->isListening(this, id)) throw FormatException("that listener id is in use");
  // With a limit of 100, a request is accepted while 99 are running and refused once there are
  // 100.
  if (listeners_->listenerCount(this) >= options_.maxListeners)
    throw CloudException("resource-exhausted", "Too many listeners on one connection.");
  // Decided here, once: a refused listener never starts.
  const std::weak_ptr<CloudSession> weak = weak_from_this();
  // The hub checks the token: one that proves an account proves this connection's caller too.
  if (listeners_->listen(this, id, path, query, request.token, [weak](const std::string& text) {
        // The callback holds the session only weakly, so a listener in the hub does not keep it
        // alive; text arriving after the session has gone is dropped.
        if (const auto self = weak.lock()) self->options_.sendText(text);
      }))
    markProven();
  return Json::object();
}

}  // namespace quorvel::cloudserver
