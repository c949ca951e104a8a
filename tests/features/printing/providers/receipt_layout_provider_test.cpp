/*
 * Drives a live layout stream through an in-memory cloud and checks what reaches a listener when
 * the document is absent, saved, partly invalid or refused. A test may first join the restaurant,
 * then watch() opens the subscription, writes go in through the backend, and current() reads the
 * result. Nothing but settle() gives the stream time to deliver, so it has to run between a change
 * and the read that expects it. The fixture holds the subscription, the notification count and the
 * last footer seen, which the listener updates while it is being notified.
 */
#include "features/printing/providers/receipt_layout_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/error_types.h"
#include "core/providers/providers.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Handling one event can queue another, so a single pass might stop halfway. The number of rounds
// is bounded and nothing sleeps.
void settle() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

// The restaurant's owner on one device of an in-memory cloud.
class ReceiptLayoutProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The new account's id doubles as the business id in the paths built below, so this has to
    // come before joinRestaurant() and layoutPath().
    uid_ = testing::runTask(app_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery"))
               .uid;
    container_ = std::make_unique<ProviderContainer>(
        std::vector<ProviderOverride>{cloudAppProvider.overrideWithValue(app_)});
  }
  void TearDown() override {
    // The listener writes to members of this fixture, so it is ended here, before its container
    // goes and before lastFooter_ is destroyed.
    subscription_.reset();
    container_.reset();
  }

  void write(const std::string& path, ValueMap data) {
    // One set replaces the stored document as a whole. The half-broken layout below depends on
    // that: the footer saved earlier is gone afterwards.
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(path), std::move(data)}});
  }
  void joinRestaurant() {
    // Without this businessId the current business id reads as an empty string, as the first test
    // shows.
    write("users/" + uid_, ValueMap{{"email", Value("owner@example.com")}, {"businessId", Value(uid_)}});
    write("businesses/" + uid_, ValueMap{{"name", Value("Spice House")}});
  }
  std::string layoutPath() const { return "businesses/" + uid_ + "/settings/receiptLayout"; }
  // Keeps the provider listened to; the listener reads the container again while it is told,
  // as a screen rebuilding from the notification would.
  void watch() {
    subscription_ = container_->listen(receiptLayoutProvider, [this](const auto&) {
      ++notifications_;
      const auto again = container_->read(receiptLayoutProvider);
      // A state without a value leaves lastFooter_ alone, so it keeps the footer of the last
      // layout that was read.
      if (again.hasValue()) lastFooter_ = again.value().footerMessage;
    });
  }
  AsyncValue<ReceiptLayoutSettings> current() { return container_->read(receiptLayoutProvider); }

  // Has to stay declared above app_, whose initialiser connects a device to it.
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> app_ = backend_->connectDevice();
  std::string uid_;
  std::unique_ptr<ProviderContainer> container_;
  std::optional<ProviderSubscription> subscription_;
  int notifications_ = 0;
  std::string lastFooter_;
};

TEST_F(ReceiptLayoutProviderTest, WithoutARestaurantItStreamsTheDefaultLayout) {
  watch();
  settle();
  EXPECT_EQ(container_->read(currentBusinessIdProvider), "");
  ASSERT_TRUE(current().hasValue());
  EXPECT_EQ(current().value(), ReceiptLayoutSettings::defaults());
}

TEST_F(ReceiptLayoutProviderTest, FollowsTheStoredLayoutLiveFromAbsentToSavedToChanged) {
  joinRestaurant();
  watch();
  settle();
  ASSERT_TRUE(current().hasValue());
  EXPECT_EQ(current().value(), ReceiptLayoutSettings::defaults()) << "no document yet";

  const ReceiptLayoutSettings saved = ReceiptLayoutSettings::defaults().copyWith(
      {.footerMessage = "See you soon", .dividerStyle = ReceiptDividerStyle::dotted});
  write(layoutPath(), saved.toMap());
  settle();
  ASSERT_TRUE(current().hasValue());
  EXPECT_EQ(current().value(), saved);
  EXPECT_EQ(lastFooter_, "See you soon");
  // A lower bound, since states on the way to a value may notify as well.
  EXPECT_GE(notifications_, 2);

  // Another device saves a half-broken layout: what reads keeps, the rest falls back.
  write(layoutPath(), ValueMap{{"items", Value(ValueMap{{"fontSize", Value(200.0)}, {"italic", Value(true)}})},
                               {"showCategories", Value(false)}});
  settle();
  ASSERT_TRUE(current().hasValue());
  // The font size of 200 is refused and the default kept, while italic from the same map is taken:
  // fields fall back one by one.
  EXPECT_EQ(current().value().items, ReceiptLayoutSettings::defaults().items.copyWith({.italic = true}));
  EXPECT_FALSE(current().value().showCategories);
  EXPECT_EQ(current().value().footerMessage, "");
}

TEST_F(ReceiptLayoutProviderTest, ARefusedListenerEndsTheStreamAfterOneReport) {
  // Installed before anything can fail, so the count at the end covers the whole life of the
  // stream.
  testing::ScopedRecordingSink reports;
  joinRestaurant();
  write(layoutPath(), ReceiptLayoutSettings::defaults().copyWith({.footerMessage = "Before"}).toMap());
  watch();
  settle();
  ASSERT_TRUE(current().hasValue());
  EXPECT_EQ(lastFooter_, "Before");

  backend_->documents()->refuseListeners(cloud::ResourcePath::parse(layoutPath()));
  settle();
  ASSERT_TRUE(current().hasError());
  try {
    current().error().rethrow();
    ADD_FAILURE() << "no error";
  } catch (const CloudException& error) {
    EXPECT_EQ(error.code(), "permission-denied");
  }
  const auto& contexts = reports.contexts();
  EXPECT_EQ(std::count(contexts.begin(), contexts.end(), QString("receipt layout: stream refused")), 1);

  // Ended for good: a later save, readable again, does not arrive until the provider is rebuilt.
  backend_->documents()->allowListeners();
  write(layoutPath(), ReceiptLayoutSettings::defaults().copyWith({.showDateLine = false}).toMap());
  settle();
  EXPECT_TRUE(current().hasError());

  container_->invalidate(receiptLayoutProvider);
  settle();
  ASSERT_TRUE(current().hasValue());
  EXPECT_FALSE(current().value().showDateLine);
  // The rebuilt layout has the default empty footer, so the change from "Before" shows that the
  // nested read got the new value and not the old one.
  EXPECT_EQ(lastFooter_, "") << "the listener read the rebuilt layout while it was told";
}

}  // namespace
}  // namespace quorvel
