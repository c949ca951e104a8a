/*
 * Both coroutines take a place in one shared count, run their work on a private pool and give the
 * place back once resumed. The workers never touch the count, so it needs no lock as long as
 * callers stay on one thread.
 */
#include "password_hasher.h"

#include "core/errors/error_types.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvel::cloudserver {

// Zero or negative settings become one worker and one waiting place.
PasswordHasher::PasswordHasher(int workers, int maxWaiting) : maxWaiting_(std::max(maxWaiting, 1)) {
  pool_.setMaxThreadCount(std::max(workers, 1));
}

PasswordHasher::~PasswordHasher() { pool_.waitForDone(); }

// With 2 workers and 8 waiting places, ten hashes are admitted and the eleventh throws before it
// is counted.
void PasswordHasher::admit() {
  if (busy_ >= pool_.maxThreadCount() + maxWaiting_)
    throw CloudException("resource-exhausted", "Too many sign-ins at once. Try again shortly.");
  ++busy_;
}

QCoro::Task<bool> PasswordHasher::matches(std::string passwordHash, std::string password) {
  const auto self = shared_from_this();
  admit();
  // Copies go to the worker; the result comes back by value.
  QFuture<bool> checked = QtConcurrent::run(&pool_, [passwordHash = std::move(passwordHash),
                                                     password = std::move(password)] {
    return cloud::AccountStore::passwordMatches(passwordHash, password);
  });
  const bool matched = co_await checked;
  --busy_;
  co_return matched;
}

QCoro::Task<std::string> PasswordHasher::hash(std::string password, cloud::PasswordHashCost cost) {
  const auto self = shared_from_this();
  admit();
  // Nothing is thrown on the worker: an empty hash says it failed.
  QFuture<std::string> hashed = QtConcurrent::run(&pool_, [password = std::move(password), cost] {
    try {
      return cloud::AccountStore::hashPasswordWith(password, cost);
    } catch (const AuthException&) {
      return std::string();
    }
  });
  std::string result = co_await hashed;
  --busy_;
  // Thrown after the decrement, so a failed hash still frees its place.
  if (result.empty()) throw AuthException("internal-error", "The password could not be hashed.");
  co_return result;
}

}  // namespace quorvel::cloudserver
