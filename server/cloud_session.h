#pragma once

// One device's conversation with the engine on the server: it answers each request with the
// caller the request's ID token proves (none: a stranger, refused by the access rules exactly as
// in process); its listeners are the instance's ListenerHub's, which pushes their snapshots
// whenever a commit on any server instance touches them.

#include "core/data/remote/messages.h"

#include "core/data/firestore/request_auth.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorvel::cloud {
class CloudBackend;
struct CommitId;
class ResourcePath;
struct QuerySpec;
struct SignedInSession;
}  // namespace quorvel::cloud

namespace quorvel::cloudserver {

class ListenerHub;
class PasswordHasher;

class CloudSession : public std::enable_shared_from_this<CloudSession> {
 public:
  using Send = std::function<void(const Json& message)>;
  // A message already encoded (the snapshots, encoded once for every listener of a view).
  using SendText = std::function<void(const std::string& text)>;
  // Listeners one device may hold at once, unless the options say otherwise.
  static constexpr std::size_t kMaxListeners = 1000;

  struct Options {
    // Where the connection comes from (its network address): failed sign-ins and new accounts
    // are counted by it.
    std::string source;
    std::size_t maxListeners = kMaxListeners;
    // Where passwords are hashed and checked, off the event loop (none: in place).
    std::shared_ptr<PasswordHasher> hasher;
    // The instance's listeners, shared by its connections (none: the session's own).
    std::shared_ptr<ListenerHub> listeners;
    // Takes the events, already encoded (none: through `send`).
    SendText sendText;
    // Told once, when the device first proves an account on this connection.
    std::function<void()> proven;
  };

  static std::shared_ptr<CloudSession> create(std::shared_ptr<cloud::CloudBackend> backend, Send send,
                                              Options options);
  static std::shared_ptr<CloudSession> create(std::shared_ptr<cloud::CloudBackend> backend, Send send) {
    return create(std::move(backend), std::move(send), Options());
  }
  ~CloudSession();
  CloudSession(const CloudSession&) = delete;
  CloudSession& operator=(const CloudSession&) = delete;

  // The answer to one message's text (errors included); events go through `send`.
  Json handleText(std::string_view text, std::size_t maxBytes = kDefaultMaxMessageBytes);
  Json handle(const Request& request);
  // As handleText, but a function call is answered through `reply` once it has run (reading a
  // menu takes minutes), and with a hasher a sign-in or new account once its password is
  // hashed, while the session goes on answering other requests; everything else is answered at
  // once. A session that ends meanwhile is not answered (nor touched).
  void respond(std::string_view text, std::size_t maxBytes, std::function<void(const Json& answer)> reply);

  std::size_t listenerCount() const;
  // Whether the device proved an account on this connection (an ID token, a sign-in).
  bool provenCaller() const { return provenCaller_; }
  // The connection is gone: no listener hears anything more.
  void end();

 private:
  CloudSession(std::shared_ptr<cloud::CloudBackend> backend, Send send, Options options);

  Json dispatch(const Request& request);
  static QCoro::Task<void> callFunction(std::weak_ptr<CloudSession> weak, Request request,
                                        std::function<void(const Json& answer)> reply);
  static QCoro::Task<void> openAccountSession(std::weak_ptr<CloudSession> weak, Request request,
                                              std::function<void(const Json& answer)> reply);
  Json signedInAnswer(const cloud::SignedInSession& session);
  // Checks the token and its session in full (signature, expiry, the account and session in the
  // database) and keeps what it proved for commitAsVerified.
  std::optional<cloud::RequestAuth> callerOf(const std::optional<std::string>& token) const;
  // Commits as the caller `token` proved at its last full check, the session checked again in
  // the commit's transaction. False (nothing written) when that cannot be done or the session,
  // account or the caller's refusal must be checked in full first.
  bool commitAsVerified(const std::string& token, const cloud::WriteList& writes,
                        const std::map<cloud::ResourcePath, std::int64_t>& expected,
                        const std::optional<cloud::CommitId>& commitId);
  Json listen(const Request& request);
  void markProven() const;

  std::shared_ptr<cloud::CloudBackend> backend_;
  Send send_;
  Options options_;
  mutable bool provenCaller_ = false;
  std::shared_ptr<ListenerHub> listeners_;
  std::vector<QCoro::Task<void>> calls_;
  // Tokens this connection proved lately (a device renews its token about hourly).
  static constexpr std::size_t kVerifiedTokens = 4;
  mutable std::map<std::string, cloud::VerifiedToken> verifiedTokens_;
};

}  // namespace quorvel::cloudserver
