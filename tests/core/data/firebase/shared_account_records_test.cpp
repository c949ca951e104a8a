// The accounts service's records on PostgreSQL, shared by several server instances, against
// the in-memory records the embedded engine uses: one contract, one table of cases.

#include "accounts_fixture.h"

#include "core/data/firebase/account_records.h"
#include "core/data/postgres/postgres_account_records.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "support/private_postgres.h"
#include "support/test_storage.h"

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

using namespace testing;

// Runs one contract on the in-memory and the PostgreSQL account records, then tests whole
// AccountStore instances that share a database. In the contract, changes to accounts, sessions,
// codes and mail are made inside atomically and read back outside it, while attempts are counted
// without it. The SharedAccounts tests hand the same connection string to several stores, so what
// one writes must show in the answers of another. The connection comes from a fresh schema whose
// tables are created before a store opens it, which keeps tests from seeing each other's rows.
std::string freshAccountSchema() {
  const std::string connection = quorvel::testing::PrivatePostgres::shared()->freshSchema();
  PostgresAccountRecords::createSchema(connection);
  return connection;
}

// Depends on its arguments alone, so a second call gives the value to compare a stored account
// with. The display name, Name's "u1" for u1, holds both kinds of quote to show that text is
// stored unharmed. The time ends in a single microsecond, so a store that rounded to milliseconds
// would fail the comparison.
AccountRecord record(const std::string& uid, const std::string& email) {
  AccountRecord account;
  account.uid = uid;
  account.email = email;
  account.passwordHash = "$argon2id$hash-of-" + uid;
  account.displayName = "Name's \"" + uid + "\"";
  account.createdAt = Instant::fromMicrosSinceEpoch(1'700'000'000'000'001);
  return account;
}

// The mails differ in their recipient alone, which is why the tests tell them apart by that field.
OutboxMail mailTo(const std::string& to) {
  OutboxMail mail;
  mail.kind = OutboxMail::Kind::passwordReset;
  mail.to = to;
  mail.subject = "Reset";
  mail.body = "Body";
  mail.sentAt = Instant::fromMicrosSinceEpoch(1'700'000'000'000'002);
  return mail;
}

// The parameter names the storage. GoogleTest builds a new fixture for each test and parameter, so
// every test starts with empty records. After a skip in SetUp the records stay null, and the test
// body is not run.
class AccountRecordsContract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // The parameter is a C string; without the std::string the comparison would be between
    // pointers.
    if (std::string(GetParam()) == "memory") {
      records = std::make_unique<StateAccountRecords>(nullptr);
      return;
    }
    // Skipping returns from SetUp here, before a database is asked for a schema.
    if (!quorvel::testing::testsOnPostgres()) GTEST_SKIP() << "runs in the PostgreSQL pass";
    records = std::make_unique<PostgresAccountRecords>(freshAccountSchema());
  }
  std::unique_ptr<AccountRecords> records;
};

TEST_P(AccountRecordsContract, KeepsAccountsSessionsCodesAndMail) {
  records->atomically([&] {
    records->putAccount(record("u1", "ana@example.com"));
    records->putAccount(record("u2", "bo@example.com"));
  });
  EXPECT_EQ(records->account("u1"), record("u1", "ana@example.com"));
  EXPECT_EQ(records->accountByEmail("bo@example.com"), record("u2", "bo@example.com"));
  EXPECT_FALSE(records->account("u3"));
  // The address is the stored one less its last letter, so a lookup by prefix would wrongly find
  // ana.
  EXPECT_FALSE(records->accountByEmail("ana@example.co"));
  // Putting an account under a uid that exists replaces it; both flags have to come back set.
  auto changed = record("u1", "ana@example.com");
  changed.emailVerified = true;
  changed.disabled = true;
  records->atomically([&] { records->putAccount(changed); });
  EXPECT_EQ(records->account("u1"), changed);

  records->atomically([&] {
    records->putSession("s1", "u1");
    records->putSession("s2", "u1");
    records->putSession("s3", "u2");
  });
  EXPECT_EQ(records->sessionOwner("s1"), "u1");
  // Set inside the change and read after it. The first removal answers true and the second false,
  // so a caller can tell whether there was a session to end.
  bool removed = false;
  records->atomically([&] { removed = records->removeSession("s1"); });
  EXPECT_TRUE(removed);
  records->atomically([&] { removed = records->removeSession("s1"); });
  EXPECT_FALSE(removed);
  // s2 goes with its owner, while s3 belongs to u2 and must stay.
  records->atomically([&] { records->removeSessionsOf("u1"); });
  EXPECT_FALSE(records->sessionOwner("s2"));
  EXPECT_EQ(records->sessionOwner("s3"), "u2");

  records->atomically([&] {
    records->putActionCode("c1", "u1", mailTo("ana@example.com"));
    records->putActionCode("c2", "u2", mailTo("bo@example.com"));
    records->appendOutbox(mailTo("first@example.com"));
    records->appendOutbox(mailTo("second@example.com"));
  });
  // Stops the test here if the code is missing, since the next lines read through the optional.
  ASSERT_TRUE(records->actionCode("c1"));
  EXPECT_EQ(records->actionCode("c1")->first, "u1");
  EXPECT_EQ(records->actionCode("c1")->second.to, "ana@example.com");
  records->atomically([&] { removed = records->removeActionCode("c1"); });
  EXPECT_TRUE(removed);
  // The second removal has to answer false, for that is how a caller learns that the code is
  // already spent.
  records->atomically([&] { removed = records->removeActionCode("c1"); });
  EXPECT_FALSE(removed);
  records->atomically([&] { records->removeActionCodesOf("u2"); });
  EXPECT_FALSE(records->actionCode("c2"));
  const auto outbox = records->outbox();
  // Four mails were stored, but the two kept with action codes are not part of the outbox. The
  // other two come back in the order they were appended.
  ASSERT_EQ(outbox.size(), 2u);
  EXPECT_EQ(outbox[0].to, "first@example.com");
  EXPECT_EQ(outbox[1].to, "second@example.com");

  // u2 still owns session s3 here, so an account must be removable while it has a session.
  records->atomically([&] { records->removeAccount("u2"); });
  EXPECT_FALSE(records->account("u2"));
}

TEST_P(AccountRecordsContract, AFailedChangeLeavesNothingBehind) {
  // Committed on its own, so that the failed change below has something to damage.
  records->atomically([&] { records->putAccount(record("u1", "ana@example.com")); });
  // The throw comes last, after an added account, a session, a mail and a removal, so each kind of
  // write has to be undone. The error itself must pass through atomically unchanged.
  EXPECT_THROW(records->atomically([&] {
    records->putAccount(record("u2", "bo@example.com"));
    records->putSession("s1", "u1");
    records->appendOutbox(mailTo("bo@example.com"));
    records->removeAccount("u1");
    throw StateError("the change failed half-way");
  }),
               StateError);
  EXPECT_FALSE(records->account("u2"));
  EXPECT_FALSE(records->sessionOwner("s1"));
  EXPECT_TRUE(records->outbox().empty());
  // Undoing means more than dropping new rows: the removed account has to be back.
  EXPECT_TRUE(records->account("u1"));
  // Still usable afterwards.
  records->atomically([&] { records->putSession("s2", "u1"); });
  // A transaction left open by the throw would show up here as a failed write or a missing
  // session.
  EXPECT_EQ(records->sessionOwner("s2"), "u1");
}

// What every request's token is checked against: the account, and whether the session is its own.
TEST_P(AccountRecordsContract, TellsAnAccountWithWhetherTheSessionIsItsOwn) {
  records->atomically([&] {
    records->putAccount(record("u1", "ana@example.com"));
    records->putAccount(record("u2", "bo@example.com"));
    records->putSession("s1", "u1");
    records->putSession("s2", "u2");
  });
  struct Case {
    const char* uid;
    const char* session;
    bool found;
    bool held;
  };
  // For u1 these are its own session, another account's, an unknown one and an empty one. The
  // account is found each time, but the session is held in the first case alone. In the last case
  // the session is real but the account is not, so there is no answer at all.
  for (const Case& c : {Case{"u1", "s1", true, true}, Case{"u1", "s2", true, false}, Case{"u1", "s9", true, false},
                        Case{"u1", "", true, false}, Case{"u3", "s1", false, false}}) {
    const auto answer = records->accountInSession(c.uid, c.session);
    ASSERT_EQ(answer.has_value(), c.found) << c.uid << " " << c.session;
    // Without an account there is nothing more to compare; held is not looked at for u3.
    if (!answer) continue;
    EXPECT_EQ(answer->account, record(c.uid, c.uid == std::string("u1") ? "ana@example.com" : "bo@example.com"));
    EXPECT_EQ(answer->sessionHeld, c.held) << c.uid << " " << c.session;
  }
  // A session ended elsewhere is no longer held.
  records->atomically([&] { records->removeSessionsOf("u1"); });
  // Ending the sessions must leave the account in place, or there would be no answer to read the
  // flag from.
  EXPECT_FALSE(records->accountInSession("u1", "s1")->sessionHeld);
}

// Attempts count up by key, start again once the last is older than the window, and are
// forgotten when cleared; an old count reads as none.
TEST_P(AccountRecordsContract, CountsAttemptsWithinAWindow) {
  const Instant start = Instant::fromMicrosSinceEpoch(1'700'000'000'000'000);
  // Times are minutes after start. The last argument of attempts and addAttempt is the moment
  // before which a last attempt no longer counts: with a window of an hour, a call at minute 64
  // passes minute 4.
  const auto at = [&](int minutes) { return start.plus(std::chrono::minutes(minutes)); };
  const auto window = std::chrono::hours(1);
  EXPECT_FALSE(records->attempts("sign-in\nana@example.com\n10.0.0.1", at(0).minus(window)));
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(records->addAttempt("sign-in\nana@example.com\n10.0.0.1", at(i), at(i).minus(window)).count, i);
  // The key differs from the first in its last character, and has a count of its own.
  EXPECT_EQ(records->addAttempt("sign-in\nana@example.com\n10.0.0.2", at(3), at(3).minus(window)).count, 1);
  // At minute 10 the limit lies 50 minutes before start, so the attempt at minute 3 still counts.
  // Reading adds nothing to the count.
  const auto counted = records->attempts("sign-in\nana@example.com\n10.0.0.1", at(10).minus(window));
  ASSERT_TRUE(counted);
  EXPECT_EQ(counted->count, 3);
  EXPECT_EQ(counted->last, at(3));
  // Past the window the count is forgotten, and starts again.
  EXPECT_FALSE(records->attempts("sign-in\nana@example.com\n10.0.0.1", at(64).minus(window)));
  // The last attempt was at minute 3 and the limit is now minute 4, so this one counts as 1 and
  // not as 4.
  EXPECT_EQ(records->addAttempt("sign-in\nana@example.com\n10.0.0.1", at(64), at(64).minus(window)).count, 1);
  records->clearAttempts("sign-in\nana@example.com\n10.0.0.1");
  EXPECT_FALSE(records->attempts("sign-in\nana@example.com\n10.0.0.1", at(64).minus(window)));
  // Clearing one key leaves the other alone. This reads as of minute 4, because by minute 64 the
  // other count would be too old as well.
  EXPECT_EQ(records->attempts("sign-in\nana@example.com\n10.0.0.2", at(4).minus(window))->count, 1);
}

// SetUp compares with "memory"; any other value takes the PostgreSQL branch.
INSTANTIATE_TEST_SUITE_P(Stores, AccountRecordsContract, ::testing::Values("memory", "postgres"));

// Two server instances on one database answer for the same accounts, at once.
TEST(SharedAccounts, TwoInstancesOneDatabaseAgreeAtTheNextRequest) {
  if (!quorvel::testing::testsOnPostgres()) GTEST_SKIP() << "runs in the PostgreSQL pass";
  ScopedVirtualClock clock;
  const std::string connection = freshAccountSchema();
  const auto options = cheapAccounts();
  auto a = AccountStore::onRecords(options, std::make_unique<PostgresAccountRecords>(connection));
  auto b = AccountStore::onRecords(options, std::make_unique<PostgresAccountRecords>(connection));

  // Created with capitals, then signed in to and refused as a duplicate in lower case: the address
  // is matched without regard to case, whichever instance is asked.
  const auto created = a->createAccount("Ana@Example.com", "secret1");
  const auto onB = b->signIn("ana@example.com", "secret1");
  EXPECT_EQ(onB.account.uid, created.account.uid);
  EXPECT_EQ(authFailure([&] { b->createAccount("ana@example.com", "other12"); }), "email-already-in-use");

  const std::string tokenFromA = a->issueIdToken(created.refreshToken);
  EXPECT_EQ(b->verifyIdToken(tokenFromA).uid, created.account.uid);
  // The token was good a moment ago. The first instance must now refuse it, so it cannot answer
  // from what it remembers of the session.
  b->endSession(created.refreshToken);
  EXPECT_EQ(authFailure([&] { a->verifyIdToken(tokenFromA); }), "user-token-expired");

  // This session came from the sign-in on the second instance, so ending the other one has not
  // touched it.
  const std::string tokenFromB = b->issueIdToken(onB.refreshToken);
  a->setDisabled(created.account.uid, true);
  EXPECT_EQ(authFailure([&] { b->verifyIdToken(tokenFromB); }), "user-disabled");
  // Enabled again, the account can use the same token, as the last check of this test shows.
  a->setDisabled(created.account.uid, false);

  b->sendEmailVerification(created.account.uid);
  ASSERT_EQ(a->outbox().size(), 1u);
  EXPECT_EQ(a->outbox().front().to, "ana@example.com");
  EXPECT_TRUE(a->outbox().front().actionCode.empty());  // only its hash is kept

  // A restarted instance forgets nobody.
  a.reset();
  auto restarted = AccountStore::onRecords(options, std::make_unique<PostgresAccountRecords>(connection));
  EXPECT_EQ(restarted->signIn("ana@example.com", "secret1").account.uid, created.account.uid);
  // Neither the spell of being disabled nor the restart ends the session, so a token issued before
  // both still verifies.
  EXPECT_EQ(restarted->verifyIdToken(tokenFromB).uid, created.account.uid);
}

// Failed sign-ins are counted in the database: a guesser gains nothing from several instances
// or a restart, while the account's owner, signing in from elsewhere, is not locked out.
TEST(SharedAccounts, FailedSignInsCountAcrossInstancesAndRestarts) {
  if (!quorvel::testing::testsOnPostgres()) GTEST_SKIP() << "runs in the PostgreSQL pass";
  ScopedVirtualClock clock;
  const std::string connection = freshAccountSchema();
  const auto options = cheapAccounts();
  auto a = AccountStore::onRecords(options, std::make_unique<PostgresAccountRecords>(connection));
  auto b = AccountStore::onRecords(options, std::make_unique<PostgresAccountRecords>(connection));
  a->createAccount("ana@example.com", "secret1", "10.0.0.9");

  // The guesses alternate, so neither instance sees three failures itself. The fourth is refused
  // as one too many only because the first three are added up in the database.
  EXPECT_EQ(authFailure([&] { a->signIn("ana@example.com", "guess-1", "203.0.113.5"); }), "invalid-credential");
  EXPECT_EQ(authFailure([&] { b->signIn("ana@example.com", "guess-2", "203.0.113.5"); }), "invalid-credential");
  EXPECT_EQ(authFailure([&] { a->signIn("ana@example.com", "guess-3", "203.0.113.5"); }), "invalid-credential");
  EXPECT_EQ(authFailure([&] { b->signIn("ana@example.com", "guess-4", "203.0.113.5"); }), "too-many-requests");
  b.reset();
  auto restarted = AccountStore::onRecords(options, std::make_unique<PostgresAccountRecords>(connection));
  // This store has seen no guess at all before this one; the refusal comes from the stored count.
  EXPECT_EQ(authFailure([&] { restarted->signIn("ana@example.com", "guess-4", "203.0.113.5"); }), "too-many-requests");
  // The owner, from the restaurant's own address, signs in as ever.
  EXPECT_EQ(authFailure([&] { restarted->signIn("ana@example.com", "secret1", "10.0.0.9"); }), "");

  // New accounts from one address are limited across instances too.
  auto limitedOptions = options;
  // With a limit of two, each instance creates one account. The third is refused although the
  // instance asked has made just one itself.
  limitedOptions.accountsPerSourcePerHour = 2;
  auto c = AccountStore::onRecords(limitedOptions, std::make_unique<PostgresAccountRecords>(connection));
  auto d = AccountStore::onRecords(limitedOptions, std::make_unique<PostgresAccountRecords>(connection));
  c->createAccount("one@example.com", "secret1", "198.51.100.7");
  d->createAccount("two@example.com", "secret1", "198.51.100.7");
  EXPECT_EQ(authFailure([&] { c->createAccount("three@example.com", "secret1", "198.51.100.7"); }),
            "too-many-requests");
  // Another source address has its own count. The refused attempt must have left no account
  // behind, or this would fail with the address already in use.
  EXPECT_EQ(authFailure([&] { d->createAccount("three@example.com", "secret1", "198.51.100.8"); }), "");
  // One minute more than the hour, on the virtual clock, so the test does not wait. The earlier
  // accounts no longer count against the address.
  clock->advance(std::chrono::minutes(61));
  EXPECT_EQ(authFailure([&] { c->createAccount("four@example.com", "secret1", "198.51.100.7"); }), "");
}

}  // namespace
}  // namespace quorvel::cloud
