/*
 * Runs the check-in provider against an in-memory cloud to see what reading it sets off. A
 * container is built with the restaurant id, device id and version fixed, the provider is read,
 * the event loop is drained, and the stored document is then read back from the backend. An empty
 * restaurant id must give no check-in object and no write.
 */
#include "core/fleet/device_check_in_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// The check-in runs on its own after the read and gives the test no task to await, so a fixed
// number of event loop passes lets it finish.
void settle() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

QCoro::Task<std::string> fixedDeviceId() { co_return "device-9"; }

// One till on an in-memory cloud, signed in as the owner of the restaurant whose id is its uid.
class DeviceCheckInProviderTest : public ::testing::Test {
 protected:
  // The sign-up comes first because its uid is also the restaurant id the tests use.
  void SetUp() override {
    auto signingUp = app_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery");
    uid_ = testing::runTask(std::move(signingUp)).uid;
  }
  // Each container gets its own overrides but shares app_, and so the same signed-in user and
  // cloud.
  std::unique_ptr<ProviderContainer> containerFor(const std::string& businessId) {
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        cloudAppProvider.overrideWithValue(app_), currentBusinessIdProvider.overrideWithValue(businessId),
        deviceIdReaderProvider.overrideWithValue(&fixedDeviceId),
        appVersionProvider.overrideWithValue(AsyncValue<AppVersion>::data(AppVersion{"2.2.0", 21, "quorvel"}))});
  }
  // Reads through the backend's admin access and not through the device's connection. The result
  // is empty when no document is stored.
  std::optional<cloud::ValueMap> storedCheckIn(const std::string& businessId) {
    return backend_->documents()->adminRead(deviceCheckInRef(businessId, "device-9")).data;
  }

  // Declared before app_, whose initialiser uses it; members are initialised in order of
  // declaration.
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> app_ = backend_->connectDevice();
  std::string uid_;
};

TEST_F(DeviceCheckInProviderTest, FirstReadChecksInTheCurrentRestaurantWithTheFiveFields) {
  auto container = containerFor(uid_);
  auto checkIn = container->read(deviceCheckInProvider);
  ASSERT_NE(checkIn, nullptr);
  // The read returns before the write has landed, so the document can be looked for only after
  // this.
  settle();
  const auto stored = storedCheckIn(uid_);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->size(), 5u);
  EXPECT_EQ(stored->at("deviceId").asText(), "device-9");
  EXPECT_EQ(stored->at("appVersion").asText(), "2.2.0");
  EXPECT_EQ(stored->at("buildNumber").asInteger(), 21);
  EXPECT_EQ(stored->at("platform").asText(), "windows");
  EXPECT_TRUE(stored->at("lastSeenAt").isTimestamp());
  EXPECT_FALSE(checkIn->lastFailed());
}

TEST_F(DeviceCheckInProviderTest, NoRestaurantMeansNoCheckInAndNothingWritten) {
  auto container = containerFor("");
  EXPECT_EQ(container->read(deviceCheckInProvider), nullptr);
  settle();
  // Looks under the owner's own id, to show that the empty id wasn't replaced by the signed-in
  // user's.
  EXPECT_FALSE(storedCheckIn(uid_).has_value());
}

}  // namespace
}  // namespace quorvel
