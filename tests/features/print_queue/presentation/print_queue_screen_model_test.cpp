/*
 * Checks the print queue in two steps: first the plain functions that turn settings and orders
 * into a health line, counts and cards, then the models that feed those results to the screen.
 * Model tests build a ProviderContainer from the fixture with the queue, the open day, the
 * preferences and the business settings overridden, hand it to a model with useContainer, and call
 * settle before reading. Time comes from a virtual clock that starts five minutes after
 * kQueueNoon, so a printing ticket ages only when a test advances it. The ticket list comes from
 * queueInEveryState, whose positions the tests rely on: 0 printed, 1 failed, 2 held, 3 printing, 4
 * pending, 5 voided.
 */
#include "features/print_queue/presentation/print_queue_screen_model.h"
#include "core/sales_domain/short_order_id.h"

#include "features/orders/presentation/print_actions_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/platform/clock.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/providers.h"
#include "features/printing/services/print_jobs_in_flight.h"
#include "features/orders/providers/order_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/printing/models/print_station_settings.h"
#include "print_queue_fixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Copies the cards out of the model's current rows. A vector taken before the clock moves does not
// follow later changes, so tests call this again after settle.
std::vector<PrintJobCard> cardsOf(const PrintQueueScreenModel& model) {
  std::vector<PrintJobCard> cards;
  for (const PrintJobCardRow& row : model.cards()->rows()) cards.push_back(row.card);
  return cards;
}

using namespace std::chrono_literals;
using testing::kQueueNoon;
using testing::queueInEveryState;
using testing::queueSettings;

// Builds an AsyncValue in its error state around a StateError, for inputs whose load has failed.
template <class T>
AsyncValue<T> failedValue() {
  return AsyncValue<T>::error(CaughtError{std::make_exception_ptr(StateError("unreadable")), {}});
}

// Order matters between the states. The first row has a failed switch and a station still loading,
// and the error text wins; the second has the same station with a switch that did load, and gives
// the loading text.
TEST(PrintQueueHealth, FirstStateThatHolds) {
  PrintStationSettings ready;
  ready.enabled = true;
  ready.isThermalNetwork = true;
  ready.printerAddress = "10.0.0.9";
  const auto station = AsyncValue<PrintStationSettings>::data(ready);
  // Default settings are loaded data with no printer chosen, which is a different state from
  // loading: with the switch on they give the amber line about a missing printer.
  const auto none = AsyncValue<PrintStationSettings>::data(PrintStationSettings{});
  const struct {
    AsyncValue<bool> on;
    AsyncValue<PrintStationSettings> station;
    const char* text;
    QColor color;
  } cases[] = {
      {failedValue<bool>(), AsyncValue<PrintStationSettings>::loading(), "Couldn't load the printer settings.",
       QColor(0x8E, 0x34, 0x34)},
      {AsyncValue<bool>::data(true), AsyncValue<PrintStationSettings>::loading(), "Loading printer settings...",
       QColor(0x6B, 0x72, 0x80)},
      {AsyncValue<bool>::data(true), station, "This device is ready to print.", QColor(0x15, 0x80, 0x3D)},
      {AsyncValue<bool>::data(true), none, "Printing is on, but no printer is set up on this device.",
       QColor(0xB4, 0x53, 0x09)},
      {AsyncValue<bool>::data(false), station, "Printing is turned off on this device.", QColor(0x8E, 0x34, 0x34)},
  };
  for (const auto& c : cases) {
    const PrintQueueHealth health = printQueueHealth(c.on, c.station);
    EXPECT_EQ(health.text, c.text);
    EXPECT_EQ(health.color, c.color) << c.text;
  }
}

// Six jobs give one pending, one printing and one failed. The printed, held and voided jobs add to
// none of the three counts, though each of them still gets a card.
TEST(PrintQueueCards, CountsAndCardsOfEveryState) {
  const auto jobs = queueInEveryState();
  EXPECT_EQ(countPrintJobs(jobs), (PrintJobCounts{1, 1, 1})) << "the held job counts nowhere";
  // The long id has 22 characters and keeps its last 14, losing the prefix and the leading 17. The
  // 7-character id is shorter than that and comes back whole, prefix included.
  EXPECT_EQ(shortOrderId("order_1767355200000001"), "67355200000001");
  EXPECT_EQ(shortOrderId("order_2"), "order_2");

  const PrintJobsInFlight inFlight;
  // Judges an order at a fixed instant with a 60 second claim and no job in flight, so differences
  // between the cards come from the orders themselves.
  const auto view = [&](const OrderModel& o) {
    return TicketPrintView::of(o, kQueueNoon.plus(5min), std::chrono::microseconds(60s), inFlight);
  };
  const PrintJobCard printed = printJobCard(jobs[0], queueSettings(), view(jobs[0]));
  EXPECT_EQ(printed.title, "Window 4");
  EXPECT_EQ(printed.badge, "Printed");
  // Asserted rather than expected, because the lines below index the vector and must not run on a
  // shorter one.
  ASSERT_EQ(printed.chips.size(), 3u);
  EXPECT_EQ(printed.chips[0], (std::pair<QString, QString>{"Items", "3"}));
  EXPECT_EQ(printed.chips[1].first, "Total");
  EXPECT_EQ(printed.chips[2], (std::pair<QString, QString>{"Printed", "by hand"}));
  // The short id is used in the subtitle. Only the start is compared, so what follows the dash is
  // not pinned here.
  EXPECT_TRUE(printed.subtitle.startsWith("Order 67355200000001 - ")) << printed.subtitle.toStdString();

  const PrintJobCard failed = printJobCard(jobs[1], queueSettings(), view(jobs[1]));
  EXPECT_EQ(failed.title, "Takeout");
  EXPECT_EQ(failed.errorText, "Couldn't connect to the printer. Check that it is on and connected.");
  // Vector equality also compares the order, so this fixes the order of the actions as well as
  // which ones are offered.
  EXPECT_EQ(failed.actions, (std::vector{PrintAction::retryPrint, PrintAction::clearError, PrintAction::markPrinted}));

  // A held job has printed but its result could not be recorded. It offers markPrinted and no
  // retry, since a retry would put a second copy on paper.
  const PrintJobCard held = printJobCard(jobs[2], queueSettings(), view(jobs[2]));
  EXPECT_EQ(held.badge, "Printed, but couldn't be recorded");
  EXPECT_EQ(held.errorText, kHeldPrintText);
  EXPECT_EQ(held.actions, std::vector{PrintAction::markPrinted});

  // A voided order keeps its card, with a notice and a summary, but has no action at all: nothing
  // on the card can send its ticket to the printer.
  const PrintJobCard voided = printJobCard(jobs[5], queueSettings(), view(jobs[5]));
  EXPECT_EQ(voided.badge, "Voided");
  EXPECT_EQ(voided.badgeColor, QColor(0x8E, 0x34, 0x34));
  EXPECT_EQ(voided.voidedNotice, "This order was voided. Its ticket can't be printed.");
  EXPECT_FALSE(voided.voidSummary.isEmpty());
  EXPECT_TRUE(voided.actions.empty());
}

// Gives each test a ready network printer, a controllable clock and a way to build containers.
// Models receive the container as a raw pointer, so tests declare the container first and the
// model is destroyed before it.
class PrintQueueScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    preferences_ = std::make_shared<DevicePreferences>(dir_.filePath("prefs.json"));
    preferences_->setBool(print_station_keys::enabled, true);
    preferences_->setBool(print_station_keys::isThermalNetwork, true);
    preferences_->setString(print_station_keys::printerAddress, "10.0.0.9");
    // Stored with spaces around it; the screen's printer line shows the trimmed name, "Assigned
    // printer: Kitchen".
    preferences_->setString(print_station_keys::printerName, "  Kitchen  ");
  }
  // Replaces the providers the models depend on with fixed values. Passing nullopt as the day
  // means that no day is open, which changes the text of an empty queue.
  std::unique_ptr<ProviderContainer> make(std::vector<OrderModel> jobs,
                                          std::optional<std::string> openDay = "2026-01-02") {
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        openDayIdProvider.overrideWithValue(std::move(openDay)),
        devicePreferencesProvider.overrideWithValue(preferences_),
        printQueueProvider.overrideWithValue(AsyncValue<std::vector<OrderModel>>::data(std::move(jobs))),
        knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(queueSettings())),
    });
  }
  // Runs several passes of the event loop, because work handled in one pass may queue more for the
  // next. Without it a test would read the model before its updates have arrived.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Declared first, so the virtual time is in place before the other members are built and
  // outlasts them.
  ScopedVirtualClock clock_{kQueueNoon.plus(5min)};
  QTemporaryDir dir_;
  std::shared_ptr<DevicePreferences> preferences_;
};

TEST_F(PrintQueueScreenTest, ShowsHealthCountsAndCardsNewestFirst) {
  auto container = make(queueInEveryState());
  PrintQueueScreenModel model;
  model.useContainer(container.get());
  settle();
  EXPECT_EQ(model.healthText(), "This device is ready to print.");
  EXPECT_EQ(model.printerLine(), "Assigned printer: Kitchen");
  EXPECT_TRUE(model.showCancelAll());
  // All six jobs have cards while the tiles below add up to three, as printed, held and voided
  // tickets belong to no tile.
  ASSERT_EQ(cardsOf(model).size(), 6u);
  std::vector<std::string> order;
  for (const auto& card : cardsOf(model)) order.push_back(card.orderId);
  EXPECT_EQ(order.front(), "order_6");
  EXPECT_EQ(order.back(), "order_1767355200000001");
  EXPECT_EQ(model.tiles()->rows(),
            (std::vector<PrintJobTile>{{"Pending", 1}, {"Printing", 1}, {"Failed", 1}}));
}

TEST_F(PrintQueueScreenTest, AnEmptyQueueHasNoCancelAll) {
  auto container = make({});
  PrintQueueScreenModel model;
  model.useContainer(container.get());
  settle();
  EXPECT_TRUE(model.empty());
  EXPECT_FALSE(model.showCancelAll());
  EXPECT_EQ(model.emptyText(), "No print jobs since Cash In.");
  // The tiles stay in place with zeros when there are no jobs; they are not removed.
  EXPECT_EQ(model.tiles()->rows(),
            (std::vector<PrintJobTile>{{"Pending", 0}, {"Printing", 0}, {"Failed", 0}}));

  // After Cash Out the queue lists only what is still to print.
  auto closed = make({}, std::nullopt);
  PrintQueueScreenModel afterCashOut;
  afterCashOut.useContainer(closed.get());
  settle();
  EXPECT_EQ(afterCashOut.emptyText(), "No day is open, and no ticket is waiting to print.");
}

TEST_F(PrintQueueScreenTest, APrintingTicketTurnsStuckOneMillisecondAfterItsClaimLapses) {
  auto jobs = queueInEveryState();
  OrderModel printing = jobs[3];
  // The claim lasts 60 seconds, the default since no timeout is stored. Started 50 seconds ago, it
  // lapses in 10 seconds: at an age of exactly 60 s the ticket still counts as printing, and at
  // 60.001 s it is stuck.
  printing.printingStartedAt = clock_->now().minus(50s);
  auto container = make({printing});
  PrintQueueScreenModel model;
  model.useContainer(container.get());
  settle();
  ASSERT_EQ(cardsOf(model).size(), 1u);
  EXPECT_EQ(cardsOf(model)[0].badge, "Printing");
  clock_->advance(10s);
  settle();
  EXPECT_EQ(cardsOf(model)[0].badge, "Printing") << "the lapse itself is not yet past it";
  // No new data arrives here. The model has to rebuild its cards from the passing of time alone.
  clock_->advance(1ms);
  settle();
  EXPECT_EQ(cardsOf(model)[0].badge, "Printing stuck");
  EXPECT_EQ(cardsOf(model)[0].actions,
            (std::vector{PrintAction::retryPrint, PrintAction::clearError, PrintAction::markPrinted}));
}

TEST_F(PrintQueueScreenTest, PrintActionsAskFirstAndAChangedTicketIsNotActedOn) {
  auto container = make({});
  const auto jobs = queueInEveryState();
  PrintActionsModel actions;
  actions.useContainer(container.get());
  // Records the arguments of each question. The test reads 1 as the title, 2 as the body, 3 as the
  // confirm label and 5 as a flag that is true for a cancel and false for a reprint.
  QSignalSpy asked(&actions, &PrintActionsModel::questionAsked);

  actions.setTicket(jobs[4]);  // pending
  EXPECT_EQ(actions.printView().actions, (std::vector{PrintAction::cancelPrint, PrintAction::markPrinted}));
  actions.press("cancelPrint");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0][1].toString(), "Cancel the ticket?");
  EXPECT_EQ(asked[0][2].toString(), "It won't print. The order itself is not changed.");
  EXPECT_EQ(asked[0][3].toString(), "Cancel Print");
  EXPECT_TRUE(asked[0][5].toBool());

  // The ticket printed meanwhile: the cancel no longer fits and nothing runs.
  actions.setTicket(jobs[0]);
  // The answer to a question can come after the ticket has changed, so confirm checks the action
  // against the ticket as it is now. A printed ticket has nothing to cancel, and the model does
  // not become busy.
  actions.confirm("cancelPrint");
  EXPECT_FALSE(actions.busy());
  actions.press("cancelPrint");
  EXPECT_EQ(asked.size(), 1);

  // A print of an older day asks first, naming the day; a plain one does not.
  actions.setOlderDayLabel("Saturday 1 March");
  actions.press("reprint");
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[1][1].toString(), "Print an older slip?");
  EXPECT_EQ(asked[1][2].toString(),
            "This order is from Saturday 1 March. Printing it again does not create a new order.");
  EXPECT_EQ(asked[1][3].toString(), "Print");
  EXPECT_FALSE(asked[1][5].toBool());
  actions.press("markPrinted");
  EXPECT_EQ(asked.size(), 2) << "only printing actions ask about the day";

  // This question concerns the whole queue, so it is asked although the ticket set is still the
  // printed one, which cannot be cancelled itself.
  actions.pressCancelAll();
  ASSERT_EQ(asked.size(), 3);
  EXPECT_EQ(asked[2][1].toString(), "Cancel all pending tickets?");
  EXPECT_EQ(asked[2][2].toString(),
            "Every ticket still waiting to print is cancelled. Printed tickets are not affected.");
  EXPECT_EQ(asked[2][3].toString(), "Cancel All");
}

TEST_F(PrintQueueScreenTest, ButtonsRebuildOneMillisecondAfterTheClaimLapses) {
  auto container = make({});
  OrderModel printing = queueInEveryState()[3];
  printing.printingStartedAt = clock_->now().minus(50s);
  PrintActionsModel actions;
  // The ticket is set before there is a container, so the claim's length is not known yet and the
  // ticket cannot be judged stuck.
  actions.setTicket(printing);
  EXPECT_EQ(actions.label(), "Printing") << "nothing is stuck before the station has loaded";
  actions.useContainer(container.get());
  settle();
  // While the claim runs, retryPrint and clearError are held back; they appear once it has lapsed.
  EXPECT_EQ(actions.printView().actions, std::vector{PrintAction::markPrinted});
  clock_->advance(10s);
  settle();
  EXPECT_FALSE(actions.stuck());
  clock_->advance(1ms);
  settle();
  EXPECT_TRUE(actions.stuck());
  EXPECT_EQ(actions.label(), "Printing stuck");
  EXPECT_EQ(actions.color(), QColor(0xB4, 0x53, 0x09));
  EXPECT_EQ(actions.printView().actions,
            (std::vector{PrintAction::retryPrint, PrintAction::clearError, PrintAction::markPrinted}));
}

}  // namespace
}  // namespace quorvel
