/*
 * Runs the restaurant providers against an in-memory cloud and checks what they give as documents
 * appear, change, break or go. Each test writes documents through the backend, watches providers
 * in a ProviderContainer and calls settle() before reading, because updates arrive through the Qt
 * event loop. One uid ties the data together: it names the user document and also the restaurant
 * whose name and settings are stored. Results are read as plain provider values, or through
 * factState and the require functions, which throw a message fit for the user when a fact is not
 * known.
 */
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/business/signed_in_user.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/error_types.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Lets the cloud's answers and the providers' streams arrive.
void settle() {
  // One pass is not enough, since handling an event can post another. processEvents does not wait
  // for events still to come, so the bound of 50 passes also ends the loop when nothing is
  // pending.
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

std::string errorText(const CaughtError& error) { return error.message(); }

// The tax rate is the one value a caller can vary, so a test can tell a second write from the
// first, as with 0.2 and then 0.05.
ValueMap setup(double taxRate = 0.2) {
  ValueMap data;
  data.set("countryCode", Value("GB"));
  data.set("countryName", Value("United Kingdom"));
  data.set("currencyCode", Value("GBP"));
  data.set("currencySymbol", Value("£"));
  data.set("taxRate", Value(taxRate));
  return data;
}

// One device of a restaurant on an in-memory cloud, signed in as the restaurant's owner (whose
// uid is the restaurant's id), with a container that reads that device.
class BusinessProvidersTest : public ::testing::Test {
 protected:
  // The account comes first because its uid names the documents the tests write. The container is
  // built after that, so its providers start on a device that is already signed in.
  void SetUp() override {
    auto signingUp = app_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery");
    uid_ = testing::runTask(std::move(signingUp)).uid;
    container_ = std::make_unique<ProviderContainer>(
        std::vector<ProviderOverride>{cloudAppProvider.overrideWithValue(app_)});
  }
  // Subscriptions were handed out by the container, so they are released while it still exists.
  void TearDown() override {
    subscriptions_.clear();
    container_.reset();
  }

  // Commits straight to the backend's documents and not through the device's app_, so a provider
  // learns of the change only from the cloud. Call settle() before expecting it in the container.
  void write(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(path), std::move(data)}});
  }
  void remove(const std::string& path) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::remove, cloud::ResourcePath::parse(path), {}}});
  }
  // The record sits under the signed-in uid whatever businessId says, which lets a test point the
  // user at an unusable restaurant id.
  void writeUser(const std::string& businessId) {
    ValueMap user;
    user.set("email", Value("owner@example.com"));
    user.set("businessId", Value(businessId));
    write("users/" + uid_, std::move(user));
  }
  void writeRestaurant(const std::string& name) {
    ValueMap business;
    business.set("name", Value(name));
    write("businesses/" + uid_, std::move(business));
  }

  // Keeps the provider listened to, as a screen would.
  template <class P>
  void watch(const P& provider) {
    // The callback drops its values because the tests look at state through container_->read; what
    // matters is that the stored subscription stays alive.
    subscriptions_.push_back(container_->listen(provider, [](const auto&) {}));
  }

  // Members are initialized in the order they are declared and app_ is made from backend_, so
  // backend_ must stay above it. Destruction runs backwards, so the subscriptions and the
  // container go before the app and the backend.
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> app_ = backend_->connectDevice();
  std::string uid_;
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> subscriptions_;
};

TEST_F(BusinessProvidersTest, SignedInOwnerSeesTheRestaurantItsNameAndSettingsLive) {
  writeUser(uid_);
  writeRestaurant("Corner Cafe");
  write("businesses/" + uid_ + "/settings/setup", setup(0.2));
  watch(currentBusinessNameProvider);
  watch(knownBusinessSettingsProvider);
  settle();

  EXPECT_EQ(container_->read(currentBusinessIdProvider), uid_);
  EXPECT_EQ(requireBusinessName(container_->read(currentBusinessNameProvider)), "Corner Cafe");
  EXPECT_DOUBLE_EQ(requireBusinessSettings(container_->read(knownBusinessSettingsProvider)).taxRate, 0.2);

  // Nothing is watched anew here: the second name and the 0.05 rate have to arrive through the
  // subscriptions already open.
  writeRestaurant("Corner Bistro");
  write("businesses/" + uid_ + "/settings/setup", setup(0.05));
  settle();
  EXPECT_EQ(requireBusinessName(container_->read(currentBusinessNameProvider)), "Corner Bistro");
  EXPECT_DOUBLE_EQ(requireBusinessSettings(container_->read(knownBusinessSettingsProvider)).taxRate, 0.05);
}

TEST_F(BusinessProvidersTest, WithoutARestaurantTheIdIsEmptySettingsAreNoneAndTheNameKeepsLoading) {
  struct Case {
    const char* name;
    bool signOut;
    bool writeUserDoc;
    std::string businessId;
  };
  // The signed-out case must stay last, because no later step signs the owner in again and any
  // case after it would run signed out too.
  const Case cases[] = {
      {"no user document", false, false, ""},
      {"blank business id is unreadable", false, true, "   "},
      {"signed out", true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the record an earlier case may have left, so that each case starts without a user
    // document.
    remove("users/" + uid_);
    if (c.writeUserDoc) writeUser(c.businessId);
    if (c.signOut) testing::runTask(app_->auth()->signOut());
    // The old container's subscriptions go before the assignment destroys it. A fresh container
    // keeps one case's provider state from leaking into the next.
    subscriptions_.clear();
    container_ = std::make_unique<ProviderContainer>(
        std::vector<ProviderOverride>{cloudAppProvider.overrideWithValue(app_)});
    watch(currentBusinessNameProvider);
    watch(businessSettingsProvider);
    settle();

    EXPECT_EQ(container_->read(currentBusinessIdProvider), "");
    const auto settings = container_->read(businessSettingsProvider);
    // Settings have finished loading with the answer "none", whereas the name below is still
    // loading; the two providers treat a missing restaurant differently.
    ASSERT_TRUE(settings.hasValue());
    EXPECT_EQ(settings.value(), std::nullopt);
    EXPECT_EQ(factState(container_->read(currentBusinessNameProvider)), FactState::loading);
    // Requiring a name that is still loading must throw. ADD_FAILURE catches a normal return,
    // which would otherwise pass unnoticed.
    try {
      requireBusinessName(container_->read(currentBusinessNameProvider));
      ADD_FAILURE() << "a loading name was required";
    } catch (const FriendlyMessageException& error) {
      EXPECT_STREQ(error.what(), "Still loading. Try again.");
    }
  }
}

TEST_F(BusinessProvidersTest, UnreadableOrMissingDocumentsFailTheirProvidersAfterAReport) {
  // Installed before any provider is watched, so that reports made during the first reading are
  // recorded.
  testing::ScopedRecordingSink reports;
  writeUser(uid_);
  ValueMap broken = setup();
  // The rate is stored as text, which the reader does not convert: it counts as a missing taxRate,
  // as the caught exception shows.
  broken.set("taxRate", Value("0.2"));
  write("businesses/" + uid_ + "/settings/setup", broken);
  write("businesses/" + uid_, ValueMap());  // the restaurant without its name
  watch(currentBusinessNameProvider);
  watch(knownBusinessSettingsProvider);
  settle();

  // The error is held (readers that keep the last value, none before the restaurant was known,
  // go on seeing that value).
  const auto settings = container_->read(businessSettingsProvider);
  ASSERT_TRUE(settings.hasError());
  try {
    settings.error().rethrow();
  } catch (const MissingFieldException& missing) {
    EXPECT_EQ(missing.field(), "taxRate");
  }
  EXPECT_EQ(factState(container_->read(currentBusinessNameProvider)), FactState::failed);
  // Counts reports whose whole context equals the given text; a longer context that merely
  // contains it does not count.
  auto reported = [&](const std::string& context) {
    const auto& all = reports.contexts();
    return std::count(all.begin(), all.end(), QString::fromStdString(context));
  };
  // At least one report is asked for, not exactly one, so a document that is read more than once
  // does not break the test.
  EXPECT_GE(reported("business settings: unreadable document setup"), 1);
  EXPECT_GE(reported("business name: unreadable document " + uid_), 1);

  // Mended on the server, the settings read again on the next snapshot.
  write("businesses/" + uid_ + "/settings/setup", setup());
  settle();
  EXPECT_EQ(factState(container_->read(knownBusinessSettingsProvider)), FactState::known);

  // A missing restaurant document names the restaurant.
  remove("businesses/" + uid_);
  settle();
  const auto name = container_->read(currentBusinessNameProvider);
  ASSERT_TRUE(name.hasError());
  EXPECT_EQ(errorText(name.error()), "business document " + uid_ + " is missing");
}

// The same absent document gives two results: businessSettingsProvider holds a successful "none",
// while knownBusinessSettingsProvider fails, so code that cannot work without settings gets a
// message to show.
TEST_F(BusinessProvidersTest, MissingSettingsAreNoneButUnknownToThoseThatNeedThem) {
  writeUser(uid_);
  watch(knownBusinessSettingsProvider);
  settle();
  const auto settings = container_->read(businessSettingsProvider);
  ASSERT_TRUE(settings.hasValue());
  EXPECT_EQ(settings.value(), std::nullopt);
  const auto known = container_->read(knownBusinessSettingsProvider);
  ASSERT_EQ(factState(known), FactState::failed);
  try {
    requireBusinessSettings(known);
    ADD_FAILURE() << "missing settings were required";
  } catch (const FriendlyMessageException& error) {
    EXPECT_STREQ(error.what(), "Restaurant settings are missing. Ask the owner.");
  }
}

TEST_F(BusinessProvidersTest, AChangeOfRestaurantInTheUserRecordRebuildsWhatDependsOnIt) {
  writeUser(uid_);
  write("businesses/" + uid_ + "/settings/setup", setup(0.2));
  watch(businessSettingsProvider);
  settle();
  ASSERT_TRUE(container_->read(businessSettingsProvider).value().has_value());

  // Only the user record goes; the settings document stays in the cloud. The settings must still
  // turn to none, and come back once the record is written again, all in the same container and
  // under the same subscription.
  remove("users/" + uid_);
  settle();
  EXPECT_EQ(container_->read(currentBusinessIdProvider), "");
  EXPECT_EQ(container_->read(businessSettingsProvider).value(), std::nullopt);

  writeUser(uid_);
  settle();
  EXPECT_EQ(container_->read(currentBusinessIdProvider), uid_);
  EXPECT_TRUE(container_->read(businessSettingsProvider).value().has_value());
}

}  // namespace
}  // namespace quorvel
