#pragma once

// One device's authentication client for e-mail and password accounts. The signed-in session
// survives restarts through the device's session keeper; ID tokens are fetched from the server
// and reused until shortly before they expire (or on a forced refresh). Errors are
// AuthException with the service's codes; "network-request-failed" while offline.

#include "core/data/firebase/auth_user.h"
#include "core/data/firestore/listener_registration.h"
#include "core/data/firestore/network_link.h"
#include "core/data/firestore/request_auth.h"
#include "core/platform/instant.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::cloud {

class AccountService;
class AccountStore;
struct SignedInSession;

// Keeps this device's refresh session between runs.
class SessionKeeper {
 public:
  virtual ~SessionKeeper() = default;
  virtual std::optional<std::string> loadRefreshToken() = 0;
  virtual void saveRefreshToken(const std::optional<std::string>& token) = 0;
};

class CloudAuth : public std::enable_shared_from_this<CloudAuth> {
 public:
  // On the engine in this process: a kept session is checked at once.
  static std::shared_ptr<CloudAuth> create(std::shared_ptr<AccountStore> server, std::shared_ptr<NetworkLink> link,
                                           std::unique_ptr<SessionKeeper> sessionKeeper = nullptr);
  // On a cloud over the network: a kept session is checked by restoreKeptSession().
  static std::shared_ptr<CloudAuth> create(std::shared_ptr<AccountService> server, std::shared_ptr<NetworkLink> link,
                                           std::unique_ptr<SessionKeeper> sessionKeeper);
  ~CloudAuth();

  // Signs the device in with the session kept from the last run when the cloud still knows it;
  // forgets it when the cloud says it has ended. Unreachable, the device starts signed out and
  // keeps the session for the next start.
  QCoro::Task<void> restoreKeptSession();

  // Both sign the new account in.
  QCoro::Task<AuthUser> createUserWithEmailAndPassword(std::string email, std::string password);
  QCoro::Task<AuthUser> signInWithEmailAndPassword(std::string email, std::string password);
  QCoro::Task<void> signOut();
  std::optional<AuthUser> currentUser() const { return user_; }
  // Fetches the account again: "user-not-found" or "user-disabled" when it is gone or turned
  // off (the device stays signed in until the caller signs out); "no-current-user" when signed out.
  QCoro::Task<AuthUser> reload();
  QCoro::Task<std::string> idToken(bool forceRefresh = false);
  QCoro::Task<void> sendEmailVerification();
  QCoro::Task<void> sendPasswordResetEmail(std::string email);
  // Deletes the signed-in account and signs out.
  QCoro::Task<void> deleteCurrentUser();

  // The listener hears the current user (or none) on the next turn of the event loop, then
  // every sign-in and sign-out.
  ListenerRegistration authStateChanges(std::function<void(const std::optional<AuthUser>&)> listener);

  // Who the device's requests come from (for the document client and storage).
  MaybeAuth requestAuth() const;
  // The ID token a request to the engine in this process carries: the kept one while it is
  // fresh, else a new one. None when nobody is signed in or the session no longer gives one.
  std::optional<std::string> requestToken();
  // The same for a request over the network, fetched when the kept one is near its expiry or
  // `renew` (the server no longer accepts it).
  QCoro::Task<std::optional<std::string>> requestTokenAsync(bool renew = false);

 private:
  CloudAuth(std::shared_ptr<AccountService> server, std::shared_ptr<AccountStore> local,
            std::shared_ptr<NetworkLink> link, std::unique_ptr<SessionKeeper> sessionKeeper);
  // Opens a session on the server (a new account or a sign-in) and signs this device in with it.
  QCoro::Task<AuthUser> startSession(std::function<QCoro::Task<SignedInSession>(AccountService&)> open);
  bool idTokenFresh() const;
  void requireOnline() const;
  void requireSignedIn() const;
  void setSession(std::optional<std::string> refreshToken, std::optional<AuthUser> user);
  void notifyState();
  void notifyOne(int listenerId);

  std::shared_ptr<AccountService> server_;
  std::shared_ptr<AccountStore> local_;  // the engine in this process (none: over the network)
  std::shared_ptr<NetworkLink> link_;
  std::unique_ptr<SessionKeeper> sessionKeeper_;
  std::optional<std::string> refreshToken_;
  std::optional<AuthUser> user_;
  std::optional<std::string> idToken_;
  std::optional<Instant> idTokenExpiry_;
  int nextListener_ = 0;
  std::map<int, std::function<void(const std::optional<AuthUser>&)>> listeners_;
};

}  // namespace quorvel::cloud
