// The account service on the in-memory cloud: registration with its rollbacks, finishing an
// interrupted set-up, sign-in, password reset, e-mail confirmation and sign-out.
#include "core/data/firebase/accounts_fixture.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/cloud_functions.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/menu_cache/local_store.h"
#include "core/errors/error_messages.h"
#include "core/errors/error_types.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"
#include "features/auth/models/new_login_fate.h"
#include "features/auth/services/account_setup_gate.h"
#include "features/auth/services/auth_repository.h"
#include "features/auth/services/terms_acceptance.h"
#include "features/menu/data/starter_menu_seed.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel {
namespace {

using cloud::ResourcePath;
using cloud::Value;
using cloud::ValueMap;
using testing::runTask;

// One round of processEvents may post new events, so fifty rounds let such chains run out before a
// test looks at the result.
void settle() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

// The backend's own functions, counted.
class CountingEndpoint final : public cloud::FunctionEndpoint {
 public:
  // Takes the endpoint that does the work, so a counted call still has its full effect on the
  // backend.
  explicit CountingEndpoint(std::shared_ptr<cloud::FunctionEndpoint> inner) : inner_(std::move(inner)) {}
  QCoro::Task<cloud::FunctionResponse> post(std::string functionName, QByteArray jsonBody, std::string bearerToken,
                                            std::chrono::milliseconds timeout) override {
    // The name is noted before it is moved into the inner call, so a call that fails is counted
    // too.
    calls.push_back(functionName);
    return inner_->post(std::move(functionName), std::move(jsonBody), std::move(bearerToken), timeout);
  }
  std::vector<std::string> calls;

 private:
  std::shared_ptr<cloud::FunctionEndpoint> inner_;
};

// The message of the error a task fails with (its type checked by the caller), or "" on success.
template <class T>
std::string failureOf(QCoro::Task<T> task) {
  // runTask rethrows what the task threw, and the catch keeps only its text. A test that cares
  // about the exception's type needs its own try block.
  try {
    runTask(std::move(task));
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// A complete Ontario registration in which only the address and the password vary. The blanks
// around the display name are there on purpose: the registration test expects them to be gone from
// the stored records.
OwnerRegistration registration(const std::string& email = "olivia@example.com",
                               const std::string& password = "correct horse") {
  return OwnerRegistration{.businessName = "Corner Cafe",
                           .countryCode = "CA",
                           .countryName = "Canada",
                           .currencyCode = "CAD",
                           .currencySymbol = "$",
                           .displayName = "  Olivia  ",
                           .email = email,
                           .password = password,
                           .provinceCode = "ON",
                           .provinceName = "Ontario",
                           .taxRate = 0.13};
}

// Each test gets one backend in memory with one device connected to it. The container, the
// repositories and the checks share that device and one ProcessState, so what a repository changes
// there is visible to the test without asking the repository.
class AccountServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The overrides make the providers use the fixture's own app and process state. Without them
    // the writer read from the container would not work on the backend the tests inspect.
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        cloudAppProvider.overrideWithValue(app_), processStateProvider.overrideWithValue(process_)});
    // The subscription is kept in status_ so that the connection status stays listened to for the
    // whole test, and settle() below gives its first values time to arrive.
    status_ = container_->listen(connectionStatusProvider, [](const auto&) {});
    // Records the gate's count at every change, so a test can check the course and not just the
    // end: {1, 0} means that one set-up began and finished.
    gateWatch_ = QObject::connect(&process_->part<AccountSetupGate>(), &AccountSetupGate::changed,
                                  [this] { gateCounts_.push_back(process_->part<AccountSetupGate>().count()); });
    settle();
  }
  void TearDown() override {
    // The watcher captures this fixture, so it is cut off first. The subscription is then closed
    // while the container it came from still exists.
    QObject::disconnect(gateWatch_);
    status_.close();
    container_.reset();
  }

  // The usual parts, except that the cloud functions go through the counting endpoint. Tests that
  // need a failure replace one field, such as writer, bootstrap or hasRecord, before they create
  // the repository.
  AuthRepository::Parts parts() {
    return AuthRepository::standardParts(app_->firestore(), app_->auth(), container_->read(onlineWriterProvider),
                                         CloudFunctions::create(functions_, CloudFunctions::tokensOf(app_->auth())),
                                         &seedStarterMenu, process_);
  }
  // Each call builds a new repository. What has to last from one call to the next in a test, such
  // as the login or the menu prompt, therefore sits in app_ and process_.
  std::shared_ptr<AuthRepository> repository() { return AuthRepository::create(parts()); }

  // A writer on this device whose transactions run through `runner`.
  std::shared_ptr<OnlineWriter> writerRunning(OnlineWriter::TransactionRunner runner) {
    // The status starts as online and no test here adds another to statuses_, so this writer goes
    // on seeing a connection even after a test has taken the app offline.
    return OnlineWriter::create(
        [this] { return connectionChanges(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online), statuses_.stream()); },
        std::move(runner), OnlineWriter::serverChecksOf());
  }

  // Reads from the backend itself, so the answer depends neither on who is signed in nor on
  // whether the device is online.
  bool exists(const std::string& path) {
    return backend_->documents()->adminRead(ResourcePath::parse(path)).data.has_value();
  }
  // The document must exist, because the optional is dereferenced unchecked. Use exists() where it
  // may be missing.
  ValueMap stored(const std::string& path) { return *backend_->documents()->adminRead(ResourcePath::parse(path)).data; }
  // Writes on the backend's side, so a test can lay down records without a device or a login.
  void put(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, ResourcePath::parse(path), std::move(data)}});
  }
  // What the backend knows: an empty string means that no account has this address, which is how
  // the tests see that a login was taken back.
  std::string uidOf(const std::string& email) {
    const auto account = backend_->accounts()->accountByEmail(email);
    return account ? account->uid : std::string();
  }
  // What the device knows, which can differ from uidOf(): an account may remain on the backend
  // while nobody is signed in here.
  std::string signedInUid() {
    const auto user = app_->auth()->currentUser();
    return user ? user->uid : std::string();
  }

  // The order of these members matters. They are initialised from top to bottom, app_ is made from
  // backend_, and functions_ wraps an endpoint of app_.
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory(cloud::testing::cheapAccounts());
  std::shared_ptr<cloud::CloudApp> app_ = backend_->connectDevice();
  std::shared_ptr<CountingEndpoint> functions_ = std::make_shared<CountingEndpoint>(app_->functions());
  StreamController<AsyncValue<ConnectionStatus>> statuses_ = StreamController<AsyncValue<ConnectionStatus>>::broadcast();
  // Shared by the container and by the repositories from parts(), so the gate and the prompt a
  // test looks at are the ones the service changed.
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  std::unique_ptr<ProviderContainer> container_;
  ProviderSubscription status_;
  QMetaObject::Connection gateWatch_;
  std::vector<int> gateCounts_;
  testing::ScopedRecordingSink reports_;
};

TEST_F(AccountServiceTest, RegistrationMakesTheLoginTheRecordsAndTheRestaurant) {
  runTask(repository()->registerOwner(registration()));
  // An owner's uid is also the id of the restaurant, hence the same value in the users, businesses
  // and members paths below.
  const std::string uid = uidOf("olivia@example.com");
  ASSERT_FALSE(uid.empty());
  EXPECT_EQ(signedInUid(), uid);

  const ValueMap user = stored("users/" + uid);
  EXPECT_EQ(user.at("businessId"), Value(uid));
  EXPECT_EQ(user.at("displayName"), Value("Olivia"));
  EXPECT_EQ(user.at("acceptedTermsVersion"), Value("2026-10-12"));
  EXPECT_EQ(user.at("restaurantSetUp").asMap().at("provinceCode"), Value("ON"));
  EXPECT_EQ(stored("businesses/" + uid).at("name"), Value("Corner Cafe"));
  const ValueMap owner = stored("businesses/" + uid + "/members/" + uid);
  EXPECT_EQ(owner.at("roleId"), Value("owner"));
  EXPECT_EQ(owner.at("displayName"), Value("Olivia"));
  EXPECT_EQ(stored("businesses/" + uid + "/settings/setup").at("taxRate"), Value(0.13));

  // Exactly one mail may go out, so a registration that sent its confirmation twice would fail
  // here.
  const auto& outbox = backend_->accounts()->outbox();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox.back().kind, cloud::OutboxMail::Kind::verifyEmail);
  EXPECT_EQ(outbox.back().to, "olivia@example.com");
  EXPECT_EQ(gateCounts_, (std::vector<int>{1, 0}));
  EXPECT_TRUE(process_->part<PostRegistrationMenuPrompt>().isSet());
}

TEST_F(AccountServiceTest, AnOrphanLoginWithTheRightPasswordIsAdopted) {
  // The account is made on the backend alone, with no users document. That is what makes it an
  // orphan, and the device is not signed in to it.
  const std::string orphan = backend_->accounts()->createAccount("olivia@example.com", "correct horse").account.uid;
  runTask(repository()->registerOwner(registration()));
  // The same uid as before shows that the existing login was taken over and no second one made.
  EXPECT_EQ(signedInUid(), orphan);
  EXPECT_TRUE(exists("businesses/" + orphan + "/members/" + orphan));
}

TEST_F(AccountServiceTest, AnAddressInUseIsRefusedWhateverThePassword) {
  const std::string taken = backend_->accounts()->createAccount("olivia@example.com", "correct horse").account.uid;
  // This record is the only difference from the orphan above: with it, even the right password no
  // longer lets a registration adopt the login.
  put("users/" + taken, ValueMap{{"email", "olivia@example.com"}, {"businessId", taken}});
  // Both passwords must give the same code and the same text, so that the refusal doesn't reveal
  // which of them was right.
  for (const char* password : {"correct horse", "wrong horse"}) {
    try {
      runTask(repository()->registerOwner(registration("olivia@example.com", password)));
      ADD_FAILURE() << password;
    } catch (const AuthException& error) {
      EXPECT_EQ(error.code(), "email-already-in-use") << password;
      // std::current_exception() yields the error only while it is being handled, so this check
      // has to stay inside the catch.
      EXPECT_EQ(friendlyError(std::current_exception()), QStringLiteral("An account already exists for that email."));
    }
    // With the right password a sign-in could have succeeded on the way to the refusal, so the
    // device must be signed out again by now.
    EXPECT_EQ(signedInUid(), "") << password;
    EXPECT_FALSE(process_->part<PostRegistrationMenuPrompt>().isSet()) << password;
    EXPECT_EQ(process_->part<AccountSetupGate>().count(), 0) << password;
  }
  EXPECT_FALSE(exists("businesses/" + taken));
}

TEST_F(AccountServiceTest, RecordsTheServerRefusesTakeTheNewLoginBack) {
  AuthRepository::Parts refusing = parts();
  // The body is ignored, so not one record is written before the refusal.
  refusing.writer = writerRunning([](OnlineWriter::Body) -> QCoro::Task<void> {
    throw CloudException("permission-denied", "");
    // Never reached, but it makes the lambda a coroutine. The exception is then kept in the task
    // and thrown where that is awaited, not at the call.
    co_return;
  });
  try {
    runTask(AuthRepository::create(refusing)->registerOwner(registration()));
    ADD_FAILURE() << "a refused save registered";
  } catch (const CloudException& error) {
    EXPECT_EQ(error.code(), "permission-denied");
  }
  EXPECT_EQ(uidOf("olivia@example.com"), "");  // the login was deleted
  EXPECT_EQ(signedInUid(), "");
  EXPECT_EQ(std::count(reports_.contexts().begin(), reports_.contexts().end(), QStringLiteral("owner registration")), 1);
  EXPECT_EQ(process_->part<AccountSetupGate>().count(), 0);
}

TEST_F(AccountServiceTest, RecordsThatMayHaveLandedKeepTheLoginAndSaySignInLater) {
  // The commit lands, the answer is lost and the device goes offline before it can ask.
  AuthRepository::Parts lost = parts();
  const auto real = OnlineWriter::transactionsOf(app_->firestore());
  // A local copy of the pointer, so that the lambda captures the app itself and not the fixture.
  const auto app = app_;
  lost.writer = writerRunning([real, app](OnlineWriter::Body body) -> QCoro::Task<void> {
    auto committing = real(std::move(body));
    co_await std::move(committing);
    // Going offline has to come after the awaited commit. The other way round the records might
    // not land, and the test would show a plain failure, not a lost answer.
    app->setOnline(false);
    throw CloudException("unavailable", "the answer was lost");
  });
  try {
    runTask(AuthRepository::create(lost)->registerOwner(registration()));
    ADD_FAILURE() << "an unconfirmed save registered";
  } catch (const RegistrationSetupException& error) {
    EXPECT_STREQ(error.what(),
                 "Couldn't confirm the restaurant was set up. Check your network, then sign in to finish.");
  }
  const std::string uid = uidOf("olivia@example.com");
  EXPECT_FALSE(uid.empty());  // kept
  // Proof that the commit did land, which is why deleting the login here would leave records
  // without an owner.
  EXPECT_TRUE(exists("users/" + uid));
  EXPECT_EQ(signedInUid(), "");
  EXPECT_FALSE(process_->part<PostRegistrationMenuPrompt>().isSet());
}

TEST_F(AccountServiceTest, ASetUpThatFailsAfterTheRecordsAsksTheServerToCleanUpOnce) {
  AuthRepository::Parts breaking = parts();
  // The writer is the real one in this test, so the records are saved and only the step after them
  // fails. That is too late for merely deleting the login.
  breaking.bootstrap = [](std::shared_ptr<OnlineWriter>, DefaultBusiness) -> QCoro::Task<void> {
    throw FriendlyMessageException("The starter menu couldn't be written.");
    co_return;
  };
  EXPECT_EQ(failureOf(AuthRepository::create(breaking)->registerOwner(registration())),
            "The starter menu couldn't be written.");  // the set-up's error, not the clean-up's
  // One call, not several and not none. The counter passes it on to the backend's function, so the
  // next two checks see what the clean-up really removed.
  EXPECT_EQ(functions_->calls, (std::vector<std::string>{"cleanupFailedRegistration"}));
  EXPECT_EQ(uidOf("olivia@example.com"), "");
  EXPECT_TRUE(backend_->documents()->adminListTree(ResourcePath::parse("users")).empty());
  EXPECT_EQ(signedInUid(), "");
  EXPECT_EQ(gateCounts_, (std::vector<int>{1, 0}));
}

TEST_F(AccountServiceTest, AnInterruptedSetUpIsFinishedFromTheServersCopies) {
  const std::string uid = runTask(app_->auth()->createUserWithEmailAndPassword("olivia@example.com", "secret1")).uid;
  // Neither document exists yet, so finishing must fail with a clear message and not invent a
  // restaurant.
  EXPECT_EQ(failureOf(repository()->finishRegistration(uid)),
            "finishing set-up: the account record or the business document is not on the server");

  put("businesses/" + uid, ValueMap{{"name", "Corner Cafe"}});
  // restaurantSetUp holds the answers given at registration. The values differ from those of
  // registration(), so they can only have come from this document.
  put("users/" + uid, ValueMap{{"email", "olivia@example.com"},
                               {"businessId", uid},
                               {"displayName", "Olivia"},
                               {"restaurantSetUp", ValueMap{{"countryCode", "GB"},
                                                            {"countryName", "United Kingdom"},
                                                            {"provinceCode", Value()},
                                                            {"provinceName", Value()},
                                                            {"currencyCode", "GBP"},
                                                            {"currencySymbol", "£"},
                                                            {"taxRate", 0.2}}}});
  runTask(repository()->finishRegistration(uid));
  EXPECT_TRUE(exists("businesses/" + uid + "/members/" + uid));
  const ValueMap setup = stored("businesses/" + uid + "/settings/setup");
  // A country without provinces keeps the key with a null value; at() needs the key to be there.
  EXPECT_TRUE(setup.at("provinceCode").isNull());
  EXPECT_EQ(setup.at("currencyCode"), Value("GBP"));
}

TEST_F(AccountServiceTest, SignInNeedsAnAccountRecord) {
  const std::string uid = backend_->accounts()->createAccount("sam@example.com", "secret1").account.uid;
  EXPECT_EQ(failureOf(repository()->signIn("sam@example.com", "secret1")),
            "No restaurant is set up for this email yet. Register, or join with your invite code.");
  // The password was right, so it is the missing record that has to end the session again.
  EXPECT_EQ(signedInUid(), "");

  // A record check that can't be answered leaves the person signed in.
  AuthRepository::Parts unanswered = parts();
  // The look-up fails instead of answering no. Only a definite no may sign the person out, and the
  // failure is reported once.
  unanswered.hasRecord = [](std::string) -> QCoro::Task<bool> {
    throw CloudException("unavailable", "");
    co_return false;
  };
  runTask(AuthRepository::create(unanswered)->signIn("sam@example.com", "secret1"));
  EXPECT_EQ(signedInUid(), uid);
  EXPECT_EQ(std::count(reports_.contexts().begin(), reports_.contexts().end(), QStringLiteral("sign in: account record")),
            1);

  // The businessId is not the person's own uid, as for somebody who works in another's restaurant.
  // The record's presence is enough to sign in.
  put("users/" + uid, ValueMap{{"email", "sam@example.com"}, {"businessId", "elsewhere"}});
  // The unanswered check above left the device signed in, so without this the next sign-in would
  // prove nothing.
  runTask(repository()->signOut());
  runTask(repository()->signIn("sam@example.com", "secret1"));
  EXPECT_EQ(signedInUid(), uid);
  try {
    runTask(repository()->signIn("sam@example.com", "wrong1"));
    ADD_FAILURE() << "a wrong password signed in";
  } catch (const AuthException&) {
    EXPECT_EQ(friendlyError(std::current_exception()), QStringLiteral("Incorrect email or password."));
  }
}

TEST_F(AccountServiceTest, APasswordResetNeverTellsWhetherAnAddressHasAnAccount) {
  backend_->accounts()->createAccount("sam@example.com", "secret1");
  // The blanks must be trimmed, or this address would match no account and the outbox would stay
  // empty.
  runTask(repository()->sendPasswordReset("  sam@example.com "));
  // Must finish without an error, just like the known address. Only the outbox, which the caller
  // can't see, shows the difference.
  runTask(repository()->sendPasswordReset("nobody@example.com"));
  ASSERT_EQ(backend_->accounts()->outbox().size(), 1u);
  EXPECT_EQ(backend_->accounts()->outbox().back().kind, cloud::OutboxMail::Kind::passwordReset);
}

TEST_F(AccountServiceTest, AConfirmedAddressCountsOnlyAfterTheReload) {
  runTask(repository()->registerOwner(registration()));
  const EmailVerification verification(app_->auth());
  EXPECT_FALSE(runTask(verification.confirmIfVerified()));
  // Stands for opening the link in the mail: the code comes from the message that the registration
  // sent, and the change is made on the backend only.
  backend_->accounts()->applyEmailVerification(backend_->accounts()->outbox().back().actionCode);
  EXPECT_FALSE(app_->auth()->currentUser()->emailVerified);  // the device hasn't heard yet
  EXPECT_TRUE(runTask(verification.confirmIfVerified()));
  EXPECT_TRUE(app_->auth()->currentUser()->emailVerified);

  runTask(app_->auth()->signOut());
  // With nobody signed in there is nothing to reload, and the answer is an error and not false,
  // which would read as not confirmed yet.
  EXPECT_EQ(failureOf(verification.confirmIfVerified()), "You are signed out. Sign in again to confirm your email.");
}

TEST_F(AccountServiceTest, SignOutClearsThePromptAndTheMenuStores) {
  using Store = LocalStoreOf<int, int, int>;
  runTask(repository()->registerOwner(registration()));
  const auto menu = Store::in(*process_).scope("restaurant");
  // Filled by hand, so the checks after the sign-out can't pass merely because the store was empty
  // all along.
  menu->menuItems = {1, 2};
  menu->menuItemsLoaded = true;
  runTask(repository()->signOut());
  EXPECT_EQ(signedInUid(), "");
  EXPECT_FALSE(process_->part<PostRegistrationMenuPrompt>().isSet());
  // menu was fetched before the sign-out, so this shows that the store was emptied in place: code
  // still holding it doesn't keep the old restaurant's items.
  EXPECT_TRUE(menu->menuItems.empty());
  EXPECT_FALSE(menu->menuItemsLoaded);
}

}  // namespace
}  // namespace quorvel
