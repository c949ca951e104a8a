#include "accounts_fixture.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::cloud {
namespace {

using namespace testing;

struct AccountStoreTest : ::testing::Test {
  ScopedVirtualClock clock;
  AccountStore store{cheapAccounts()};
};

TEST_F(AccountStoreTest, CreatesAndSignsInWithAnArgon2idHash) {
  const auto created = store.createAccount("  Ana@Example.COM ", "secret1");
  EXPECT_EQ(created.account.email, "ana@example.com");
  EXPECT_EQ(created.account.uid.size(), 28u);
  EXPECT_EQ(created.account.passwordHash.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(created.account.passwordHash.find("secret1"), std::string::npos);

  const auto signedIn = store.signIn("ana@example.com", "secret1");
  EXPECT_EQ(signedIn.account.uid, created.account.uid);
  EXPECT_NE(signedIn.refreshToken, created.refreshToken);
  EXPECT_EQ(store.accountForSession(created.refreshToken).uid, created.account.uid);

  store.endSession(created.refreshToken);
  EXPECT_EQ(authFailure([&] { store.accountForSession(created.refreshToken); }), "user-token-expired");
  EXPECT_EQ(store.accountForSession(signedIn.refreshToken).uid, created.account.uid);
}

TEST_F(AccountStoreTest, RefusesBadInputWithTheServiceCodes) {
  store.createAccount("ana@example.com", "secret1");
  const struct {
    const char* email;
    const char* password;
    const char* code;
  } cases[] = {
      {"", "secret1", "invalid-email"},
      {"ana", "secret1", "invalid-email"},
      {"ana@example", "secret1", "invalid-email"},
      {"a na@example.com", "secret1", "invalid-email"},
      {"@example.com", "secret1", "invalid-email"},
      {"ana@b@example.com", "secret1", "invalid-email"},
      {"ana@.example.com", "secret1", "invalid-email"},
      {"ana@example..com", "secret1", "invalid-email"},
      {"ana@example.com.", "secret1", "invalid-email"},
      {"ana@exa\tmple.com", "secret1", "invalid-email"},
      {"a.b+c@mail.example.co.uk", "secret1", ""},
      {"ben@example.com", "12345", "weak-password"},
      {"ben@example.com", "\u00e9\u00e9\u00e9\u00e9\u00e9", "weak-password"},  // ten bytes, five characters
      {"ANA@example.com", "other12", "email-already-in-use"},
      {"ben@example.com", "123456", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(authFailure([&] { store.createAccount(c.email, c.password); }), c.code) << c.email << " " << c.password;
}

// An address no mail can carry is refused before its shape is looked at: a huge one once
// overflowed the stack of a recursive matcher in sign-in, account creation and reset.
TEST_F(AccountStoreTest, AddressesOverTheMailLimitAreRefusedEverywhere) {
  const std::string domain = "@example.com";
  const std::string longest = std::string(254 - domain.size(), 'a') + domain;
  const std::string huge = std::string(20000, 'a') + "@" + std::string(20000, 'b') + ".com";
  EXPECT_EQ(authFailure([&] { store.createAccount(longest, "secret1"); }), "");
  EXPECT_EQ(authFailure([&] { store.createAccount("b" + longest, "secret1"); }), "invalid-email");
  EXPECT_EQ(authFailure([&] { store.createAccount(huge, "secret1"); }), "invalid-email");
  EXPECT_EQ(authFailure([&] { store.signIn(huge, "secret1"); }), "invalid-email");
  EXPECT_EQ(authFailure([&] { store.sendPasswordReset(huge); }), "invalid-email");
  EXPECT_EQ(authFailure([&] { store.signIn(std::string(200000, '.'), "secret1"); }), "invalid-email");
}

TEST_F(AccountStoreTest, SignInTellsNoAddressApartAndChecksTurnedOffAccountsAfterThePassword) {
  const auto ana = store.createAccount("ana@example.com", "secret1");
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "secret2"); }), "invalid-credential");
  EXPECT_EQ(authFailure([&] { store.signIn("nobody@example.com", "secret1"); }), "invalid-credential");
  EXPECT_EQ(authFailure([&] { store.signIn("not an address", "secret1"); }), "invalid-email");

  store.setDisabled(ana.account.uid, true);
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "secret2"); }), "invalid-credential");
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "secret1"); }), "user-disabled");
  EXPECT_EQ(authFailure([&] { store.accountForSession(ana.refreshToken); }), "user-disabled");
}

TEST_F(AccountStoreTest, IdTokensAreSignedAndExpire) {
  const auto ana = store.createAccount("ana@example.com", "secret1");
  const std::string token = store.issueIdToken(ana.refreshToken);
  EXPECT_EQ(store.verifyIdToken(token), (RequestAuth{ana.account.uid, "ana@example.com", false}));
  EXPECT_EQ(AccountStore::idTokenExpiry(token), clock->now().plus(std::chrono::hours(1)));

  // Another account's payload under Ana's signature, a token of another backend, and garbage.
  const auto ben = store.createAccount("ben@example.com", "secret1");
  const std::string benToken = store.issueIdToken(ben.refreshToken);
  const auto part = [](const std::string& t, int i) {
    const auto a = t.find('.'), b = t.rfind('.');
    return i == 0 ? t.substr(0, a) : i == 1 ? t.substr(a + 1, b - a - 1) : t.substr(b + 1);
  };
  const std::string forged = part(token, 0) + "." + part(benToken, 1) + "." + part(token, 2);
  AccountStore otherBackend{cheapAccounts()};
  const auto elsewhere = otherBackend.createAccount("ana@example.com", "secret1");
  for (const std::string& bad : {forged, otherBackend.issueIdToken(elsewhere.refreshToken), std::string("a.b.c"),
                                 std::string(""), token + "x"})
    EXPECT_EQ(authFailure([&] { store.verifyIdToken(bad); }), "invalid-id-token") << bad;

  clock->advance(std::chrono::seconds(3599));
  EXPECT_EQ(store.verifyIdToken(token).uid, ana.account.uid);
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(authFailure([&] { store.verifyIdToken(token); }), "id-token-expired");

  const std::string fresh = store.issueIdToken(ana.refreshToken);
  store.setDisabled(ana.account.uid, true);
  EXPECT_EQ(authFailure([&] { store.verifyIdToken(fresh); }), "user-disabled");
  store.deleteAccount(ana.account.uid);
  EXPECT_EQ(authFailure([&] { store.verifyIdToken(fresh); }), "user-not-found");
  EXPECT_EQ(authFailure([&] { store.issueIdToken(ana.refreshToken); }), "user-not-found");
}

TEST(AccountStoreKey, RefusesAShortSigningKey) {
  auto options = cheapAccounts();
  options.tokenSigningKey = std::string(31, 'k');
  EXPECT_THROW(AccountStore{options}, ArgumentError);
}

TEST_F(AccountStoreTest, MailsCarryOneTimeCodes) {
  const auto ana = store.createAccount("ana@example.com", "secret1");
  store.sendEmailVerification(ana.account.uid);
  ASSERT_EQ(store.outbox().size(), 1u);
  const OutboxMail verify = store.outbox().back();
  EXPECT_EQ(verify.kind, OutboxMail::Kind::verifyEmail);
  EXPECT_EQ(verify.to, "ana@example.com");
  // A verification code does not reset a password.
  EXPECT_EQ(authFailure([&] { store.confirmPasswordReset(verify.actionCode, "newpass1"); }), "invalid-action-code");
  store.applyEmailVerification(verify.actionCode);
  EXPECT_TRUE(store.account(ana.account.uid)->emailVerified);
  EXPECT_EQ(authFailure([&] { store.applyEmailVerification(verify.actionCode); }), "invalid-action-code");

  EXPECT_EQ(authFailure([&] { store.sendPasswordReset("nobody@example.com"); }), "user-not-found");
  store.sendPasswordReset(" ANA@example.com");
  const OutboxMail reset = store.outbox().back();
  EXPECT_EQ(reset.kind, OutboxMail::Kind::passwordReset);
  EXPECT_EQ(authFailure([&] { store.confirmPasswordReset(reset.actionCode, "short"); }), "weak-password");
  store.confirmPasswordReset(reset.actionCode, "newpass1");
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "secret1"); }), "invalid-credential");
  EXPECT_EQ(store.signIn("ana@example.com", "newpass1").account.uid, ana.account.uid);
  // The old password's session ends with it.
  EXPECT_EQ(authFailure([&] { store.accountForSession(ana.refreshToken); }), "user-token-expired");
  EXPECT_EQ(authFailure([&] { store.confirmPasswordReset(reset.actionCode, "again123"); }), "invalid-action-code");
}

struct MemoryAccounts final : AccountPersistence {
  std::shared_ptr<State> saved = std::make_shared<State>();
  State load() override { return *saved; }
  void save(const State& state) override {
    if (*failSaves > 0) {
      --*failSaves;
      throw SqliteException(13, "database or disk is full");
    }
    *saved = state;
  }
  std::shared_ptr<int> failSaves = std::make_shared<int>(0);
};

// Reset mails are a few an hour to one address and from one source; past them a request is
// answered as sent and sends nothing, until the hour has gone.
TEST_F(AccountStoreTest, ResetMailsAreFewAnHourPerAddressAndPerSource) {
  for (const char* email : {"ana@example.com", "ben@example.com", "cai@example.com", "dee@example.com"})
    store.createAccount(email, "secret1");
  const auto resetsTo = [&](const std::string& to) {
    const auto mails = store.outbox();
    return std::count_if(mails.begin(), mails.end(), [&](const OutboxMail& mail) {
      return mail.kind == OutboxMail::Kind::passwordReset && mail.to == to;
    });
  };
  for (int i = 0; i < 20; ++i) EXPECT_NO_THROW(store.sendPasswordReset("ana@example.com", "10.0.0." + std::to_string(i)));
  EXPECT_EQ(resetsTo("ana@example.com"), AccountStore::kResetMailsPerAddressPerHour) << "from many sources";

  // One source, to several addresses, none past its own limit: the source's limit holds.
  for (int round = 0; round < 3; ++round)
    for (const char* email : {"ben@example.com", "cai@example.com", "dee@example.com", "nobody@example.com"})
      try {
        store.sendPasswordReset(email, "203.0.113.5");
      } catch (const AuthException&) {
      }
  EXPECT_EQ(resetsTo("ben@example.com") + resetsTo("cai@example.com") + resetsTo("dee@example.com"), 8)
      << "ten requests an hour from one source, two of them for no account";

  clock->advance(std::chrono::minutes(61));
  store.sendPasswordReset("ana@example.com", "10.0.0.1");
  store.sendPasswordReset("ben@example.com", "203.0.113.5");
  EXPECT_EQ(resetsTo("ana@example.com"), AccountStore::kResetMailsPerAddressPerHour + 1);
  EXPECT_EQ(resetsTo("ben@example.com"), 4);
}

TEST_F(AccountStoreTest, KeepsAccountsThroughItsPersistence) {
  auto first = std::make_unique<MemoryAccounts>();
  const auto saved = first->saved;
  const auto options = cheapAccounts();
  std::string session;
  {
    AccountStore before(options, std::move(first));
    session = before.createAccount("ana@example.com", "secret1").refreshToken;
  }
  // Only hashes of the sessions are kept.
  ASSERT_EQ(saved->sessions.size(), 1u);
  EXPECT_EQ(saved->sessions.count(session), 0u);

  auto second = std::make_unique<MemoryAccounts>();
  second->saved = saved;
  AccountStore after(options, std::move(second));
  EXPECT_EQ(after.accountForSession(session).email, "ana@example.com");
  EXPECT_EQ(after.signIn("ana@example.com", "secret1").account.email, "ana@example.com");
}

// A change the persistence cannot keep is undone in memory too, so a restart does not lose what
// the till was told had happened, and no one signs in with an account that is not kept.
TEST_F(AccountStoreTest, AChangeThatCannotBeSavedIsUndone) {
  auto memory = std::make_unique<MemoryAccounts>();
  const auto failSaves = memory->failSaves;
  AccountStore accounts(cheapAccounts(), std::move(memory));
  const auto ana = accounts.createAccount("ana@example.com", "secret1");

  *failSaves = 1;
  EXPECT_THROW(accounts.createAccount("bo@example.com", "secret1"), SqliteException);
  EXPECT_FALSE(accounts.accountByEmail("bo@example.com"));
  *failSaves = 1;
  EXPECT_THROW(accounts.sendEmailVerification(ana.account.uid), SqliteException);
  EXPECT_TRUE(accounts.outbox().empty());
  *failSaves = 1;
  EXPECT_THROW(accounts.deleteAccount(ana.account.uid), SqliteException);
  EXPECT_EQ(accounts.signIn("ana@example.com", "secret1").account.uid, ana.account.uid);
}

// A token proves its session: ending the session, resetting the password or disabling the
// account ends what its unexpired tokens open.
TEST_F(AccountStoreTest, ATokenIsRefusedOnceItsSessionOrAccountIsGone) {
  const auto created = store.createAccount("ana@example.com", "secret1");
  const auto other = store.signIn("ana@example.com", "secret1");
  const std::string token = store.issueIdToken(created.refreshToken);
  const std::string otherToken = store.issueIdToken(other.refreshToken);
  EXPECT_EQ(store.verifyIdToken(token).uid, created.account.uid);

  store.endSession(created.refreshToken);
  EXPECT_EQ(authFailure([&] { store.verifyIdToken(token); }), "user-token-expired");
  EXPECT_EQ(store.verifyIdToken(otherToken).uid, created.account.uid);

  store.sendPasswordReset("ana@example.com");
  store.confirmPasswordReset(store.outbox().back().actionCode, "newpass1");
  EXPECT_EQ(authFailure([&] { store.verifyIdToken(otherToken); }), "user-token-expired");

  const auto fresh = store.signIn("ana@example.com", "newpass1");
  const std::string freshToken = store.issueIdToken(fresh.refreshToken);
  store.setDisabled(fresh.account.uid, true);
  EXPECT_EQ(authFailure([&] { store.verifyIdToken(freshToken); }), "user-disabled");
}

// After a few misses for one address each try waits for a doubling pause, whatever the
// password; other addresses are not held up, and a success starts the count again.
TEST_F(AccountStoreTest, RepeatedFailedSignInsAreSlowedDown) {
  store.createAccount("ana@example.com", "secret1");
  store.createAccount("bo@example.com", "secret1");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "wrong!!"); }), "invalid-credential");
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "secret1"); }), "too-many-requests");
  EXPECT_EQ(authFailure([&] { store.signIn(" ANA@example.com", "secret1"); }), "too-many-requests");
  EXPECT_NO_THROW(store.signIn("bo@example.com", "secret1"));

  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "wrong!!"); }), "invalid-credential");
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "secret1"); }), "too-many-requests");
  clock->advance(std::chrono::seconds(1));
  EXPECT_NO_THROW(store.signIn("ana@example.com", "secret1"));
  // Forgiven: the next miss is free again.
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "wrong!!"); }), "invalid-credential");
  EXPECT_NO_THROW(store.signIn("ana@example.com", "secret1"));

  // Unknown addresses are slowed the same way, so the answer tells nothing.
  for (int i = 0; i < 3; ++i) authFailure([&] { store.signIn("nobody@example.com", "wrong!!"); });
  EXPECT_EQ(authFailure([&] { store.signIn("nobody@example.com", "wrong!!"); }), "too-many-requests");
  // The pause never grows past a quarter of an hour.
  for (int i = 0; i < 40; ++i) {
    clock->advance(std::chrono::minutes(15));
    EXPECT_EQ(authFailure([&] { store.signIn("nobody@example.com", "wrong!!"); }), "invalid-credential");
  }
}

// Misses are counted by address and source together: a stranger's guesses hold up the stranger,
// not the owner signing in from elsewhere. Past a higher count for the address from anywhere,
// every try waits longer before it is checked, but the right password is never refused.
TEST_F(AccountStoreTest, AStrangersMissesSlowTheStrangerAndOnlySlowTheAccount) {
  const auto created = store.createAccount("ana@example.com", "secret1");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "guess", "203.0.113.5"); }), "invalid-credential");
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "secret1", "203.0.113.5"); }), "too-many-requests");
  EXPECT_EQ(store.signIn("ana@example.com", "secret1", "10.0.0.9").account.uid, created.account.uid);

  // Guesses spread over many sources: none refused, each try held a little longer, up to a bound.
  EXPECT_EQ(store.beginSignIn("ana@example.com", "10.0.0.9").hold, std::chrono::milliseconds(0));
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "guess", "198.51.100." + std::to_string(i)); }),
              "invalid-credential");
  const auto held = store.beginSignIn("ana@example.com", "10.0.0.9").hold;
  EXPECT_GT(held, std::chrono::milliseconds(0));
  EXPECT_LE(held, std::chrono::seconds(10));
  const auto attempt = store.beginSignIn("ana@example.com", "10.0.0.9");
  EXPECT_EQ(store.finishSignIn(attempt, AccountStore::passwordMatches(attempt.passwordHash, "secret1")).account.uid,
            created.account.uid);
  // An hour without misses forgets them.
  clock->advance(std::chrono::minutes(61));
  EXPECT_EQ(store.beginSignIn("ana@example.com", "10.0.0.9").hold, std::chrono::milliseconds(0));
  EXPECT_EQ(authFailure([&] { store.signIn("ana@example.com", "secret1", "203.0.113.5"); }), "");
}

// An unknown address is checked against a stand-in hash of the same cost, so it answers in
// about the time a real address with a wrong password does.
TEST(AccountStoreTiming, AnUnknownAddressTakesAsLongAsAWrongPassword) {
  auto options = cheapAccounts();
  options.hashOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  options.hashMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  AccountStore store(options);
  store.createAccount("ana@example.com", "secret1");
  const auto timed = [&](const std::string& email, int attempt) -> std::chrono::nanoseconds {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(authFailure([&] { store.signIn(email, "wrong-password", "source-" + std::to_string(attempt)); }),
              "invalid-credential");
    return std::chrono::steady_clock::now() - start;
  };
  // The fastest of five each, taken in turns, so that a busy moment of the machine slows both.
  std::chrono::nanoseconds known = std::chrono::hours(1), unknown = std::chrono::hours(1);
  for (int i = 0; i < 5; ++i) {
    known = std::min(known, timed("ana@example.com", i));
    unknown = std::min(unknown, timed("nobody@example.com", i));
  }
  EXPECT_GT(unknown * 2, known) << "unknown " << unknown.count() / 1000 << " us, known " << known.count() / 1000 << " us";
  EXPECT_GT(known * 2, unknown) << "unknown " << unknown.count() / 1000 << " us, known " << known.count() / 1000 << " us";
}

}  // namespace
}  // namespace quorvel::cloud
