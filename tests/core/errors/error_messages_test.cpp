/*
 * Pins down the exact wording a person sees for each kind of error. The parameterised suite sends
 * exception pointers through friendlyError, with or without a caller's fallback, and so covers how
 * wrappers are opened, how the exception's type picks the table and when the fallback wins. Two
 * plain tests then feed codes straight to firestoreErrorMessage and authErrorMessage, the cloud
 * and sign-in lookups, to check their rows and defaults. The cases share no mutable state, so
 * their order doesn't matter.
 */
#include "core/errors/error_messages.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// These texts are expected in several cases below. As plain C strings they can be handed to an
// exception's constructor and also converted to the QString a case expects.
const char* const kNoInternet = "No internet connection. Check your network and try again.";
const char* const kStorageFull = "Storage is full. Free up space on this device and try again.";
const char* const kFileInUse = "The file is open in another program. Close it and try again.";

// Builds the pointer without throwing. make_exception_ptr stores the static type E, so the
// argument has to be the concrete exception: passed through a base reference, it would be sliced
// and looked up as the wrong kind.
template <typename E>
std::exception_ptr error(E e) {
  return std::make_exception_ptr(std::move(e));
}

// Calls can be nested to build a chain, as wrapped(wrapped(x)) does. A null inner pointer is
// passed on as it is and gives a wrapper with no cause, which is a case of its own below.
std::exception_ptr wrapped(std::exception_ptr inner) {
  return error(ProviderException(std::move(inner), "provider failed"));
}

// A fallback of nullopt stands for a caller that offers no text of its own, which is different
// from offering one that loses to a more specific message.
struct FriendlyCase {
  const char* what;
  std::exception_ptr error;
  std::optional<QString> fallback;
  QString expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FriendlyCase& c, std::ostream* os) { *os << c.what; }

// Adds nothing to the base, as a case needs only its parameter.
class FriendlyError : public ::testing::TestWithParam<FriendlyCase> {};

TEST_P(FriendlyError, PicksTheTextForTheKindOfError) {
  const FriendlyCase& c = GetParam();
  // Both sides become std::string so that a mismatch is printed as readable text.
  EXPECT_EQ(friendlyError(c.error, c.fallback).toStdString(), c.expected.toStdString());
}

// Differs from every other text expected below, so a result equal to it proves that the fallback
// was taken and not a built-in message.
const QString kPrinterFallback = "Couldn't save the printer. Try again.";

// The exception's type is decided before its code: 5 means a file in use in a FileSystemException
// but a failed records update in a SqliteException, and "permission-denied" has a text as a
// CloudException but gives the sign-in default as an AuthException. A listed code beats the
// fallback, so file code 32 gives kFileInUse even with kPrinterFallback. An unlisted one gives the
// fallback, or its kind's default when there is none: file code 2 without a fallback ends in
// "Couldn't save the file. Try again." A thrown int and a null pointer must be answered too.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FriendlyError,
    ::testing::Values(
        FriendlyCase{"provider wrapper carries a friendly error", wrapped(error(FriendlyMessageException(kNoInternet))),
                     "Couldn't sign out. Try again.", kNoInternet},
        FriendlyCase{"nested wrappers carry a network error", wrapped(wrapped(error(NetworkException("socket closed")))),
                     std::nullopt, kNoInternet},
        FriendlyCase{"wrapper around an unknown error keeps the fallback", wrapped(error(StateError("bad"))),
                     kPrinterFallback, kPrinterFallback},
        FriendlyCase{"empty wrapper", wrapped(nullptr), std::nullopt, "Something went wrong. Try again."},
        FriendlyCase{"friendly message beats the fallback", error(FriendlyMessageException("Still loading. Try again.")),
                     kPrinterFallback, "Still loading. Try again."},
        FriendlyCase{"missing field names the field and support", error(MissingFieldException("currency", "")),
                     kPrinterFallback,
                     R"(A stored record is missing its "currency" field. Email support@quorvel.app.)"},
        FriendlyCase{"auth user-disabled names support", error(AuthException("user-disabled", "")), std::nullopt,
                     "This account is turned off. Email support@quorvel.app."},
        FriendlyCase{"unlisted auth code without fallback", error(AuthException("internal-error", "")), std::nullopt,
                     "Couldn't sign in. Try again."},
        FriendlyCase{"auth code never read from the cloud table", error(AuthException("permission-denied", "")),
                     std::nullopt, "Couldn't sign in. Try again."},
        FriendlyCase{"cloud permission-denied beats the fallback", error(CloudException("permission-denied", "")),
                     kPrinterFallback, "You don't have permission to do that."},
        FriendlyCase{"unlisted cloud code gives the fallback", error(CloudException("internal", "")), kPrinterFallback,
                     kPrinterFallback},
        FriendlyCase{"unlisted cloud code without fallback", error(CloudException("internal", "")), std::nullopt,
                     "Something went wrong. Try again."},
        FriendlyCase{"time-out", error(NetworkException("took too long", true)), kPrinterFallback, kNoInternet},
        FriendlyCase{"file sharing violation whatever the fallback", error(FileSystemException("copy failed", 32)),
                     kPrinterFallback, kFileInUse},
        FriendlyCase{"file access denied", error(FileSystemException("copy failed", 5)), std::nullopt, kFileInUse},
        FriendlyCase{"disk full", error(FileSystemException("write failed", 112)), std::nullopt, kStorageFull},
        FriendlyCase{"handle disk full", error(FileSystemException("write failed", 39)), kPrinterFallback, kStorageFull},
        FriendlyCase{"other file code without fallback", error(FileSystemException("rename failed", 2)), std::nullopt,
                     "Couldn't save the file. Try again."},
        FriendlyCase{"file error without a code gives the fallback", error(FileSystemException("rename failed")),
                     kPrinterFallback, kPrinterFallback},
        FriendlyCase{"a missing app module is no file being saved, whatever the fallback",
                     error(AppModuleException("The app's module menu_reader could not be loaded")), kPrinterFallback,
                     "Quorvel couldn't start. Restart the app."},
        FriendlyCase{"platform storage_full", error(PlatformChannelException("storage_full", "")), std::nullopt,
                     kStorageFull},
        FriendlyCase{"platform error with another code", error(PlatformChannelException("denied", "")), kPrinterFallback,
                     kPrinterFallback},
        FriendlyCase{"trigger constraint", error(SqliteException(1811, "constraint failed")), kPrinterFallback,
                     "This sale can't be changed. Try again."},
        FriendlyCase{"sqlite busy", error(SqliteException(5, "database is locked")), kPrinterFallback,
                     "Couldn't update sales records. Try again. If this keeps happening, email support@quorvel.app."},
        FriendlyCase{"state error without fallback", error(StateError("bad state")), std::nullopt,
                     "Something went wrong. Try again."},
        FriendlyCase{"not a standard exception", std::make_exception_ptr(42), kPrinterFallback, kPrinterFallback},
        FriendlyCase{"no error at all", nullptr, std::nullopt, "Something went wrong. Try again."}));

// One row of a code table. The tests below pass "fallback" as the fallback, so a row expecting
// that word states that its code has no text.
struct CodeCase {
  std::string code;
  QString expected;
};

TEST(CloudErrorTexts, EveryCodeHasItsTextAndOthersGiveTheFallback) {
  // The last two rows fix the matching rule: codes are compared with case, so "Permission-Denied"
  // is unknown although "permission-denied" is listed, and an empty code is treated like any
  // unknown one.
  const CodeCase cases[] = {
      {"permission-denied", "You don't have permission to do that."},
      {"unavailable", "Can't reach the server. Check your network and try again."},
      {"not-found", "This item no longer exists."},
      {"already-exists", "This already exists."},
      {"deadline-exceeded", "The request timed out. Try again."},
      {"resource-exhausted", "Too many requests. Try again shortly."},
      {"unauthenticated", "Your session has expired. Sign in again."},
      {"cancelled", "Cancelled."},
      {"Permission-Denied", "fallback"},
      {"", "fallback"},
  };
  for (const auto& c : cases) {
    // The code is streamed into the failure message because the loop would otherwise not show
    // which row broke.
    EXPECT_EQ(firestoreErrorMessage(c.code, QString("fallback")).toStdString(), c.expected.toStdString()) << c.code;
  }
  // With no second argument an unlisted code ends in the general text.
  EXPECT_EQ(firestoreErrorMessage("aborted").toStdString(), "Something went wrong. Try again.");
}

TEST(AuthErrorTexts, EveryCodeHasItsTextAndOthersGiveTheFallback) {
  // An unknown user, a wrong password and an invalid credential share one text, so the message
  // doesn't tell which half of the sign-in was wrong. Changing one of the three rows alone would
  // give that away. The upper-case row shows that matching is case-sensitive here as well.
  const CodeCase cases[] = {
      {"invalid-email", "Enter a valid email."},
      {"user-disabled", "This account is turned off. Email support@quorvel.app."},
      {"user-not-found", "Incorrect email or password."},
      {"wrong-password", "Incorrect email or password."},
      {"invalid-credential", "Incorrect email or password."},
      {"email-already-in-use", "An account already exists for that email."},
      {"weak-password", "Password is too weak. Use at least 6 characters."},
      {"too-many-requests", "Too many attempts. Wait a moment and try again."},
      {"network-request-failed", kNoInternet},
      {"operation-not-allowed", "This sign-in method is turned off."},
      {"requires-recent-login", "Sign in again to continue."},
      {"WRONG-PASSWORD", "fallback"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(authErrorMessage(c.code, QString("fallback")).toStdString(), c.expected.toStdString()) << c.code;
  }
  // The default differs from the cloud table's: an unlisted sign-in code speaks of signing in, not
  // of something going wrong in general.
  EXPECT_EQ(authErrorMessage("unknown").toStdString(), "Couldn't sign in. Try again.");
}

}  // namespace
