/*
 * Creates and signs in logins through the authentication service, and asks the server whether a
 * login already has its account records. FirebaseNewLogins::create hands three callbacks and the
 * record check to createOrAdopt, which tries to create, then to sign in, then looks for the
 * record; that order decides whether an existing login is taken over or refused. The other methods
 * go straight to the authentication service, and two of them need a current login first.
 */
#include "features/auth/services/new_logins.h"

#include "core/data/firebase/cloud_auth.h"
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"

namespace quorvel {
namespace {

QCoro::Task<bool> hasRecordOn(std::shared_ptr<cloud::CloudClient> client, std::string uid) {
  // A record missing from the cache alone would look like a login without one, and createOrAdopt
  // would then adopt it.
  auto read = cloud::FirestoreBusinessPaths(client).user(uid).get(cloud::Source::server);
  const cloud::DocumentSnapshot snapshot = co_await std::move(read);
  co_return snapshot.exists();
}

QCoro::Task<AccountRecords> recordsOn(std::shared_ptr<cloud::CloudClient> client, std::string uid) {
  const cloud::FirestoreBusinessPaths paths(client);
  auto readUser = paths.user(uid).get(cloud::Source::server);
  const cloud::DocumentSnapshot user = co_await std::move(readUser);
  auto readBusiness = paths.business(uid).get(cloud::Source::server);
  const cloud::DocumentSnapshot business = co_await std::move(readBusiness);
  co_return AccountRecords{business.data(), user.data()};
}

QCoro::Task<std::string> uidOf(QCoro::Task<cloud::AuthUser> signingIn) {
  const cloud::AuthUser user = co_await std::move(signingIn);
  co_return user.uid;
}

}  // namespace

AccountRecordCheck serverHasAccountRecord(std::shared_ptr<cloud::CloudClient> client) {
  // The lambda is no coroutine itself, it just starts one: client and uid become parameters of
  // hasRecordOn and live in its frame, even when the lambda is gone before the read ends.
  return [client](std::string uid) { return hasRecordOn(client, std::move(uid)); };
}

AccountRecordsReader readAccountRecords(std::shared_ptr<cloud::CloudClient> client) {
  return [client](std::string uid) { return recordsOn(client, std::move(uid)); };
}

QCoro::Task<std::string> createOrAdopt(std::function<QCoro::Task<std::string>()> create,
                                       std::function<QCoro::Task<std::string>()> adopt,
                                       std::function<QCoro::Task<void>()> signOut, AccountRecordCheck hasRecord) {
  // Carries the first error out of its handler, because C++ allows no co_await inside a catch
  // block and both refusals further down rethrow it.
  std::exception_ptr inUse;
  try {
    auto creating = create();
    co_return co_await std::move(creating);
  } catch (const AuthException& error) {
    if (error.code() != "email-already-in-use") throw;
    inUse = std::current_exception();
  }

  std::string uid;
  bool adopted = true;
  // An AuthException here means the sign-in was refused; an error of another type leaves
  // createOrAdopt unchanged.
  try {
    auto adopting = adopt();
    uid = co_await std::move(adopting);
  } catch (const AuthException&) {
    adopted = false;  // a wrong password, say: the address is simply in use
  }
  if (!adopted) std::rethrow_exception(inUse);

  // Starts as true so that a check that throws counts as a found record: the login is refused, not
  // taken over.
  bool hasRecordAlready = true;
  try {
    auto asking = hasRecord(uid);
    hasRecordAlready = co_await std::move(asking);
  } catch (...) {
    ErrorReporter::reportUnexpected(std::current_exception(), QString(),
                                    QStringLiteral("new login: account record check"));
  }
  // If adopt gave "u1", a false answer returns "u1" and leaves it signed in; a true one signs it
  // out and gives the first error.
  if (!hasRecordAlready) co_return uid;
  auto leaving = signOut();
  co_await std::move(leaving);
  std::rethrow_exception(inUse);
}

QCoro::Task<std::string> FirebaseNewLogins::create(std::string email, std::string password) {
  // The local copy keeps the service alive in the coroutine frame, even if this object goes while
  // the task is suspended.
  const auto auth = auth_;
  auto hasRecord = hasRecord_;
  auto creating = createOrAdopt([auth, email, password] { return uidOf(auth->createUserWithEmailAndPassword(email, password)); },
                                [auth, email, password] { return uidOf(auth->signInWithEmailAndPassword(email, password)); },
                                [auth] { return auth->signOut(); }, std::move(hasRecord));
  co_return co_await std::move(creating);
}

QCoro::Task<std::string> FirebaseNewLogins::signIn(std::string email, std::string password) {
  const auto auth = auth_;
  auto signingIn = auth->signInWithEmailAndPassword(std::move(email), std::move(password));
  const cloud::AuthUser user = co_await std::move(signingIn);
  co_return user.uid;
}

QCoro::Task<void> FirebaseNewLogins::signOut() {
  const auto auth = auth_;
  auto leaving = auth->signOut();
  co_await std::move(leaving);
}

QCoro::Task<void> FirebaseNewLogins::deleteCurrent() {
  const auto auth = auth_;
  if (!auth->currentUser()) throw ArgumentError("No login is signed in to take back.");
  auto deleting = auth->deleteCurrentUser();
  co_await std::move(deleting);
}

QCoro::Task<void> FirebaseNewLogins::sendVerification() {
  const auto auth = auth_;
  if (!auth->currentUser()) throw ArgumentError("No login is signed in to verify.");
  auto sending = auth->sendEmailVerification();
  co_await std::move(sending);
}

std::optional<std::string> FirebaseNewLogins::currentEmail() const {
  const auto user = auth_->currentUser();
  if (!user) return std::nullopt;
  return user->email;
}

}  // namespace quorvel
