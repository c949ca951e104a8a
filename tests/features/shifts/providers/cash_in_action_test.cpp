/*
 * Runs the cash in action directly, without a screen, and checks both its answer and what the
 * sales repository holds afterwards. A test describes its conditions, start() turns them into
 * provider overrides and lets the device check finish, and the action is then read and called. The
 * refusals come in a fixed order: device, training, member, store hours. The sales files belong to
 * the fixture and outlast a restart of the container, so a day opened earlier in a test would
 * still be open later.
 */
#include "features/shifts/providers/cash_in_action.h"

#include "core/data/business/business_scope.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/sales_test_support.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/shifts/providers/shifts_test_support.h"
#include "features/shifts/providers/till_access_provider.h"
#include "support/member_fixtures.h"
#include "support/training_mode_fixtures.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::outcomeOf;

// Handling one event can post another, so a single pass would not be enough for a chain of
// asynchronous steps.
void settleEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// What a cash in depends on, one switch each.
struct Conditions {
  std::string businessId = "biz_1";
  std::optional<std::set<std::string>> census = std::set<std::string>{};  // none: the census fails
  AsyncValue<bool> training = AsyncValue<bool>::data(false);
  AsyncValue<MaybeMember> member = testing::knownMember(false, "active");
  bool calendar = true;
};

class CashInTest : public ::testing::Test {
 protected:
  // Disposes the container while the sales files, declared before it, are still there.
  ~CashInTest() override {
    if (container_) container_->dispose();
  }
  // Replaces the container with one for the given conditions and may be called repeatedly in a
  // test. The sales files are kept.
  void start(Conditions setup) {
    if (container_) container_->dispose();
    std::optional<BusinessCalendar> calendar;
    if (setup.calendar) calendar = testing::utcCalendar();
    // The casts give both branches the one pointer type that the conditional operator needs.
    auto repository = setup.businessId.empty()
                          ? std::static_pointer_cast<SalesRepository>(std::make_shared<LocalSalesRepository>(
                                "", false, LedgerFuture::of(files_.real), LedgerFuture::of(files_.real)))
                          : std::static_pointer_cast<SalesRepository>(files_.repo);
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        files_.reportsHere(),
        currentBusinessIdProvider.overrideWithValue(setup.businessId),
        realSalesRepositoryProvider.overrideWithValue(repository),
        deviceLedgerCensusProvider.overrideWithValue(DeviceLedgerCensus([census = setup.census] {
          if (!census) throw std::runtime_error("disk gone");
          return *census;
        })),
        quorvel::testing::trainingModeIs(setup.training),
        currentMemberProvider.overrideWithValue(setup.member),
        businessCalendarProvider.overrideWithValue(calendar),
        currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("uid_sam"); })),
        currentActorNameProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("Sam"); })),
    });
    // Listening starts the device check and keeps it going, and the events let it finish. Without
    // this the action could meet an unfinished check and answer that it is still loading.
    keep_ = container_->listen(deviceSetUpForAnotherRestaurantProvider, [](const AsyncValue<bool>&) {});
    settleEvents();
  }
  // Reads the day back from the repository, so a refusal is proved by what was not written and not
  // just by its message. No value and no open day both give nullopt.
  std::optional<std::string> openDay() {
    auto seen = testing::collect(files_.repo->watchOpenDay());
    files_.settle();
    if (seen->values.empty() || !seen->values.back()) return std::nullopt;
    return seen->values.back()->id;
  }

  testing::SalesFiles files_;  // its virtual clock starts on Saturday 2025-03-08 at 12:00 UTC
  std::unique_ptr<ProviderContainer> container_;
  ProviderSubscription keep_;
};

TEST_F(CashInTest, OpensTheDayTheHoursNameNow) {
  start({});
  auto action = container_->read(cashInProvider);
  ASSERT_TRUE(action);
  // Saturday 12:00 lies between the 10:00 opening and the 22:00 close, so the day recorded is the
  // 8th.
  const auto outcome = outcomeOf((*action)());
  EXPECT_TRUE(outcome.ok()) << outcome.message.value_or("");
  EXPECT_EQ(openDay(), std::optional<std::string>("2025-03-08"));
  // A second cash in is refused by the sales file in its own words.
  const auto again = outcomeOf((*action)());
  EXPECT_EQ(again.message, std::optional<std::string>("Sat 8 Mar is already open. Cash it out before cashing in again."));
}

TEST_F(CashInTest, ChecksInOrderAndWritesNothingWhenOneFails) {
  const auto loading = AsyncValue<bool>::loading();
  struct Case {
    const char* what;
    Conditions setup;
    std::string message;
    std::string kind;
  };
  // Most cases break several conditions at once, and the message tells which check came first.
  // With a foreign device, training on and an inactive member, the device is named; take the
  // device away and it is training. An unfinished check refuses as well, instead of being taken
  // for a yes. The failed census and the missing hours keep their own kinds, which lets the caller
  // tell them from friendly refusals.
  const Case cases[] = {
      {"another restaurant's device, in training, inactive", {.census = std::set<std::string>{"biz_other"},
        .training = AsyncValue<bool>::data(true), .member = testing::knownMember(false, "inactive")},
       "This device is set up for another restaurant.", "friendly"},
      {"the device check failed", {.census = std::nullopt, .training = AsyncValue<bool>::data(true)}, "disk gone",
       "other"},
      {"training on, inactive", {.training = AsyncValue<bool>::data(true), .member = testing::knownMember(false, "inactive")},
       "Leave training mode to cash in.", "friendly"},
      {"training still loading", {.training = loading}, "Still loading. Try again.", "friendly"},
      {"inactive, no hours", {.member = testing::knownMember(false, "inactive"), .calendar = false},
       "Can't cash in: your account is not active in this restaurant. Ask the owner.", "friendly"},
      {"member still loading", {.member = AsyncValue<MaybeMember>::loading()}, "Still loading. Try again.", "friendly"},
      {"no store hours", {.calendar = false}, "Cash in with no store hours.", "state"},
  };
  for (const Case& c : cases) {
    start(c.setup);
    auto action = container_->read(cashInProvider);
    // The action exists even when it is going to refuse; the reason comes from calling it.
    ASSERT_TRUE(action) << c.what;
    const auto outcome = outcomeOf((*action)());
    EXPECT_EQ(outcome.message, std::optional<std::string>(c.message)) << c.what;
    EXPECT_EQ(outcome.kind, c.kind) << c.what;
    EXPECT_EQ(openDay(), std::nullopt) << c.what;
  }
  // Works on the same sales files as the loop, which is possible because none of the refusals
  // opened a day.
  start({.member = testing::knownMember(true, "inactive")});
  auto ownerAction = container_->read(cashInProvider);
  ASSERT_TRUE(ownerAction);
  EXPECT_TRUE(outcomeOf((*ownerAction)()).ok()) << "the owner always may";
}

TEST_F(CashInTest, NoActionWithoutARestaurant) {
  start({.businessId = ""});
  // Here there is no action at all, so a caller has to test for it before calling.
  EXPECT_FALSE(container_->read(cashInProvider));
}

// Loading and failed count as not blocked, so this answers whether training is known to be on, not
// whether a cash in would succeed. The action itself still refuses while training is loading.
TEST(CashInBlockedByTraining, OnlyWhenKnownOn) {
  EXPECT_TRUE(cashInBlockedByTraining(AsyncValue<bool>::data(true)));
  EXPECT_FALSE(cashInBlockedByTraining(AsyncValue<bool>::data(false)));
  EXPECT_FALSE(cashInBlockedByTraining(AsyncValue<bool>::loading()));
  EXPECT_FALSE(cashInBlockedByTraining(AsyncValue<bool>::error(std::make_exception_ptr(std::runtime_error("x")))));
}

}  // namespace
}  // namespace quorvel
