#include "core/data/firebase/cloud_auth.h"

#include "core/data/firebase/account_service.h"
#include "core/data/firebase/account_store.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QMetaObject>

namespace quorvel::cloud {
namespace {

// A token this close to its expiry is fetched again rather than handed out.
constexpr auto kTokenRefreshMargin = std::chrono::minutes(5);
// How long start-up waits for the link to a cloud over the network before it goes on signed out.
constexpr int kRestoreWaitMs = 10'000;
constexpr int kRestorePollMs = 50;

AuthUser userFrom(const AccountRecord& account) {
  return AuthUser{account.uid, account.email, account.emailVerified, account.displayName};
}

}  // namespace

std::shared_ptr<CloudAuth> CloudAuth::create(std::shared_ptr<AccountStore> server, std::shared_ptr<NetworkLink> link,
                                             std::unique_ptr<SessionKeeper> sessionKeeper) {
  auto service = std::make_shared<InProcessAccountService>(server);
  return std::shared_ptr<CloudAuth>(
      new CloudAuth(std::move(service), std::move(server), std::move(link), std::move(sessionKeeper)));
}

std::shared_ptr<CloudAuth> CloudAuth::create(std::shared_ptr<AccountService> server, std::shared_ptr<NetworkLink> link,
                                             std::unique_ptr<SessionKeeper> sessionKeeper) {
  return std::shared_ptr<CloudAuth>(
      new CloudAuth(std::move(server), nullptr, std::move(link), std::move(sessionKeeper)));
}

CloudAuth::CloudAuth(std::shared_ptr<AccountService> server, std::shared_ptr<AccountStore> local,
                     std::shared_ptr<NetworkLink> link, std::unique_ptr<SessionKeeper> sessionKeeper)
    : server_(std::move(server)),
      local_(std::move(local)),
      link_(std::move(link)),
      sessionKeeper_(std::move(sessionKeeper)) {
  if (!sessionKeeper_ || !local_) return;
  const auto kept = sessionKeeper_->loadRefreshToken();
  if (!kept) return;
  try {
    user_ = userFrom(local_->accountForSession(*kept));
    refreshToken_ = kept;
  } catch (const AuthException&) {
    // The kept session was ended, or its account deleted or turned off: the device starts
    // signed out.
    sessionKeeper_->saveRefreshToken(std::nullopt);
  }
}

CloudAuth::~CloudAuth() = default;

QCoro::Task<void> CloudAuth::restoreKeptSession() {
  const auto self = shared_from_this();
  if (!sessionKeeper_ || local_ || refreshToken_) co_return;
  const auto kept = sessionKeeper_->loadRefreshToken();
  if (!kept) co_return;
  // The connection is dialled as the device starts: give it a moment to come up.
  for (int waited = 0; !link_->online() && waited < kRestoreWaitMs; waited += kRestorePollMs)
    co_await QCoro::sleepFor(std::chrono::milliseconds(kRestorePollMs));
  if (!link_->online()) co_return;
  bool ended = false;
  try {
    auto ask = server_->accountForSession(*kept);
    const AccountRecord account = co_await std::move(ask);
    if (!refreshToken_) {
      refreshToken_ = kept;
      user_ = userFrom(account);
      notifyState();
    }
  } catch (const AuthException&) {
    ended = true;
  } catch (const CloudException&) {
    // Unreachable now: the kept session waits for the next start.
  }
  if (ended && !refreshToken_) sessionKeeper_->saveRefreshToken(std::nullopt);
}

void CloudAuth::requireOnline() const {
  if (!link_->online())
    throw AuthException("network-request-failed", "A network error has occurred: this device is offline.");
}

void CloudAuth::requireSignedIn() const {
  if (!refreshToken_ || !user_) throw AuthException("no-current-user", "No user is signed in.");
}

MaybeAuth CloudAuth::requestAuth() const {
  if (!user_) return std::nullopt;
  return RequestAuth{user_->uid, user_->email, user_->emailVerified};
}

bool CloudAuth::idTokenFresh() const {
  return idToken_ && idTokenExpiry_ && Clock::current().now().plus(kTokenRefreshMargin) < *idTokenExpiry_;
}

QCoro::Task<std::optional<std::string>> CloudAuth::requestTokenAsync(bool renew) {
  const auto self = shared_from_this();
  if (!refreshToken_ || !user_) co_return std::nullopt;
  // A copy: co_return of a member would move it out of the kept token.
  if (!renew && idTokenFresh()) co_return std::optional<std::string>(idToken_);
  try {
    auto fetch = idToken(true);
    co_return co_await std::move(fetch);
  } catch (const AuthException&) {
    // The session has ended on the server; the request goes as nobody's and is refused.
  }
  co_return std::nullopt;
}

std::optional<std::string> CloudAuth::requestToken() {
  if (!refreshToken_ || !user_ || !local_) return std::nullopt;
  if (idTokenFresh()) return idToken_;
  try {
    idToken_ = local_->issueIdToken(*refreshToken_);
  } catch (const AuthException&) {
    // The session has ended on the server; the request goes as nobody's and is refused.
    return std::nullopt;
  }
  idTokenExpiry_ = AccountStore::idTokenExpiry(*idToken_);
  return idToken_;
}

void CloudAuth::setSession(std::optional<std::string> refreshToken, std::optional<AuthUser> user) {
  refreshToken_ = std::move(refreshToken);
  user_ = std::move(user);
  idToken_.reset();
  idTokenExpiry_.reset();
  if (sessionKeeper_) sessionKeeper_->saveRefreshToken(refreshToken_);
  notifyState();
}

void CloudAuth::notifyState() {
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners)
    if (listeners_.count(id)) listener(user_);
}

void CloudAuth::notifyOne(int listenerId) {
  const auto found = listeners_.find(listenerId);
  if (found == listeners_.end()) return;
  const auto listener = found->second;
  listener(user_);
}

ListenerRegistration CloudAuth::authStateChanges(std::function<void(const std::optional<AuthUser>&)> listener) {
  const int id = ++nextListener_;
  listeners_.emplace(id, std::move(listener));
  const std::weak_ptr<CloudAuth> weak = weak_from_this();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weak, id] {
        if (const auto self = weak.lock()) self->notifyOne(id);
      },
      Qt::QueuedConnection);
  return ListenerRegistration([weak, id] {
    if (const auto self = weak.lock()) self->listeners_.erase(id);
  });
}

// Each request checks the link, crosses the network to the server and its answer crosses back;
// `self` keeps the client alive while the request is in flight.
QCoro::Task<AuthUser> CloudAuth::startSession(std::function<QCoro::Task<SignedInSession>(AccountService&)> open) {
  const auto self = shared_from_this();
  requireOnline();
  co_await link_->hop();
  requireOnline();
  auto opening = open(*server_);
  const SignedInSession session = co_await std::move(opening);
  co_await link_->hop();
  setSession(session.refreshToken, userFrom(session.account));
  co_return userFrom(session.account);
}

QCoro::Task<AuthUser> CloudAuth::createUserWithEmailAndPassword(std::string email, std::string password) {
  return startSession([email = std::move(email), password = std::move(password)](AccountService& server) {
    return server.createAccount(email, password);
  });
}

QCoro::Task<AuthUser> CloudAuth::signInWithEmailAndPassword(std::string email, std::string password) {
  return startSession([email = std::move(email), password = std::move(password)](AccountService& server) {
    return server.signIn(email, password);
  });
}

// Signing out works offline; the server forgets the session when it can be told.
QCoro::Task<void> CloudAuth::signOut() {
  const auto self = shared_from_this();
  const auto ended = refreshToken_;
  setSession(std::nullopt, std::nullopt);
  if (!ended || !link_->online()) co_return;
  co_await link_->hop();
  auto end = server_->endSession(*ended);
  co_await std::move(end);
}

QCoro::Task<AuthUser> CloudAuth::reload() {
  const auto self = shared_from_this();
  requireSignedIn();
  requireOnline();
  const std::string token = *refreshToken_;
  co_await link_->hop();
  requireOnline();
  auto ask = server_->accountForSession(token);
  const AccountRecord account = co_await std::move(ask);
  co_await link_->hop();
  if (refreshToken_ == token) user_ = userFrom(account);
  co_return userFrom(account);
}

QCoro::Task<std::string> CloudAuth::idToken(bool forceRefresh) {
  const auto self = shared_from_this();
  requireSignedIn();
  // A copy: co_return of a member would move it out of the kept token.
  if (!forceRefresh && idTokenFresh()) co_return std::string(*idToken_);
  requireOnline();
  const std::string token = *refreshToken_;
  co_await link_->hop();
  requireOnline();
  auto issue = server_->issueIdToken(token);
  const std::string fresh = co_await std::move(issue);
  co_await link_->hop();
  if (refreshToken_ == token) {
    idToken_ = fresh;
    idTokenExpiry_ = AccountStore::idTokenExpiry(fresh);
  }
  co_return fresh;
}

QCoro::Task<void> CloudAuth::sendEmailVerification() {
  const auto self = shared_from_this();
  requireSignedIn();
  requireOnline();
  const std::string token = *refreshToken_;
  co_await link_->hop();
  requireOnline();
  auto send = server_->sendEmailVerification(token);
  co_await std::move(send);
  co_await link_->hop();
}

QCoro::Task<void> CloudAuth::sendPasswordResetEmail(std::string email) {
  const auto self = shared_from_this();
  requireOnline();
  co_await link_->hop();
  requireOnline();
  auto send = server_->sendPasswordReset(email);
  co_await std::move(send);
  co_await link_->hop();
}

QCoro::Task<void> CloudAuth::deleteCurrentUser() {
  const auto self = shared_from_this();
  requireSignedIn();
  requireOnline();
  const std::string token = *refreshToken_;
  co_await link_->hop();
  requireOnline();
  auto remove = server_->deleteAccount(token);
  co_await std::move(remove);
  co_await link_->hop();
  if (refreshToken_ == token) setSession(std::nullopt, std::nullopt);
}

}  // namespace quorvel::cloud
