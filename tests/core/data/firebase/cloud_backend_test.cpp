/*
 * Exercises the in-memory backend as a whole, through devices connected to it. Each device has its
 * own sign-in and its own link, while accounts, documents and uploads live in the backend and are
 * shared. Document and storage requests are judged by the account behind them, and functions are
 * handed a token explicitly. The tests change accounts or links between requests and compare the
 * outcome of the next one.
 */
#include "support/test_storage.h"
#include "../firestore/cloud_fixture.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/errors/error_types.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

using namespace testing;

// Two devices on one in-memory backend: each request carries whoever is signed in on its device.
TEST(CloudBackend, DevicesShareOneBackendAndActAsTheirSignedInAccount) {
  const auto backend = quorvel::testing::testBackend();
  const auto till = backend->connectDevice();
  const auto other = backend->connectDevice();

  const AuthUser owner = finish(till->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1"));
  const auto userDoc = till->firestore()->doc("users/" + owner.uid);
  finish(userDoc.set(ValueMap{{"businessId", owner.uid}}));

  // Nobody is signed in on this device yet. Source::server sends the read to the backend, so the
  // refusal comes from its rules and not from an empty cache.
  EXPECT_EQ(failureCode(other->firestore()->doc("users/" + owner.uid).get(Source::server)), "permission-denied");
  // The same account may be signed in on two devices at once: the till stays signed in and uploads
  // below.
  finish(other->auth()->signInWithEmailAndPassword("owner@example.com", "secret1"));
  EXPECT_EQ(finish(other->firestore()->doc("users/" + owner.uid).get(Source::server)).get("businessId"),
            Value(owner.uid));

  // Uploads follow the same rules: the owner may put a menu page, a stranger may not.
  const std::string page = "businesses/" + owner.uid + "/menu-import-temp/page1.jpg";
  const UploadResult uploaded = finish(till->storage()->putData(page, QByteArray("jpeg"), "image/jpeg"));
  // The four bytes of the text "jpeg". The content isn't a real image, and the type recorded is
  // the one the caller gave.
  EXPECT_EQ(uploaded.size, 4);
  EXPECT_EQ(backend->uploads()->file(page)->contentType, "image/jpeg");
  finish(other->auth()->signOut());
  finish(other->auth()->createUserWithEmailAndPassword("stranger@example.com", "secret1"));
  EXPECT_EQ(failureCode(other->storage()->putData(page, QByteArray("x"), "image/jpeg")), "permission-denied");
  // A path with ".." is reported as malformed, not as forbidden, although this stranger has no
  // rights there either.
  EXPECT_EQ(failureCode(other->storage()->putData("businesses/../x", QByteArray("x"), "image/jpeg")),
            "invalid-argument");
  // The stranger was refused this same upload above. Offline the code changes to "unavailable",
  // because the request no longer reaches the rules.
  other->setOnline(false);
  EXPECT_EQ(failureCode(other->storage()->putData(page, QByteArray("x"), "image/jpeg")), "unavailable");
}

TEST(CloudBackend, FunctionsAnswerTheDeviceWithItsIdToken) {
  const auto backend = quorvel::testing::testBackend();
  const auto till = backend->connectDevice();
  const AuthUser owner = finish(till->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1"));
  // Held in a variable because the first call deletes the account, and the second call has to
  // present the very same token.
  const std::string token = finish(till->auth()->idToken());
  const FunctionResponse response =
      finish(till->functions()->post("cleanupFailedRegistration", R"({"data":{}})", token, std::chrono::seconds(60)));
  // The account alone is enough for a cleanup: no restaurant or user document was written, and the
  // login is still removed.
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(backend->accounts()->account(owner.uid), std::nullopt);
  const FunctionResponse again =
      finish(till->functions()->post("cleanupFailedRegistration", R"({"data":{}})", token, std::chrono::seconds(60)));
  EXPECT_EQ(again.status, 401);  // the login is gone
}

// The backend believes only what a request's token proves: a device whose session ended on
// the server, or whose account was disabled or deleted, is a stranger at its next request.
TEST(CloudBackend, ADeviceLosesDocumentAccessAtItsNextRequestOnceItsLoginIsGone) {
  // Each revoke acts on the server's accounts directly, so the device isn't told. The first
  // ignores the uid because a reset goes by email address, and it takes its code from the newest
  // mail in the outbox, the one it has just caused.
  const struct {
    const char* name;
    void (*revoke)(CloudBackend& backend, const std::string& uid);
  } cases[] = {
      {"password reset elsewhere",
       [](CloudBackend& backend, const std::string&) {
         backend.accounts()->sendPasswordReset("owner@example.com");
         backend.accounts()->confirmPasswordReset(backend.accounts()->outbox().back().actionCode, "newpass1");
       }},
      {"account disabled", [](CloudBackend& backend, const std::string& uid) { backend.accounts()->setDisabled(uid, true); }},
      {"account deleted", [](CloudBackend& backend, const std::string& uid) { backend.accounts()->deleteAccount(uid); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new backend for each case lets the same address sign up again and keeps one revocation
    // from affecting the next.
    const auto backend = quorvel::testing::testBackend();
    const auto till = backend->connectDevice();
    const AuthUser owner = finish(till->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1"));
    const auto userDoc = till->firestore()->doc("users/" + owner.uid);
    finish(userDoc.set(ValueMap{{"businessId", owner.uid}}));
    // The read works before the revocation, so the refusals that follow can't be put down to the
    // rules or the path.
    EXPECT_TRUE(finish(userDoc.get(Source::server)).exists());

    c.revoke(*backend, owner.uid);
    // The device still holds its unexpired token and its signed-in user.
    EXPECT_EQ(failureCode(userDoc.get(Source::server)), "permission-denied");
    // Writes and uploads are checked as well as reads, since each must be refused on its own.
    EXPECT_EQ(failureCode(userDoc.set(ValueMap{{"businessId", "x"}})), "permission-denied");
    EXPECT_EQ(failureCode(till->storage()->putData("businesses/" + owner.uid + "/menu-import-temp/p.jpg",
                                                   QByteArray("x"), "image/jpeg")),
              "permission-denied");
  }
}

}  // namespace
}  // namespace quorvel::cloud
