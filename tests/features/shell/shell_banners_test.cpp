/*
 * Runs the banner rules and the header battery's look on plain values, with no window, provider or
 * service behind them. A test fills a BannerFacts, passes it to shellBanners and reads the specs
 * back by position, so the order of the list is as much under test as its texts, colours and
 * actions. The battery table does the same for batteryLook, one level and state at a time. Nothing
 * is shared between tests, and within a test the facts are reset where a leftover would add a
 * second banner.
 */
#include "features/shell/models/header_battery.h"
#include "features/shell/models/shell_banners.h"

#include "core/data/sales/sales_file_exceptions.h"
#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Reduces the specs to their ids, so that one comparison covers which banners there are and their
// order.
QStringList ids(const std::vector<BannerSpec>& banners) {
  QStringList out;
  for (const auto& banner : banners) out << banner.id;
  return out;
}

// Sets every fact at once. The id list pins the order, and the indexes below it rely on that
// order: a banner added in the middle moves each one after it.
TEST(ShellBanners, AllInOrder) {
  BannerFacts facts;
  facts.path = "/settings";
  facts.salesError = std::make_exception_ptr(FriendlyMessageException("No file."));
  facts.refusedListenersText = "The menu can't be refreshed.";
  // Two days give the counted text, "2 days' sales". With one day the text names the day instead,
  // as Conditions checks.
  facts.unsavedClosedDays = {"2026-12-10", "2026-12-11"};
  // Both fields are needed for the cash-out banner. Its text takes the day from the id: 2026-12-14
  // reads as "Mon 14 Dec".
  facts.today = ShellToday{.openDayId = "2026-12-14", .cashOut = CashOutDue::ask};
  facts.trainingOn = true;
  facts.clockWrong = true;
  facts.storage = StorageLevel::low;
  const auto banners = shellBanners(facts);
  EXPECT_EQ(ids(banners), (QStringList{"sales-records", "refused-listeners", "unsaved-days", "cash-out", "training",
                                       "device-clock", "device-storage"}));
  EXPECT_EQ(banners[5].actionLabel, QStringLiteral("Check Again"));
  EXPECT_EQ(banners[6].colour, kBannerAmber);
  // An empty label means the banner has no button: low storage only tells.
  EXPECT_TRUE(banners[6].actionLabel.isEmpty());
  EXPECT_EQ(banners[0].message, QStringLiteral("Sales records can't be opened. Orders can't be taken."));
  EXPECT_EQ(banners[0].actionLabel, QStringLiteral("Try Again"));
  EXPECT_EQ(banners[0].colour, kBannerDarkRed);
  EXPECT_EQ(banners[1].colour, kBannerAmber);
  EXPECT_EQ(banners[2].message, QStringLiteral("2 days' sales are not saved to Documents yet."));
  EXPECT_EQ(banners[2].actionLabel, QStringLiteral("Save Now"));
  EXPECT_EQ(banners[3].message, QStringLiteral("Mon 14 Dec's business day is over and hasn't been cashed out."));
  EXPECT_EQ(banners[3].actionLabel, QStringLiteral("Cash Out"));
  EXPECT_EQ(banners[3].colour, kBannerTeal);
  EXPECT_EQ(banners[4].message, QStringLiteral("Training mode is on. Nothing counts as sales."));
}

// Takes the facts one at a time and checks when a banner stays away or changes its words. Facts
// without any trouble give an empty list.
TEST(ShellBanners, Conditions) {
  BannerFacts facts;
  EXPECT_TRUE(shellBanners(facts).empty());

  // The sales-records banner stays off the sales routes, where the body tells it.
  facts.path = "/dashboard";
  // The same error as in AllInOrder, where it did show a banner; only the path differs, /dashboard
  // here and /settings there.
  facts.salesError = std::make_exception_ptr(FriendlyMessageException("No file."));
  EXPECT_TRUE(shellBanners(facts).empty());

  // A set-aside file offers new records for its own file.
  facts.path = "/menu-management";
  // The exception's type picks the button: this one offers new records where a
  // FriendlyMessageException gets "Try Again". Its true comes out as the banner's training flag,
  // which tells whose file is to be started anew.
  facts.salesError = std::make_exception_ptr(SalesFileSetAsideException(true, "Set aside."));
  auto banners = shellBanners(facts);
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].actionLabel, QStringLiteral("Start New Sales Records"));
  EXPECT_EQ(banners[0].action, BannerAction::startNewSalesRecords);
  EXPECT_TRUE(banners[0].training);

  // Starts from empty facts again; the set-aside error above would otherwise stay as a second
  // banner and break the size check.
  facts = BannerFacts{};
  facts.unsavedClosedDays = {"2026-12-10"};
  banners = shellBanners(facts);
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].message, QStringLiteral("Thu 10 Dec's sales are not saved to Documents yet."));
  // A failed save keeps the banner and turns its button into "Try Again".
  facts.recordsSave.errorText = QStringLiteral("Couldn't save sales.");
  EXPECT_EQ(shellBanners(facts)[0].actionLabel, QStringLiteral("Try Again"));
  // The error text is still set here, so this also shows that a running save wins over an earlier
  // failure: the banner goes while the save is under way.
  facts.recordsSave.saving = true;
  EXPECT_TRUE(shellBanners(facts).empty());

  // Cash Out asked needs an open day; forced is the body's, not a banner.
  facts = BannerFacts{};
  // No openDayId, so there is no day to name and no banner.
  facts.today.cashOut = CashOutDue::ask;
  EXPECT_TRUE(shellBanners(facts).empty());
  facts.today = ShellToday{.openDayId = "2026-12-14", .cashOut = CashOutDue::force};
  EXPECT_TRUE(shellBanners(facts).empty());

  facts = BannerFacts{};
  facts.storage = StorageLevel::ok;
  EXPECT_TRUE(shellBanners(facts).empty());
  // Critical storage is dark red where low is amber. The at() throws on an empty list, so a
  // missing banner fails the test instead of reading past the end.
  facts.storage = StorageLevel::critical;
  EXPECT_EQ(shellBanners(facts).at(0).colour, kBannerDarkRed);
}

// The limit is 420: a strip of 419 puts its buttons below, one of 420 keeps them beside the text.
// Without a button the width does not matter, even at 300.
TEST(ShellBanners, ButtonsGoBelowOnlyWithAButtonInANarrowStrip) {
  EXPECT_TRUE(bannerButtonsBelow(true, 419));
  EXPECT_FALSE(bannerButtonsBelow(true, 420));
  EXPECT_FALSE(bannerButtonsBelow(false, 300));
}

// Checks the levels at which the battery's colour and icon change, and the states that override
// the level.
TEST(HeaderBattery, Thresholds) {
  struct Row {
    std::optional<int> level;
    BatteryState state;
    QRgb colour;
    const char* icon;
  };
  // Colour and icon have limits of their own: 20 and 21 share battery_low but go from red to grey,
  // while 9 and 10 are both red with different icons. Charging and full are green with the
  // charging icon at any level tried, even 5, and an unknown state is drawn by its level.
  const Row rows[] = {
      {20, BatteryState::discharging, 0xFFDC2626, "battery_low"},
      {21, BatteryState::discharging, 0xFF6B7280, "battery_low"},
      {9, BatteryState::discharging, 0xFFDC2626, "battery_alert"},
      {10, BatteryState::discharging, 0xFFDC2626, "battery_1_bar"},
      {35, BatteryState::unknown, 0xFF6B7280, "battery_3_bar"},
      {50, BatteryState::connectedNotCharging, 0xFF6B7280, "battery_4_bar"},
      {65, BatteryState::discharging, 0xFF6B7280, "battery_5_bar"},
      {80, BatteryState::discharging, 0xFF6B7280, "battery_6_bar"},
      {95, BatteryState::discharging, 0xFF6B7280, "battery"},
      {5, BatteryState::full, 0xFF15803D, "battery_charging"},
      {15, BatteryState::charging, 0xFF15803D, "battery_charging"},
  };
  for (const Row& row : rows) {
    const BatteryLook look = batteryLook(row.level, row.state);
    EXPECT_TRUE(look.visible);
    EXPECT_EQ(look.colour.rgba(), row.colour) << *row.level;
    EXPECT_EQ(look.icon, QString::fromUtf8(row.icon)) << *row.level;
    EXPECT_EQ(look.text, QString::number(*row.level) + "%");
  }
  // Without a level nothing shows, whatever the state says.
  EXPECT_FALSE(batteryLook(std::nullopt, BatteryState::charging).visible);
}

}  // namespace
}  // namespace quorvel
