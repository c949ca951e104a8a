/*
 * Drives the device's side of authentication against an in-memory account server, over a link that
 * can be cut. Requests are coroutines that finish runs to their end, while the first listener call
 * waits for a later turn, which settle lets pass. The device keeps its own copy of the signed-in
 * user, so a change made directly on the server shows only after a request such as reload. Token
 * age follows a virtual clock that the tests move by hand.
 */
#include "accounts_fixture.h"

#include "../firestore/cloud_fixture.h"
#include "core/data/firebase/cloud_auth.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

using namespace testing;

// Keeps the refresh token in memory. The slot is a shared pointer so that several keepers can use
// the same one, and what one client saved outlives it for the next. Saving nullopt empties the
// slot.
struct MemorySession final : SessionKeeper {
  std::shared_ptr<std::optional<std::string>> kept = std::make_shared<std::optional<std::string>>();
  std::optional<std::string> loadRefreshToken() override { return *kept; }
  void saveRefreshToken(const std::optional<std::string>& token) override { *kept = token; }
};

// Gives the error code of a failed task, or an empty string when it succeeds. Exceptions other
// than AuthException pass through and fail the test.
template <class T>
std::string authFailureOf(QCoro::Task<T> task) {
  try {
    finish(std::move(task));
    return "";
  } catch (const AuthException& error) {
    return error.code();
  }
}

struct CloudAuthTest : ::testing::Test {
  // Declared first so that the virtual clock is in place before the server and the client are
  // made, and is destroyed after them.
  ScopedVirtualClock clock;
  std::shared_ptr<AccountStore> server = std::make_shared<AccountStore>(cheapAccounts());
  std::shared_ptr<NetworkLink> link = std::make_shared<NetworkLink>();
  std::shared_ptr<CloudAuth> auth = CloudAuth::create(server, link);
};

TEST_F(CloudAuthTest, AuthStateFollowsSignInAndSignOut) {
  // One entry per listener call: the email when signed in, nullopt when signed out.
  std::vector<std::optional<std::string>> heard;
  auto registration = auth->authStateChanges([&](const std::optional<AuthUser>& user) {
    heard.push_back(user ? std::optional<std::string>(user->email) : std::nullopt);
  });
  EXPECT_TRUE(heard.empty());  // the current state comes on a later turn
  settle();
  const AuthUser created = finish(auth->createUserWithEmailAndPassword("ana@example.com", "secret1"));
  // The current user is already set when the request finishes, with no settle in between.
  EXPECT_EQ(auth->currentUser(), created);
  EXPECT_EQ(auth->requestAuth(), (RequestAuth{created.uid, "ana@example.com", false}));
  finish(auth->signOut());
  EXPECT_EQ(auth->currentUser(), std::nullopt);
  EXPECT_EQ(auth->requestAuth(), std::nullopt);
  // The address matches whatever its case, and the listener still hears the lower-case form given
  // at sign-up.
  const AuthUser again = finish(auth->signInWithEmailAndPassword("ANA@example.com", "secret1"));
  EXPECT_EQ(again.uid, created.uid);
  registration.remove();
  finish(auth->signOut());
  // In order: the starting state, the sign-up, the sign-out and the second sign-in. The last
  // sign-out comes after remove and adds no fifth entry.
  EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{std::nullopt, "ana@example.com", std::nullopt,
                                                            "ana@example.com"}));
}

TEST_F(CloudAuthTest, OfflineRequestsFailButSignOutWorks) {
  finish(auth->createUserWithEmailAndPassword("ana@example.com", "secret1"));
  link->setOnline(false);
  EXPECT_EQ(authFailureOf(auth->signInWithEmailAndPassword("ana@example.com", "secret1")), "network-request-failed");
  EXPECT_EQ(authFailureOf(auth->reload()), "network-request-failed");
  // Forcing a refresh needs the server, so it fails offline even though the device got a session
  // moments ago.
  EXPECT_EQ(authFailureOf(auth->idToken(true)), "network-request-failed");
  finish(auth->signOut());
  EXPECT_EQ(auth->currentUser(), std::nullopt);
  // The link is still down, yet the missing user is what gets reported: that check comes ahead of
  // the network.
  EXPECT_EQ(authFailureOf(auth->idToken()), "no-current-user");
  EXPECT_EQ(authFailureOf(auth->sendEmailVerification()), "no-current-user");
}

TEST_F(CloudAuthTest, IdTokensAreReusedUntilNearExpiryOrAForcedRefresh) {
  const AuthUser ana = finish(auth->createUserWithEmailAndPassword("ana@example.com", "secret1"));
  const std::string first = finish(auth->idToken());
  EXPECT_EQ(server->verifyIdToken(first).uid, ana.uid);

  clock->advance(std::chrono::minutes(10));
  // With the link cut, a hidden request would fail the test instead of passing unnoticed.
  link->setOnline(false);
  EXPECT_EQ(finish(auth->idToken()), first);  // still fresh: no request
  link->setOnline(true);
  const std::string forced = finish(auth->idToken(true));
  EXPECT_NE(forced, first);

  // The forced token dates from minute 10, so at minute 66 it is 56 minutes old. Its age counts
  // from its own issue, not from the first token's.
  clock->advance(std::chrono::minutes(56));  // within five minutes of the forced token's expiry
  const std::string renewed = finish(auth->idToken());
  EXPECT_NE(renewed, forced);
  EXPECT_EQ(server->verifyIdToken(renewed).uid, ana.uid);
}

TEST_F(CloudAuthTest, ReloadSeesTheServersAccount) {
  const AuthUser ana = finish(auth->createUserWithEmailAndPassword("ana@example.com", "secret1"));
  finish(auth->sendEmailVerification());
  // Marks the address verified on the server only. The device's copy stays unverified until reload
  // fetches the account.
  server->applyEmailVerification(server->outbox().back().actionCode);
  EXPECT_FALSE(auth->currentUser()->emailVerified);
  EXPECT_TRUE(finish(auth->reload()).emailVerified);
  EXPECT_TRUE(auth->currentUser()->emailVerified);

  server->setDisabled(ana.uid, true);
  EXPECT_EQ(authFailureOf(auth->reload()), "user-disabled");
  EXPECT_EQ(auth->currentUser()->uid, ana.uid);  // the caller decides to sign out
  // Enabled again first, so that the next failure can come only from the deletion.
  server->setDisabled(ana.uid, false);
  server->deleteAccount(ana.uid);
  EXPECT_EQ(authFailureOf(auth->reload()), "user-not-found");
}

TEST_F(CloudAuthTest, PasswordResetMailGoesToTheOutbox) {
  finish(auth->createUserWithEmailAndPassword("ana@example.com", "secret1"));
  EXPECT_EQ(authFailureOf(auth->sendPasswordResetEmail("nobody@example.com")), "user-not-found");
  // The spaces around the address are trimmed before the lookup, and the mail goes to the trimmed
  // form.
  finish(auth->sendPasswordResetEmail(" ana@example.com "));
  EXPECT_EQ(server->outbox().back().kind, OutboxMail::Kind::passwordReset);
  EXPECT_EQ(server->outbox().back().to, "ana@example.com");
}

TEST_F(CloudAuthTest, DeletingTheCurrentAccountSignsOut) {
  const AuthUser ana = finish(auth->createUserWithEmailAndPassword("ana@example.com", "secret1"));
  finish(auth->deleteCurrentUser());
  EXPECT_EQ(auth->currentUser(), std::nullopt);
  EXPECT_EQ(server->account(ana.uid), std::nullopt);
  // Signing in to a missing account gives the general "invalid-credential", whereas a password
  // reset for an unknown address gives "user-not-found".
  EXPECT_EQ(authFailureOf(auth->signInWithEmailAndPassword("ana@example.com", "secret1")), "invalid-credential");
}

TEST_F(CloudAuthTest, TheSessionSurvivesARestartUntilItEnds) {
  const auto kept = std::make_shared<std::optional<std::string>>();
  // Each restart makes a new client and a new keeper over the same slot, so the refresh token is
  // all that passes from one client to the next.
  const auto restart = [&] {
    auto keeper = std::make_unique<MemorySession>();
    keeper->kept = kept;
    return CloudAuth::create(server, link, std::move(keeper));
  };
  // The temporary client lives until this statement ends, long enough for the sign-up to finish,
  // and is then gone as after a shutdown.
  const AuthUser ana = finish(restart()->createUserWithEmailAndPassword("ana@example.com", "secret1"));
  ASSERT_TRUE(kept->has_value());
  // The user is restored while the client is being created: currentUser answers with no request or
  // settle before it.
  auto device = restart();
  ASSERT_TRUE(device->currentUser());
  EXPECT_EQ(device->currentUser()->uid, ana.uid);
  EXPECT_EQ(server->verifyIdToken(finish(device->idToken())).uid, ana.uid);

  finish(device->signOut());
  EXPECT_FALSE(kept->has_value());
  EXPECT_EQ(restart()->currentUser(), std::nullopt);

  // A kept session the server no longer knows starts signed out and is forgotten.
  finish(device->signInWithEmailAndPassword("ana@example.com", "secret1"));
  // The sign-in above filled the slot again, so the next client starts with a token whose account
  // is disabled.
  server->setDisabled(ana.uid, true);
  EXPECT_EQ(restart()->currentUser(), std::nullopt);
  EXPECT_FALSE(kept->has_value());
}

}  // namespace
}  // namespace quorvel::cloud
