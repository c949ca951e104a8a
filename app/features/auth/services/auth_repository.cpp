/*
 * Takes an owner from a filled-in form to a working restaurant, and back out again when a step
 * fails. Registration makes the login first, then both account records in one save, then runs the
 * bootstrap, then sends the verification email, all while the set-up gate is held. What becomes of
 * the login after a failure depends on how far that order got. An interrupted set-up re-enters at
 * the bootstrap with data read back from the server. The account operations hold a shared_ptr to
 * the repository, because a coroutine may resume after its caller has let go of it.
 */
#include "features/auth/services/auth_repository.h"

#include "core/data/firebase/cloud_auth.h"
#include "core/data/firebase/cloud_functions.h"
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/menu_cache/local_store.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/legal/legal_versions.h"
#include "core/providers/process_state.h"
#include "features/auth/models/account_forms.h"
#include "features/auth/models/new_login_fate.h"
#include "features/auth/models/restaurant_set_up.h"
#include "features/auth/services/account_setup_gate.h"

#include <QString>

namespace quorvel {
namespace {

// The save callback must return a task even when its puts have nothing to wait for.
QCoro::Task<void> done() { co_return; }

// The owner's uid doubles as the restaurant's id: a set-up with businessId "u1" gives both
// businessId "u1" and ownerUid "u1".
DefaultBusiness defaultBusinessOf(const RestaurantSetUp& setUp) {
  return DefaultBusiness{.businessId = setUp.businessId,
                         .businessName = setUp.businessName,
                         .ownerUid = setUp.businessId,
                         .ownerEmail = setUp.email,
                         .ownerDisplayName = setUp.displayName,
                         .countryCode = setUp.countryCode,
                         .countryName = setUp.countryName,
                         .provinceCode = setUp.provinceCode,
                         .provinceName = setUp.provinceName,
                         .currencyCode = setUp.currencyCode,
                         .currencySymbol = setUp.currencySymbol,
                         .taxRate = setUp.taxRate};
}

QCoro::Task<void> ensureDefault(std::shared_ptr<cloud::CloudClient> client, FirestoreBusinessBootstrap::MenuSeed seedMenu,
                                std::shared_ptr<OnlineWriter> writer, DefaultBusiness business) {
  // Lives in this coroutine's frame and so outlasts the awaited task; returning the task directly
  // would destroy the bootstrap while it may still be running.
  const FirestoreBusinessBootstrap bootstrap(client, std::move(seedMenu));
  auto ensuring = bootstrap.ensureDefaultBusiness(std::move(writer), std::move(business));
  co_await std::move(ensuring);
}

// Takes auth by value, so the frame keeps the service alive until the sending ends.
QCoro::Task<void> resetOn(std::shared_ptr<cloud::CloudAuth> auth, std::string email) {
  auto sending = auth->sendPasswordResetEmail(std::move(email));
  co_await std::move(sending);
}

// Goes through QString, so Unicode spaces are cut as well as ASCII ones; blank text comes back
// empty.
std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

}  // namespace

AuthRepository::Parts AuthRepository::standardParts(std::shared_ptr<cloud::CloudClient> client,
                                                    std::shared_ptr<cloud::CloudAuth> auth,
                                                    std::shared_ptr<OnlineWriter> writer,
                                                    std::shared_ptr<CloudFunctions> functions,
                                                    FirestoreBusinessBootstrap::MenuSeed seedMenu,
                                                    std::shared_ptr<ProcessState> process) {
  Parts parts;
  parts.client = client;
  parts.writer = std::move(writer);
  parts.hasRecord = serverHasAccountRecord(client);
  // The logins share the record check that signIn uses, so both get their answer from the same
  // place.
  parts.logins = std::make_shared<FirebaseNewLogins>(auth, parts.hasRecord);
  parts.functions = std::move(functions);
  // The lambda keeps its own client and seed and copies them for each call, so one repository can
  // run the bootstrap more than once, for a registration and for a later finishRegistration.
  parts.bootstrap = [client, seedMenu](std::shared_ptr<OnlineWriter> writer, DefaultBusiness business) {
    return ensureDefault(client, seedMenu, std::move(writer), std::move(business));
  };
  parts.readRecords = readAccountRecords(client);
  parts.sendPasswordReset = [auth](std::string email) { return resetOn(auth, std::move(email)); };
  parts.process = std::move(process);
  return parts;
}

// The constructor is private, which rules out make_shared. Ownership by a shared_ptr is required,
// since shared_from_this throws on an object without one.
std::shared_ptr<AuthRepository> AuthRepository::create(Parts parts) {
  return std::shared_ptr<AuthRepository>(new AuthRepository(std::move(parts)));
}

QCoro::Task<void> AuthRepository::registerOwner(OwnerRegistration registration) {
  const auto self = shared_from_this();
  // Both refusals come before the prompt and the gate are touched, so a refused form leaves no
  // state to undo.
  if (const auto problem = displayNameProblem(QString::fromStdString(registration.displayName)))
    throw RegistrationSetupException(problem->toStdString());
  if (trimmed(currentTermsVersion).empty() || trimmed(currentPrivacyVersion).empty())
    throw RegistrationSetupException("Tick the box to agree to the Terms of Service and the Privacy Notice.");
  // Set before the gate rises, so a listener to its changed signal already finds the prompt set.
  parts_.process->part<PostRegistrationMenuPrompt>().set();
  registration.displayName = trimmed(registration.displayName);
  // The steps are handed over as a function rather than a started task, so login creation begins
  // only once the count is raised.
  auto held = parts_.process->part<AccountSetupGate>().hold<void>(
      [self, registration] { return registerSteps(self, registration); });
  co_await std::move(held);
}

// Static with self by value: the frame owns the repository, which keeps the parts reference below
// valid across every co_await.
QCoro::Task<void> AuthRepository::registerSteps(std::shared_ptr<AuthRepository> self, OwnerRegistration registration) {
  const Parts& parts = self->parts_;
  std::string uid;
  std::exception_ptr loginFailure;
  try {
    auto creating = parts.logins->create(registration.email, registration.password);
    uid = co_await std::move(creating);
  } catch (...) {
    // C++ forbids co_await inside a catch block, so failures here are stored and handled after it.
    loginFailure = std::current_exception();
  }
  // Without a login there is nothing to roll back; the prompt is cleared and the error goes to the
  // caller unchanged.
  if (loginFailure) {
    parts.process->part<PostRegistrationMenuPrompt>().clear();
    std::rethrow_exception(loginFailure);
  }

  // Separates a failed save from a failed bootstrap. If saveAndConfirm throws, newLoginFate sees
  // false; if finishSetUp throws, it sees true, because the records are already on the server.
  bool recordsConfirmed = false;
  std::exception_ptr failure;
  try {
    // The records take the address the login service holds, not the one typed into the form.
    const std::optional<std::string> email = parts.logins->currentEmail();
    if (!email) throw StateError("the new login has no email");
    RestaurantSetUp setUp{.businessId = uid,
                          .businessName = registration.businessName,
                          .email = *email,
                          .displayName = registration.displayName,
                          .countryCode = registration.countryCode,
                          .countryName = registration.countryName,
                          .provinceCode = registration.provinceCode,
                          .provinceName = registration.provinceName,
                          .currencyCode = registration.currencyCode,
                          .currencySymbol = registration.currencySymbol,
                          .taxRate = registration.taxRate};
    const cloud::FirestoreBusinessPaths paths(parts.client);
    const cloud::DocumentReference user = paths.user(uid);
    const cloud::DocumentReference business = paths.business(uid);
    const cloud::ValueMap businessData = FirestoreBusinessBootstrap::initialBusinessData(uid, setUp.businessName);
    const cloud::ValueMap userData = setUp.ownerUserDoc();
    // The business and user documents go into one save, so the restaurant and its owner's record
    // are written together.
    auto saving = parts.writer->saveAndConfirm(
        [business, businessData, user, userData](SetUpWrite& write) {
          write.put(business, businessData);
          write.put(user, userData);
          return done();
        },
        user);
    co_await std::move(saving);
    recordsConfirmed = true;
    auto finishing = finishSetUp(self, defaultBusinessOf(setUp));
    co_await std::move(finishing);
  } catch (...) {
    failure = std::current_exception();
  }

  // The report is awaited before the login is signed out or deleted. Each case below ends in a
  // throw, so the verification email is reached only after a complete set-up.
  if (failure) {
    parts.process->part<PostRegistrationMenuPrompt>().clear();
    auto reporting = ErrorReporter::reportAndWait(failure, QString(), QStringLiteral("owner registration"));
    co_await std::move(reporting);
    switch (newLoginFate(failure, recordsConfirmed)) {
      // The records may have landed, so deleting the login could orphan them. It is kept and
      // signed out, and the person gets a message about finishing later instead of the raw error.
      case NewLoginFate::keepAndTell: {
        auto leaving = parts.logins->signOut();
        co_await std::move(leaving);
        throw RegistrationSetupException(kUnconfirmedSetUpMessage);
      }
      case NewLoginFate::serverDecides: {
        auto cleaning = cleanupFailedRegistration(self);
        co_await std::move(cleaning);
        std::rethrow_exception(failure);
      }
      // A failed deletion is only reported; the caller still gets the failure that started the
      // rollback.
      case NewLoginFate::remove: {
        try {
          auto deleting = parts.logins->deleteCurrent();
          co_await std::move(deleting);
        } catch (...) {
          ErrorReporter::report(std::current_exception(), QString(), QStringLiteral("owner registration rollback"));
        }
        std::rethrow_exception(failure);
      }
    }
  }

  // The restaurant exists by now, so a failed email is reported and the registration still counts
  // as done.
  std::exception_ptr mailFailure;
  try {
    auto sending = parts.logins->sendVerification();
    co_await std::move(sending);
  } catch (...) {
    mailFailure = std::current_exception();
  }
  if (mailFailure) {
    auto reporting = ErrorReporter::reportAndWait(mailFailure, QString(), QStringLiteral("owner verification email"));
    co_await std::move(reporting);
  }
}

// Shared by registerSteps and finishRegistration, so a resumed set-up runs the same bootstrap as a
// first one.
QCoro::Task<void> AuthRepository::finishSetUp(std::shared_ptr<AuthRepository> self, DefaultBusiness business) {
  auto bootstrapping = self->parts_.bootstrap(self->parts_.writer, std::move(business));
  co_await std::move(bootstrapping);
}

QCoro::Task<void> AuthRepository::cleanupFailedRegistration(std::shared_ptr<AuthRepository> self) {
  std::exception_ptr failure;
  try {
    // Called before signing out, while the new login is still the current one. A failed call is
    // reported and does not prevent the sign-out.
    auto calling = self->parts_.functions->call("cleanupFailedRegistration", nlohmann::json::object(),
                                                QStringLiteral("The unfinished restaurant setup couldn't be removed."));
    co_await std::move(calling);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto reporting = ErrorReporter::reportAndWait(failure, QString(), QStringLiteral("owner registration rollback"));
    co_await std::move(reporting);
  }
  auto leaving = self->parts_.logins->signOut();
  co_await std::move(leaving);
}

// Unlike registerOwner it neither holds the gate nor touches the prompt, and its errors go to the
// caller unreported.
QCoro::Task<void> AuthRepository::finishRegistration(std::string uid) {
  const auto self = shared_from_this();
  auto reading = self->parts_.readRecords(uid);
  const AccountRecords records = co_await std::move(reading);
  if (!records.user || !records.business)
    throw ArgumentError("finishing set-up: the account record or the business document is not on the server");
  const RestaurantSetUp setUp = RestaurantSetUp::fromRecords(*records.business, uid, *records.user);
  auto finishing = finishSetUp(self, defaultBusinessOf(setUp));
  co_await std::move(finishing);
}

QCoro::Task<void> AuthRepository::signIn(std::string email, std::string password) {
  const auto self = shared_from_this();
  auto signingIn = self->parts_.logins->signIn(std::move(email), std::move(password));
  const std::string uid = co_await std::move(signingIn);
  // Starts true so that a check that throws counts as a record found; only a definite false leads
  // to the sign-out below.
  bool hasRecord = true;
  try {
    auto asking = self->parts_.hasRecord(uid);
    hasRecord = co_await std::move(asking);
  } catch (...) {
    ErrorReporter::reportUnexpected(std::current_exception(), QString(), QStringLiteral("sign in: account record"));
  }
  if (hasRecord) co_return;
  auto leaving = self->parts_.logins->signOut();
  co_await std::move(leaving);
  throw FriendlyMessageException(kNoRestaurantMessage);
}

QCoro::Task<void> AuthRepository::sendPasswordReset(std::string email) {
  const auto self = shared_from_this();
  try {
    auto sending = self->parts_.sendPasswordReset(trimmed(email));
    co_await std::move(sending);
  } catch (const AuthException& error) {
    // Only this code is swallowed; other authentication errors still reach the caller.
    if (error.code() != "user-not-found") throw;
  }
}

QCoro::Task<void> AuthRepository::signOut() {
  const auto self = shared_from_this();
  self->parts_.process->part<PostRegistrationMenuPrompt>().clear();
  clearLocalStores(*self->parts_.process);
  auto leaving = self->parts_.logins->signOut();
  co_await std::move(leaving);
  // Cleared a second time because stores may be refilled, or the prompt set, while the sign-out is
  // pending. If the sign-out throws, the first clearing has still been done.
  clearLocalStores(*self->parts_.process);
  self->parts_.process->part<PostRegistrationMenuPrompt>().clear();
}

}  // namespace quorvel
