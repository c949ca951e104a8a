/*
 * Exercises a CloudBackend kept in an SQLite file, mostly by writing through it, letting it go out
 * of scope and opening the same path again to see what lasted. Devices connected to the backend
 * make the auth, document and storage calls, while the admin calls and account store look at the
 * backend directly. The inner braces matter: an open backend holds its file, and a second open is
 * refused until the first has ended. Further tests check which files are refused, the file's
 * permissions, and that mail codes are not stored in clear.
 */
#include "../firestore/cloud_fixture.h"
#include "core/data/firebase/backend_file.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/folder_roots.h"
#include "support/temporary_folders.h"
#include "core/platform/sqlite_database.h"

#include "core/errors/error_messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quorvel::cloud {
namespace {

using namespace testing;

ValueMap one(std::string key, Value value) {
  ValueMap map;
  map.set(std::move(key), std::move(value));
  return map;
}

// GoogleTest builds a new fixture for each test, so no test sees another's file. The backends are
// locals of the test bodies and end before the folder is removed.
struct BackendFileTest : ::testing::Test {
  QTemporaryDir folder;
  // Must stay below folder: members are initialised in declaration order and this one reads it.
  QString path = folder.filePath("cloud.sqlite");
};

// Everything the backend keeps comes back from the file as it was written.
TEST_F(BackendFileTest, ReopeningGivesTheSameState) {
  // Declared outside the block because they are compared after the backend inside it has closed.
  ValueMap written;
  std::string uid;
  std::string tokenBeforeClose;
  std::map<ResourcePath, StoredVersion> documentsBefore;
  std::vector<OutboxMail> outboxBefore;
  {
    const auto backend = CloudBackend::openFile(path);
    const auto till = backend->connectThisDevice();
    uid = finish(till->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1")).uid;
    tokenBeforeClose = finish(till->auth()->idToken());
    finish(till->auth()->sendEmailVerification());

    // Values that a careless round trip would change: integer 4 beside real 4.0, a 64-bit maximum
    // that a double would round, a time with a single odd microsecond, nested containers, and keys
    // out of alphabetical order.
    written = ValueMap{{"note", nullptr},
                       {"seats", 4},
                       {"price", 4.0},
                       {"tiny", 0.1},
                       {"most", std::numeric_limits<std::int64_t>::max()},
                       {"opened", Instant::fromMicrosSinceEpoch(1'767'225'600'000'001)},
                       {"zebra", ValueMap{{"z", 1}, {"a", ValueArray{Value(true), Value("x")}}}},
                       {"apple", "last key written, not first in order"}};
    backend->documents()->adminCommit(
        {WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/b1/rooms/r1"), written},
         WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/b1/rooms/gone"), one("x", 1)}});
    // A commit of its own, so that the document exists first and its removal is a later change
    // with a version to keep.
    backend->documents()->adminCommit(
        {WriteOperation{WriteOperation::Kind::remove, ResourcePath::parse("businesses/b1/rooms/gone"), {}}});
    // Transforms are stored as the values the server resolved them to.
    const auto userDoc = till->firestore()->doc("businesses/" + uid);
    finish(userDoc.set(ValueMap{{"businessId", uid}, {"at", FieldValue::serverTimestamp()}}));
    // The field does not exist yet, so the increment starts from zero and visits is expected to be
    // 2 after reopening.
    finish(userDoc.update(one("visits", FieldValue::increment(std::int64_t(2)))));

    const std::string page = "businesses/" + uid + "/menu-import-temp/i1/page_001.jpg";
    // The length is given because the third byte is zero; measured as a C string the data would
    // end after two bytes instead of seven.
    finish(till->storage()->putData(page, QByteArray("\xff\xd8\x00jpeg", 7), "image/jpeg", {{"importId", "i1"}}));

    for (const auto& path : backend->documents()->adminListTree(ResourcePath()))
      documentsBefore[path] = backend->documents()->adminRead(path);
    // Added by name, so the deleted document is compared whether or not the listing reports it.
    documentsBefore[ResourcePath::parse("businesses/b1/rooms/gone")] =
        backend->documents()->adminRead(ResourcePath::parse("businesses/b1/rooms/gone"));
    outboxBefore = backend->accounts()->outbox();
  }

  const auto backend = CloudBackend::openFile(path);
  // Inside this loop path is a document path and hides the fixture's file path.
  for (const auto& [path, stored] : documentsBefore) {
    const StoredVersion now = backend->documents()->adminRead(path);
    EXPECT_EQ(now.data, stored.data) << path.toString();
    EXPECT_EQ(now.version, stored.version) << path.toString();  // a deletion keeps its version too
  }
  const ValueMap room = *backend->documents()->adminRead(ResourcePath::parse("businesses/b1/rooms/r1")).data;
  EXPECT_EQ(room, written);
  // Asked directly, so the test does not rest on how equality treats 4 and 4.0.
  EXPECT_TRUE(room.at("price").isReal());
  EXPECT_TRUE(room.at("note").isNull());
  // Sorted keys would put apple first; finding it last shows that insertion order was kept.
  EXPECT_EQ(room.entries().back().key, "apple");
  const ValueMap user = *backend->documents()->adminRead(ResourcePath::parse("businesses/" + uid)).data;
  EXPECT_TRUE(user.at("at").isTimestamp());
  EXPECT_EQ(user.at("visits"), Value(2));

  // The same signing key: a token from before still names its account; the kept sign-in is back.
  EXPECT_EQ(backend->accounts()->verifyIdToken(tokenBeforeClose).uid, uid);
  const auto till = backend->connectThisDevice();
  // An assertion that stops the test, since the next line dereferences the user.
  ASSERT_TRUE(till->auth()->currentUser());
  EXPECT_EQ(till->auth()->currentUser()->uid, uid);
  // The mail comes back without its code (the file keeps only the code's hash), and the code
  // that was sent still works.
  ASSERT_EQ(outboxBefore.size(), 1u);
  // Only the code is blanked in the expected copy, so a change to anything else in the mail that
  // equality covers still fails.
  std::vector<OutboxMail> withoutCodes = outboxBefore;
  withoutCodes[0].actionCode.clear();
  EXPECT_EQ(backend->accounts()->outbox(), withoutCodes);
  // The plain code comes from the copy taken before closing; the reopened outbox no longer has it.
  backend->accounts()->applyEmailVerification(outboxBefore[0].actionCode);
  EXPECT_TRUE(backend->accounts()->account(uid)->emailVerified);

  const auto file = backend->uploads()->file("businesses/" + uid + "/menu-import-temp/i1/page_001.jpg");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bytes, QByteArray("\xff\xd8\x00jpeg", 7));
  EXPECT_EQ(file->customMetadata.at("importId"), "i1");

  // A device that signs out stays signed out after the next start.
  finish(till->auth()->signOut());
}

TEST_F(BackendFileTest, ASignOutAndThePasswordLastThroughARestart) {
  std::string uid;
  {
    const auto till = CloudBackend::openFile(path)->connectThisDevice();
    uid = finish(till->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1")).uid;
    finish(till->auth()->signOut());
  }
  // The handles are temporaries that end with this statement, which frees the file for the next
  // open.
  EXPECT_FALSE(CloudBackend::openFile(path)->connectThisDevice()->auth()->currentUser());
  const auto other = CloudBackend::openFile(path)->connectDevice();
  // Getting the same uid shows that the stored account was found.
  EXPECT_EQ(finish(other->auth()->signInWithEmailAndPassword("owner@example.com", "secret1")).uid, uid);
}

// A refused commit leaves nothing in the file either.
TEST_F(BackendFileTest, ARefusedCommitWritesNothing) {
  {
    const auto backend = CloudBackend::openFile(path);
    const auto till = backend->connectDevice();
    const std::string uid = finish(till->auth()->createUserWithEmailAndPassword("a@example.com", "secret1")).uid;
    // One write goes to the account's own document and one to somebody else's. The batch fails as
    // a whole, so the first must not be kept either.
    auto batch = till->firestore()->batch();
    batch.set(till->firestore()->doc("users/" + uid), one("mine", true));
    batch.set(till->firestore()->doc("users/someone-else"), one("theirs", true));
    EXPECT_EQ(failureCode(batch.commit()), "permission-denied");
  }
  const auto backend = CloudBackend::openFile(path);
  // The account created above is not part of the document tree, so the listing can be empty
  // although the sign-up succeeded.
  EXPECT_TRUE(backend->documents()->adminListTree(ResourcePath()).empty());
}

// Two devices on one file-backed backend: a transaction re-runs on contention and a listener on
// one device hears the other's write.
QCoro::Task<void> incrementWithInterference(Transaction& tx, DocumentReference mine, DocumentReference theirs,
                                            std::shared_ptr<int> runs) {
  // With count at 0, the first run reads 0, the other device then writes 10, and the attempt to
  // commit 1 is thrown away. The second run reads 10 and commits 11.
  const auto snapshot = co_await tx.get(mine);
  const std::int64_t count = snapshot.get("count") ? snapshot.get("count")->asInteger() : 0;
  // Only the first run interferes; doing so each time would spoil every retry. The counter is
  // shared because each run is a new coroutine with its own copies of the parameters.
  if (++*runs == 1) co_await theirs.set(one("count", count + 10));
  tx.set(mine, one("count", count + 1));
}

TEST_F(BackendFileTest, TwoDevicesShareTheFileBackedBackend) {
  std::string uid;
  {
    const auto backend = CloudBackend::openFile(path);
    const auto a = backend->connectDevice();
    const auto b = backend->connectDevice();
    uid = finish(a->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1")).uid;
    // Both devices use one account, so mine and theirs are the same document reached from two
    // sides.
    finish(b->auth()->signInWithEmailAndPassword("owner@example.com", "secret1"));
    const auto mine = a->firestore()->doc("businesses/" + uid);
    const auto theirs = b->firestore()->doc("businesses/" + uid);

    std::vector<DocumentSnapshot> heard;
    // The callback holds heard by reference, so heard is declared first and the registration is
    // removed before the block ends.
    auto registration = mine.listen([&](const DocumentSnapshot& s) { heard.push_back(s); }, [](std::exception_ptr) {});
    finish(mine.set(one("count", 0)));
    auto runs = std::make_shared<int>(0);
    // The lambda is a plain function that passes copies on. Were it a coroutine itself, it would
    // read its captures from a closure that may be gone after a suspension.
    finish(a->firestore()->runTransaction(
        [=](Transaction& tx) { return incrementWithInterference(tx, mine, theirs, runs); }));
    EXPECT_EQ(*runs, 2);
    settle();
    ASSERT_FALSE(heard.empty());
    // Only the latest snapshot is checked, 10 from the other device plus 1, so the number of
    // intermediate ones does not matter.
    EXPECT_EQ(heard.back().get("count"), Value(11));
    finish(theirs.set(one("count", 50)));
    settle();
    EXPECT_EQ(heard.back().get("count"), Value(50));
    registration.remove();
  }
  EXPECT_EQ(CloudBackend::openFile(path)->documents()->adminRead(ResourcePath::parse("businesses/" + uid)).data,
            one("count", 50));
}

TEST_F(BackendFileTest, RefusesAFileThatIsNotACloudStoreAndKeepsItsOwnPrivate) {
  {
    // Closed before openFile tries it, so the refusal comes from the file's content and not from a
    // file in use.
    auto foreign = SqliteDatabase::open(folder.filePath("other.sqlite"));
    foreign.setApplicationId(0x5152564C);
    foreign.exec("CREATE TABLE t(x)");
  }
  EXPECT_THROW(CloudBackend::openFile(folder.filePath("other.sqlite")), FormatException);
  {
    auto newer = SqliteDatabase::open(folder.filePath("newer.sqlite"));
    // Carries a different application id from the file above, and a version of 99, so the refusal
    // is tested on a second kind of header.
    newer.setApplicationId(0x51525643);
    newer.setUserVersion(99);
  }
  EXPECT_THROW(CloudBackend::openFile(folder.filePath("newer.sqlite")), FormatException);

  // The returned handle is dropped at once; the call is made for the file it creates.
  CloudBackend::openFile(path);
  // The mask keeps just the read and write bits of group and others: mode 0600 passes, 0640 leaves
  // ReadGroup set and fails.
  EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
            QFileDevice::Permissions());
}

TEST_F(BackendFileTest, TheDefaultLivesInTheApplicationSupportFolder) {
  quorvel::testing::TemporaryFolders roots;
  {
    const auto backend = CloudBackend::openDefault(roots.applicationSupport());
    // Written under one open and read under another, so both calls must settle on the same file.
    backend->documents()->adminCommit(
        {WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("joinCodes/QRV-A-1234"), one("businessId", "b")}});
  }
  EXPECT_TRUE(CloudBackend::openDefault(roots.applicationSupport())
                  ->documents()
                  ->adminRead(ResourcePath::parse("joinCodes/QRV-A-1234"))
                  .data);
  EXPECT_TRUE(QFile::exists(roots.applicationSupport() + "/cloud.sqlite"));
}


// Everything in the file and its journal, as bytes.
QByteArray fileBytes(const QString& path) {
  // Recent commits may still sit in the write-ahead log, so the main file alone is not enough for
  // a search. Call this only while no backend has the file open, because closing a descriptor here
  // would drop the process's lock.
  QByteArray all;
  for (const QString& file : {path, path + "-wal", path + "-shm"}) {
    QFile in(file);
    if (in.open(QIODevice::ReadOnly)) all += in.readAll();
  }
  return all;
}

// Size and time of change of the file and its journal, read without opening them.
std::vector<std::pair<long long, long long>> fileStamps(const QString& path) {
  std::vector<std::pair<long long, long long>> stamps;
  for (const QString& file : {path, path + "-wal", path + "-shm"}) {
    struct stat info {};
    // A missing file gets a marker instead of being left out, so a journal that appears or
    // disappears also changes the result.
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) {
      stamps.emplace_back(-1, -1);
      continue;
    }
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    stamps.emplace_back(info.st_size, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec);
  }
  return stamps;
}

// A second opener, in this process or another, is refused with a clear text and changes nothing:
// the first opener's accounts survive.
TEST_F(BackendFileTest, ASecondOpenerIsRefusedAndChangesNothing) {
  // The backend and its device live to the end of the test, so the file stays held during both
  // attempts below.
  const auto first = CloudBackend::openFile(path);
  const auto till = first->connectDevice();
  const std::string uid = finish(till->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1")).uid;
  // Looked at without opening: closing any descriptor of the file would drop this process's lock.
  const auto before = fileStamps(path);

  // A written-out try, because the message and friendlyError both need the caught exception, and
  // current_exception returns it only inside the handler.
  try {
    CloudBackend::openFile(path);
    FAIL() << "opened twice";
  } catch (const FileSystemException& e) {
    EXPECT_STREQ(e.what(), "The cloud store file is in use by another copy of Quorvel or another program. "
                           "Close it and start Quorvel again.");
    EXPECT_EQ(friendlyError(std::current_exception()).toStdString(),
              "The file is open in another program. Close it and try again.");
  }
  // Another program: this test binary again, in a process of its own, opening the same file.
  QProcess child;
  // Begins with the parent's variables because the set given to the child replaces its whole
  // environment.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUORVEL_SECOND_OPENER", path);
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BackendFileTest.SecondOpenerInAChild"});
  ASSERT_TRUE(child.waitForFinished(60000));
  // The output decides, not the exit code: the child's test passes whether the open succeeds or is
  // refused, and a skipped test prints neither line.
  EXPECT_TRUE(child.readAllStandardOutput().contains("second opener: refused"));

  // Compared before the first backend is used again, since the sign-out below may change the file
  // itself.
  EXPECT_EQ(fileStamps(path), before);
  EXPECT_EQ(first->accounts()->account(uid)->email, "owner@example.com");
  finish(till->auth()->signOut());
  EXPECT_EQ(finish(till->auth()->signInWithEmailAndPassword("owner@example.com", "secret1")).uid, uid);
}

// Run by the test above in a child process.
TEST_F(BackendFileTest, SecondOpenerInAChild) {
  // In an ordinary run the variable is unset and the test skips itself.
  const QString other = qEnvironmentVariable("QUORVEL_SECOND_OPENER");
  if (other.isEmpty()) GTEST_SKIP() << "run as the child of ASecondOpenerIsRefusedAndChangesNothing";
  try {
    CloudBackend::openFile(other);
    std::printf("second opener: opened\n");
  } catch (const FileSystemException&) {
    std::printf("second opener: refused\n");
  }
  // Standard output is a pipe here and is buffered in blocks, so the line is pushed out at once.
  std::fflush(stdout);
}

TEST_F(BackendFileTest, TheLockEndsWithTheBackend) {
  { const auto first = CloudBackend::openFile(path); }
  EXPECT_NO_THROW(CloudBackend::openFile(path));
}

// Whoever widened the file's mode, the next open makes it the owner's again.
TEST_F(BackendFileTest, EveryOpenLeavesTheFileToItsOwner) {
  { CloudBackend::openFile(path); }
  // Stops the test if the mode could not be widened, as the last check would then prove nothing.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::ReadGroup));
  { CloudBackend::openFile(path); }
  EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
            QFileDevice::Permissions());
}

// The store file keeps the hash of a mail's action code, never the code: a copy of the file
// resets no password. A file written before that is cleaned at its next open.
TEST_F(BackendFileTest, ActionCodesAreKeptOnlyAsHashes) {
  std::vector<std::string> codes;
  {
    const auto backend = CloudBackend::openFile(path);
    const auto till = backend->connectThisDevice();
    finish(till->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1"));
    finish(till->auth()->sendEmailVerification());
    backend->accounts()->sendPasswordReset("owner@example.com");
    // Taken from the live outbox, the one place the plain codes can be read. The verification mail
    // was sent first, so codes[1] is the password reset.
    for (const auto& mail : backend->accounts()->outbox()) codes.push_back(mail.actionCode);
  }
  ASSERT_EQ(codes.size(), 2u);
  const QByteArray stored = fileBytes(path);
  for (const auto& code : codes) {
    // An empty string is found in any byte array, so it is ruled out before the search.
    ASSERT_FALSE(code.empty());
    EXPECT_FALSE(stored.contains(QByteArray::fromStdString(code))) << "code in clear";
  }

  // An older file with a code in its mails.
  {
    // Edits the closed store directly, putting a plain code into the mails of both tables and
    // leaving the other columns as they were.
    auto database = SqliteDatabase::open(path);
    database.exec(
        "UPDATE outbox SET mail = json_set(mail, '$.actionCode', 'oldclearcode1234');"
        "UPDATE action_codes SET mail = json_set(mail, '$.actionCode', 'oldclearcode1234');");
  }
  // Shows that the plain code really is in the bytes, without which its absence after the next
  // open would mean nothing.
  ASSERT_TRUE(fileBytes(path).contains("oldclearcode1234"));
  { const auto backend = CloudBackend::openFile(path); }
  // Searches raw bytes rather than rows, because SQLite can leave old content in freed space that
  // a query would not show.
  EXPECT_FALSE(fileBytes(path).contains("oldclearcode1234"));
  // The codes that were sent still work.
  const auto backend = CloudBackend::openFile(path);
  // Uses the code from the real mail, not the planted one, so the clean-up must leave the stored
  // hash usable.
  EXPECT_NO_THROW(backend->accounts()->confirmPasswordReset(codes[1], "newpass1"));
}

}  // namespace
}  // namespace quorvel::cloud
