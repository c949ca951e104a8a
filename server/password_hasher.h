#pragma once

// Argon2id off the event loop: a few worker threads hash and check passwords while the loop
// goes on serving every other connection. The answer is resumed on the loop's thread. Past the
// hashes that may wait, a new one is refused for the moment ("resource-exhausted"), so a burst
// of sign-ins queues no unbounded work.

#include "core/data/firebase/account_store.h"

#include <QCoroTask>
#include <QThreadPool>

#include <memory>
#include <string>

namespace quorvel::cloudserver {

class PasswordHasher : public std::enable_shared_from_this<PasswordHasher> {
 public:
  PasswordHasher(int workers, int maxWaiting);
  ~PasswordHasher();
  PasswordHasher(const PasswordHasher&) = delete;
  PasswordHasher& operator=(const PasswordHasher&) = delete;

  // Each keeps the hasher alive until it is answered (it is owned through a shared pointer).
  QCoro::Task<bool> matches(std::string passwordHash, std::string password);
  // AuthException("internal-error") when it cannot be hashed.
  QCoro::Task<std::string> hash(std::string password, cloud::PasswordHashCost cost);

  // Hashes running or waiting now.
  int busy() const { return busy_; }

 private:
  // Counts one more hash in flight; CloudException("resource-exhausted") when full.
  void admit();

  QThreadPool pool_;
  int maxWaiting_;
  int busy_ = 0;
};

}  // namespace quorvel::cloudserver
