// A burst of sign-ins queues no unbounded work: past the hashes that may wait, the next one is
// refused at once, and the hasher serves again as soon as they are done.
#include "password_hasher.h"

#include "core/errors/error_types.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <sodium.h>

#include <memory>

namespace quorvel::cloudserver {
namespace {

TEST(PasswordHasher, PastItsWaitingHashesANewOneIsRefusedUntilTheyAreDone) {
  auto hasher = std::make_shared<PasswordHasher>(1, 1);
  const cloud::PasswordHashCost cost{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
  // One hashing, one waiting: the hasher is full.
  auto first = hasher->hash("first password", cost);
  auto second = hasher->hash("second password", cost);
  EXPECT_EQ(hasher->busy(), 2);
  const auto third = [&]() -> QCoro::Task<std::string> {
    try {
      co_await hasher->matches("$argon2id$not-looked-at", "third password");
      co_return "taken";
    } catch (const CloudException& refused) {
      co_return refused.code();
    }
  };
  EXPECT_EQ(QCoro::waitFor(third()), "resource-exhausted");
  const std::string hashed = QCoro::waitFor(std::move(first));
  QCoro::waitFor(std::move(second));
  EXPECT_EQ(hasher->busy(), 0);
  EXPECT_TRUE(QCoro::waitFor(hasher->matches(hashed, "first password")));
  EXPECT_FALSE(QCoro::waitFor(hasher->matches(hashed, "second password")));
}

}  // namespace
}  // namespace quorvel::cloudserver
