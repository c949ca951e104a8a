/*
 * Picks the sentence staff read for a stored exception by rethrowing it and letting its type
 * choose the branch. Cloud and authentication errors go on to a table searched by service code,
 * file errors to a switch on the Windows code, and the other known kinds have their text here. The
 * caller's fallback replaces the default text of a branch, but not a sentence found for a known
 * condition.
 */
#include "core/errors/error_messages.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/errors/support_email.h"

#include <string_view>
#include <vector>

namespace quorvel {
namespace {

const QString kSupport = QString::fromLatin1(kSupportEmail);
const QString kNoInternet = QStringLiteral("No internet connection. Check your network and try again.");
const QString kStorageFull = QStringLiteral("Storage is full. Free up space on this device and try again.");
// A module of the app that won't load means the app as installed can't run that work: what the
// start-up screen says when the app can't start, whatever the caller was about to do.
const QString kAppCouldNotStart = QStringLiteral("Quorvel couldn't start. Restart the app.");

// The code is a view, so it must point at text that outlives the table, as the string literals in
// both tables do.
struct CodeText {
  std::string_view code;
  QString text;
};

QString lookUp(const std::vector<CodeText>& table, const std::string& code, const std::optional<QString>& fallback,
               const QString& defaultText) {
  for (const auto& row : table) {
    // Codes must match exactly, including case and hyphens. A known code wins over the caller's
    // fallback; the fallback counts only when no row matches.
    if (row.code == code) return row.text;
  }
  return fallback.value_or(defaultText);
}

// Windows error codes, whatever system the till runs on: file errors carry them so.
constexpr int kAccessDenied = 5;
constexpr int kSharingViolation = 32;
constexpr int kHandleDiskFull = 39;
constexpr int kDiskFull = 112;
// Covers every constraint failure, not just triggers, because the extended code is cut to its low
// byte before the comparison.
constexpr int kSqliteConstraint = 19;  // what the sales file's triggers raise

QString fileErrorText(const FileSystemException& error, const std::optional<QString>& fallback) {
  // An error without a code becomes -1, which matches no case, and so takes the fallback like an
  // unlisted code does.
  switch (error.osErrorCode().value_or(-1)) {
    case kHandleDiskFull:
    case kDiskFull:
      return kStorageFull;
    case kAccessDenied:
    case kSharingViolation:
      return QStringLiteral("The file is open in another program. Close it and try again.");
    default:
      return fallback.value_or(QStringLiteral("Couldn't save the file. Try again."));
  }
}

}  // namespace

QString friendlyError(const std::exception_ptr& error, const std::optional<QString>& fallback) {
  // Worked out before the rethrow because several branches share it: a null error, a wrapper with
  // nothing inside, an unlisted platform code and the final catch.
  const QString general = fallback.value_or(QStringLiteral("Something went wrong. Try again."));
  if (!error) return general;
  try {
    // The caught types are siblings, none a base of another, so their order doesn't matter today.
    // A handler for a subclass of one of them must stand above its base or it is never reached.
    std::rethrow_exception(error);
  } catch (const ProviderException& wrapper) {
    // Recursion peels off wrappers within wrappers until the real error is found, and passes the
    // fallback along so it still applies to that one.
    return wrapper.inner() ? friendlyError(wrapper.inner(), fallback) : general;
  } catch (const FriendlyMessageException& friendly) {
    // Catches subclasses too, a PrinterFailure for instance, and ignores the fallback because the
    // message was already written for staff.
    return QString::fromStdString(friendly.what());
  } catch (const MissingFieldException& missing) {
    return QStringLiteral("A stored record is missing its \"%1\" field. Email %2.")
        .arg(QString::fromStdString(missing.field()), kSupport);
  } catch (const AuthException& auth) {
    return authErrorMessage(auth.code(), fallback);
  } catch (const CloudException& cloud) {
    return firestoreErrorMessage(cloud.code(), fallback);
  } catch (const NetworkException&) {
    return kNoInternet;
  } catch (const AppModuleException&) {
    return kAppCouldNotStart;
  } catch (const FileSystemException& file) {
    return fileErrorText(file, fallback);
  } catch (const PlatformChannelException& channel) {
    return channel.code() == "storage_full" ? kStorageFull : general;
  } catch (const SqliteException& sqlite) {
    // An extended code of 1811 gives 1811 & 0xFF = 19 and lands here; comparing the extended code
    // itself would miss it. Neither of the SQLite texts gives way to the fallback.
    if (sqlite.primaryCode() == kSqliteConstraint) return QStringLiteral("This sale can't be changed. Try again.");
    return QStringLiteral("Couldn't update sales records. Try again. If this keeps happening, email %1.").arg(kSupport);
  } catch (...) {
    return general;
  }
}

QString firestoreErrorMessage(const std::string& code, const std::optional<QString>& fallback) {
  static const std::vector<CodeText> table = {
      {"permission-denied", QStringLiteral("You don't have permission to do that.")},
      {"unavailable", QStringLiteral("Can't reach the server. Check your network and try again.")},
      {"not-found", QStringLiteral("This item no longer exists.")},
      {"already-exists", QStringLiteral("This already exists.")},
      {"deadline-exceeded", QStringLiteral("The request timed out. Try again.")},
      {"resource-exhausted", QStringLiteral("Too many requests. Try again shortly.")},
      {"unauthenticated", QStringLiteral("Your session has expired. Sign in again.")},
      {"cancelled", QStringLiteral("Cancelled.")},
  };
  return lookUp(table, code, fallback, QStringLiteral("Something went wrong. Try again."));
}

QString authErrorMessage(const std::string& code, const std::optional<QString>& fallback) {
  // One text for three codes, so a failed sign-in doesn't tell whether the email or the password
  // was wrong.
  static const QString wrongLogin = QStringLiteral("Incorrect email or password.");
  static const std::vector<CodeText> table = {
      {"invalid-email", QStringLiteral("Enter a valid email.")},
      {"user-disabled", QStringLiteral("This account is turned off. Email %1.").arg(kSupport)},
      {"user-not-found", wrongLogin},
      {"wrong-password", wrongLogin},
      {"invalid-credential", wrongLogin},
      {"email-already-in-use", QStringLiteral("An account already exists for that email.")},
      {"weak-password", QStringLiteral("Password is too weak. Use at least 6 characters.")},
      {"too-many-requests", QStringLiteral("Too many attempts. Wait a moment and try again.")},
      {"network-request-failed", kNoInternet},
      {"operation-not-allowed", QStringLiteral("This sign-in method is turned off.")},
      {"requires-recent-login", QStringLiteral("Sign in again to continue.")},
  };
  return lookUp(table, code, fallback, QStringLiteral("Couldn't sign in. Try again."));
}

}  // namespace quorvel
