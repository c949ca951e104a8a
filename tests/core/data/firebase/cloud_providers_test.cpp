#include "support/test_storage.h"
#include "../firestore/cloud_fixture.h"
#include "core/data/firebase/auth_state_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/cloud_functions_provider.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/errors/error_types.h"
#include "core/providers/known.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::testing::finish;
using cloud::testing::settle;

// One device of an in-memory backend made the cloud app of a fresh process state for the test.
struct CloudProvidersTest : ::testing::Test {
  std::shared_ptr<cloud::CloudBackend> backend = quorvel::testing::testBackend();
  std::shared_ptr<cloud::CloudApp> app = backend->connectDevice();
  std::shared_ptr<ProcessState> process = [this] {
    auto made = std::make_shared<ProcessState>();
    made->part<DefaultCloudApp>().set(app);
    return made;
  }();
  ProviderContainer container{{processStateProvider.overrideWithValue(process)}};

  void TearDown() override { container.dispose(); }
};

TEST_F(CloudProvidersTest, TheSharedPiecesComeFromTheDefaultApp) {
  EXPECT_EQ(container.read(cloudClientProvider), app->firestore());
  EXPECT_EQ(container.read(cloudAuthProvider), app->auth());

  ProviderContainer beforeStartUp;
  EXPECT_THROW(beforeStartUp.read(cloudAppProvider), ProviderException);
}

TEST_F(CloudProvidersTest, TheSignInFactFollowsSignInAndSignOut) {
  std::vector<SignInFact> heard;
  auto subscription = container.listen(
      signInFactProvider, [&](const SignInFact& fact) { heard.push_back(fact); }, /*fireImmediately=*/true);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].known);  // before the client has answered once
  settle();
  EXPECT_EQ(heard.back(), (SignInFact{true, std::nullopt}));

  const auto uid = finish(app->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1")).uid;
  settle();
  EXPECT_EQ(heard.back(), (SignInFact{true, uid}));
  finish(app->auth()->signOut());
  settle();
  EXPECT_EQ(heard.back(), (SignInFact{true, std::nullopt}));
}

TEST_F(CloudProvidersTest, TheConnectionStatusFollowsTheDevicesLink) {
  std::vector<ConnectionStatus> heard;
  auto subscription = container.listen(connectionStatusProvider, [&](const AsyncValue<ConnectionStatus>& next) {
    if (next.hasValue() && (heard.empty() || heard.back() != next.value())) heard.push_back(next.value());
  });
  settle();
  ASSERT_EQ(heard, std::vector<ConnectionStatus>{ConnectionStatus::online});
  app->setOnline(false);
  settle();
  EXPECT_EQ(heard.back(), ConnectionStatus::offline);  // after a server answer, a cached one counts at once
  app->setOnline(true);
  settle();
  EXPECT_EQ(heard.back(), ConnectionStatus::online);
}

// Signing in moves the probe to the person's own document; the server refusing that listener
// ends the status with the refusal, the last status kept for readers.
TEST_F(CloudProvidersTest, TheStatusFollowsTheSignedInProbeAndKeepsItsLastValueWhenRefused) {
  AsyncValue<ConnectionStatus> last = AsyncValue<ConnectionStatus>::loading();
  auto subscription =
      container.listen(connectionStatusProvider, [&](const AsyncValue<ConnectionStatus>& next) { last = next; });
  settle();
  ASSERT_TRUE(last.hasValue());
  const auto uid = finish(app->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1")).uid;
  settle();
  ASSERT_TRUE(last.hasValue());
  EXPECT_EQ(last.value(), ConnectionStatus::online);

  backend->documents()->refuseListeners(cloud::FirestoreBusinessPaths(app->firestore()).user(uid).path());
  settle();
  ASSERT_TRUE(last.hasError());
  EXPECT_EQ(last.value(), ConnectionStatus::online);
  try {
    last.error().rethrow();
  } catch (const CloudException& error) {
    EXPECT_EQ(error.code(), "permission-denied");
  }
}

QCoro::Task<void> putName(SetUpWrite& write, cloud::DocumentReference document) {
  cloud::ValueMap data;
  data.set("name", "Golden Dragon");
  write.put(document, data);
  co_return;
}

// The writer listens to the status without depending on it: going offline and back does not
// make a new writer, and a save sees the current status.
TEST_F(CloudProvidersTest, TheOnlineWriterSavesOnlineAndRefusesOffline) {
  const auto uid = finish(app->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1")).uid;
  auto keep = container.listen(onlineWriterProvider, [](const std::shared_ptr<OnlineWriter>&) {});
  const auto writer = container.read(onlineWriterProvider);
  const auto document = cloud::FirestoreBusinessPaths(app->firestore()).business(uid);

  finish(writer->saveVoid([document](SetUpWrite& write) { return putName(write, document); }));
  EXPECT_EQ(backend->documents()->adminRead(document.path()).data->at("name"), cloud::Value("Golden Dragon"));

  app->setOnline(false);
  settle();
  EXPECT_EQ(container.read(onlineWriterProvider), writer);
  EXPECT_THROW(finish(writer->ensureOnline()), OfflineSubmitException);
  app->setOnline(true);
  settle();
  EXPECT_EQ(container.read(onlineWriterProvider), writer);
  EXPECT_NO_THROW(finish(writer->ensureOnline()));
}

// A save waiting for a status that never comes does not hang when the container goes (sign-out
// and restart dispose it): the writer's status channel closes with its provider.
TEST_F(CloudProvidersTest, DisposingTheWriterEndsASaveStillWaitingForTheStatus) {
  auto waiting = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      processStateProvider.overrideWithValue(process),
      connectionStatusProvider.overrideWithValue(AsyncValue<ConnectionStatus>::loading())});
  const auto writer = waiting->read(onlineWriterProvider);
  auto ensure = writer->ensureOnline();
  settle();
  waiting->dispose();
  EXPECT_THROW(finish(std::move(ensure)), ConnectionNeverKnownException);
}

TEST_F(CloudProvidersTest, FunctionsGoToTheBackendOrFailWithoutAnOutsideEndpoint) {
  const auto uid = finish(app->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1")).uid;
  const auto functions = container.read(cloudFunctionsProvider);
  // A function the backend does not serve has nowhere to go on a till without an outside endpoint.
  try {
    finish(functions->call("translateMenu", nlohmann::json::object(), "Translation isn't available."));
    ADD_FAILURE() << "an outside function answered without an endpoint";
  } catch (const CloudFunctionException& error) {
    EXPECT_STREQ(error.what(), "This service isn't set up on this till.");
  }
  // Address search is the backend's own: its checks answer a malformed lookup.
  try {
    finish(functions->call("addressLookup", nlohmann::json{{"query", "1 High St"}}, "Address search isn't available.",
                           std::chrono::seconds(12)));
    ADD_FAILURE() << "a malformed lookup was answered";
  } catch (const CloudFunctionException& error) {
    EXPECT_STREQ(error.what(), "The lookup's kind must be autocomplete or details.");
  }
  // A set-up that never finished is cleaned up by the backend itself, login included.
  finish(functions->call("cleanupFailedRegistration", nlohmann::json::object(),
                         "The unfinished restaurant setup couldn't be removed."));
  EXPECT_FALSE(backend->accounts()->account(uid));
}

}  // namespace
}  // namespace quorvel
