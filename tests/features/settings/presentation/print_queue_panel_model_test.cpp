/*
 * Tests the print queue panel in two layers. The first tests call free functions directly: the
 * status label from two switches, job rows from a sorted queue, and receipt text from one order.
 * The fixture then drives the whole panel model through a provider container whose switch,
 * station, queue, settings and open day are overridden. A fixture test sets the open day first,
 * then starts the panel with a fixed queue or a feed, and only then reads it. Amounts throughout
 * rest on one shared ticket line and one set of business settings.
 */
#include "features/print_queue/presentation/print_queue_panel_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/scoped_time_zone.h"
#include "core/format/clock_format.h"
#include "features/shifts/providers/business_today_provider.h"
#include "core/providers/stream.h"
#include "core/errors/exceptions.h"
#include "support/order_fixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace quorvel {
namespace {

using testing::OrderLine;
using testing::selectedOption;
using testing::submittedTableOrder;

const Instant kNoon = Instant::fromMicrosSinceEpoch(1'767'355'200'000'000);  // 2026-01-02 12:00 UTC

Instant minutesAfterNoon(int minutes) { return kNoon.plus(std::chrono::minutes(minutes)); }

// The 20% rate here is the one dine-in amounts are expected to use. Changing it, or the currency
// symbol, changes most of the amount texts expected below.
BusinessSettings pounds() {
  BusinessSettings settings;
  settings.countryCode = "GB";
  settings.countryName = "United Kingdom";
  settings.currencyCode = "GBP";
  settings.currencySymbol = "\u00a3";
  settings.taxRate = 0.2;
  return settings;
}

// Each ticket holds one line of 2 soups at 4.50, so 9.00 before tax and 10.80 with the 20% of
// pounds(). The minutes argument sets the submission time, which lets a test fix the order of a
// queue through small offsets from noon.
OrderModel ticket(const std::string& id, const std::string& table, int minutes, OrderPrintStatus status) {
  OrderModel order = submittedTableOrder(id, table, minutesAfterNoon(minutes), "u1", "Sam",
                                         {OrderLine{"Soup", "Starters", 2, 4.5}});
  order.printStatus = status;
  return order;
}

AsyncValue<bool> known(bool on) { return AsyncValue<bool>::data(on); }
// The exception carries a message of its own, but the status test expects the fixed label
// "Couldn't load", so the text given here must not reach the badge.
AsyncValue<bool> failed() {
  return AsyncValue<bool>::error(std::make_exception_ptr(FriendlyMessageException("Couldn't read the switch.")));
}

// The cases fix an order of precedence. A failed read on either side wins over a known value on
// the other, and a switch that is off hides the state of the station. Only with the switch known
// to be on does the station decide between "Ready" and "No Printer".
TEST(PrintQueueStatusTest, FromTheSwitchAndTheStation) {
  struct Case {
    AsyncValue<bool> printing, station;
    QString label;
    QColor color;
  };
  const QColor grey(0x6B, 0x72, 0x80);
  const Case cases[] = {
      {failed(), known(true), "Couldn't load", grey},
      {known(true), failed(), "Couldn't load", grey},
      {AsyncValue<bool>::loading(), known(true), "...", grey},
      {known(true), known(true), "Ready", QColor(0x15, 0x80, 0x3D)},
      {known(true), known(false), "No Printer", QColor(0xB4, 0x53, 0x09)},
      {known(false), known(true), "Off", QColor(0x8E, 0x34, 0x34)},
      {known(false), known(false), "Off", QColor(0x8E, 0x34, 0x34)},
  };
  for (const auto& c : cases) {
    const PrintQueueStatus status = printQueueStatus(c.printing, c.station);
    EXPECT_EQ(status.label, c.label);
    EXPECT_EQ(status.color, c.color) << c.label.toStdString();
  }
}

TEST(PrintJobRowsTest, NewestFirstByPrintActivityWithAmounts) {
  OrderModel printed = ticket("o1", "Table 4", 0, OrderPrintStatus::printed);
  // Without a request time, this ticket can be placed only by its print time. It was submitted at
  // minute 0, so sorting by submission would put it last; its print at minute 30 puts it ahead of
  // the tickets at 20 and 10.
  printed.printRequestedAt.reset();
  printed.printedAt = minutesAfterNoon(30);  // printed later than the others were requested
  OrderModel takeout = ticket("o2", "  ", 10, OrderPrintStatus::failed);
  // The table label is blank, so the expected place "Takeout" can't come from it. The rate of 0.1
  // set below gives 9.00 + 0.90 = 9.90, where the rate of the business would give 10.80.
  takeout.tableId = "takeout";
  takeout.takeoutType = TakeoutType::pickup;
  takeout.taxRate = 0.1;  // a takeout ticket keeps its own rate
  const OrderModel waiting = ticket("o3", "Patio 2", 20, OrderPrintStatus::pending);
  const auto rows = printJobRowsOf(newestFirst({printed, takeout, waiting}), pounds(), &storedPrintView);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].orderId, "o1");
  EXPECT_EQ(rows[1].orderId, "o3");
  EXPECT_EQ(rows[2].orderId, "o2");
  EXPECT_EQ(rows[0].amountText, "\u00a310.80");  // dine-in: today's rate
  EXPECT_EQ(rows[2].amountText, "\u00a39.90");
  EXPECT_EQ(rows[2].place, "Takeout");
  EXPECT_EQ(rows[1].place, "Patio 2");
  EXPECT_TRUE(rows[1].pending);
  EXPECT_FALSE(rows[0].pending);
  EXPECT_EQ(rows[2].stateLabel, "Failed");
}

// The rows' clock texts read the time zone once per six-hour mark; they must agree with the
// zone's own answer for every time, around offset changes of an hour and of half an hour, at and
// between the marks, and in zones a quarter or half hour off the hour.
TEST(PrintJobRowsTest, ClockTimesAgreeWithTheLocalZone) {
  struct Case {
    const char* zone;  // nullptr: the machine's own
    std::int64_t changeSeconds;
  };
  const Case cases[] = {
      {nullptr, 1'774'746'000},                     // 2026-03-29 01:00 UTC
      {"Europe/London", 1'774'746'000},             // spring forward
      {"Europe/London", 1'792'890'000},             // fall back
      {"America/New_York", 1'793'512'800},          // fall back exactly at a mark, 06:00 UTC
      {"America/Halifax", 1'772'949'600},           // spring forward exactly at a mark
      {"America/St_Johns", 1'772'947'800},          // -3:30 to -2:30
      {"Australia/Lord_Howe", 1'775'314'800},       // half an hour back
      {"Asia/Kathmandu", 1'775'314'800},            // +5:45, no change
  };
  for (const Case& c : cases) {
    std::optional<testing::ScopedTimeZone> zone;
    // The optional lives for one pass of the loop, so a case's zone object is destroyed before the
    // next case starts. With a null name none is made and the machine's own zone applies.
    if (c.zone) zone.emplace(c.zone);
    const Instant change = Instant::fromMicrosSinceEpoch(c.changeSeconds * 1'000'000);
    std::vector<OrderModel> queue;
    // Steps of 7 minutes from -200 to 199 run from 1400 minutes before the change to 1393 after
    // it, about 46 hours, which crosses at least seven six-hour marks. In C++ the remainder keeps
    // the sign of i, so -200 % 60 adds -20 seconds, and the times also fall off the whole minute.
    for (int i = -200; i < 200; ++i) {
      queue.push_back(ticket("o" + std::to_string(i), "T", 0, OrderPrintStatus::printed));
      queue.back().printRequestedAt = change.plus(std::chrono::minutes(i * 7) + std::chrono::seconds(i % 60));
    }
    for (const int second : {-1, 0, 1}) {  // either side of the change itself
      queue.push_back(ticket("s" + std::to_string(second), "T", 0, OrderPrintStatus::printed));
      queue.back().printRequestedAt = change.plus(std::chrono::seconds(second));
    }
    for (const PrintJobRow& row : printJobRowsOf(newestFirst(queue), pounds(), &storedPrintView)) {
      // The rows come back sorted, so each is matched to its order by id rather than by position.
      // The "o" and "s" prefixes keep the ids distinct; without that, the search could return
      // another order's time. It always finds a match as long as rows keep the ids they were
      // given.
      const auto& order =
          *std::find_if(queue.begin(), queue.end(), [&](const OrderModel& o) { return o.id == row.orderId; });
      EXPECT_EQ(row.timeText, formatClock(order.printRequestedAt->toUtcDateTime().toLocalTime()))
          << (c.zone ? c.zone : "local") << " " << row.orderId;
    }
  }
}

TEST(ReceiptPreviewTest, TitleAndRowsPerKindOfOrder) {
  OrderModel table = ticket("o1", "Table 4", 0, OrderPrintStatus::printed);
  table.sessionId = "session_1";
  table.tableLocation = "Patio";
  // The paid option raises the unit price to 4.50 + 1.00 = 5.50, so two make 11.00, and 20% tax
  // brings the last breakdown row to 13.20. The free option adds nothing to the price but is still
  // listed by its label.
  table.items.edit().front().selectedOptions = {selectedOption("Size", "Large", 1.0), selectedOption("Bread", "Rye", 0)};
  table.items.edit().front().note = " no salt ";
  table.note = "  ";
  const ReceiptPreview dineIn = receiptPreview(table, pounds());
  EXPECT_EQ(dineIn.title, "Receipt");
  ASSERT_EQ(dineIn.meta.size(), 4u);
  EXPECT_EQ(dineIn.meta[0].first, "Date");
  EXPECT_EQ(dineIn.meta[1], (std::pair<QString, QString>{"Session", "session_1"}));
  EXPECT_EQ(dineIn.meta[2], (std::pair<QString, QString>{"Table", "Table 4"}));
  EXPECT_EQ(dineIn.meta[3], (std::pair<QString, QString>{"Location", "Patio"}));
  ASSERT_EQ(dineIn.lines.size(), 1u);
  EXPECT_EQ(dineIn.lines[0].title, "2x Soup");
  EXPECT_EQ(dineIn.lines[0].amount, "\u00a311.00");
  EXPECT_EQ(dineIn.lines[0].options, "Large, Rye");
  EXPECT_EQ(dineIn.lines[0].note, "* no salt");
  EXPECT_EQ(dineIn.note, "");  // a note of blanks shows nothing
  EXPECT_EQ(dineIn.breakdown.back().second, "\u00a313.20");

  // A delivery order has its own set of meta rows. The location "Hall" is set but must not appear,
  // and a phone number of blanks gives no row, which leaves Date, Name and Address. With no
  // submission time, the date falls back to the creation time.
  OrderModel delivery = ticket("o2", "", 0, OrderPrintStatus::pending);
  delivery.takeoutType = TakeoutType::delivery;
  delivery.tableLocation = "Hall";
  delivery.customerName = "Ann";
  delivery.customerPhone = "  ";
  delivery.deliveryAddress = "1 High St";
  delivery.submittedAt.reset();
  delivery.createdAt = kNoon;
  delivery.note = " ring twice ";
  delivery.items.edit().front().note = "   ";
  const ReceiptPreview takeout = receiptPreview(delivery, pounds());
  EXPECT_EQ(takeout.title, "Delivery Receipt");
  std::vector<QString> labels;
  for (const auto& [label, value] : takeout.meta) labels.push_back(label);
  EXPECT_EQ(labels, (std::vector<QString>{"Date", "Name", "Address"}));
  EXPECT_EQ(takeout.meta[0].second, formatDateTime(kNoon.toUtcDateTime().toLocalTime()));  // never submitted
  EXPECT_EQ(takeout.lines[0].note, "");
  EXPECT_EQ(takeout.note, "Note: ring twice");

  // Only the type changes here, so the new title must come from the takeout type and not from the
  // address, which is still set.
  delivery.takeoutType = TakeoutType::pickup;
  EXPECT_EQ(receiptPreview(delivery, pounds()).title, "Pickup Receipt");
}

class PrintQueuePanelTest : public ::testing::Test {
 protected:
  // The open day is copied into the override at this moment, so a test has to change it before
  // calling start. The panel gets a raw pointer, so the container must stay alive for as long as
  // the panel uses it. Calling start again gives the same panel a new container.
  void start(AsyncValue<std::vector<OrderModel>> queue) {
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        panelPrintingSwitchProvider.overrideWithValue(known(true)),
        panelPrintStationReadyProvider.overrideWithValue(known(false)),
        panelPrintQueueProvider.overrideWithValue(std::move(queue)),
        knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(pounds())),
        openDayIdProvider.overrideWithValue(openDay_)});
    panel_.useContainer(container_.get());
  }
  // The queue as the sales file sends it, one list after another.
  void startFed() {
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        panelPrintingSwitchProvider.overrideWithValue(known(true)),
        panelPrintStationReadyProvider.overrideWithValue(known(true)),
        panelPrintQueueProvider.overrideWith([this](Ref) { return queueFeed_.stream(); }),
        knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(pounds())),
        openDayIdProvider.overrideWithValue(openDay_)});
    panel_.useContainer(container_.get());
  }
  // Reads the order through the list model's role, as a view would, rather than from the stored
  // job. If the role held another type, the conversion would give a default order instead of
  // failing.
  OrderModel rowOrder(int row) {
    return panel_.jobs()->data(panel_.jobs()->index(row), roleOf("order")).value<OrderModel>();
  }
  // Looks a role up by its name, against the direction of the hash. An unknown name gives 0, not
  // an error.
  int roleOf(const QByteArray& name) { return panel_.jobs()->roleNames().key(name); }
  // Copies just the visible part of each job, so a test can show that the texts stayed equal while
  // the order behind them changed.
  std::vector<PrintJobRow> shownRows() {
    std::vector<PrintJobRow> rows;
    for (const PrintJob& job : panel_.jobs()->rows()) rows.push_back(job.row);
    return rows;
  }
  std::optional<std::string> openDay_ = "2026-01-02";
  StreamController<std::vector<OrderModel>> queueFeed_ = StreamController<std::vector<OrderModel>>::broadcast();
  std::unique_ptr<ProviderContainer> container_;
  // Members are destroyed in reverse order, so the panel goes before the container it points at,
  // and the container before the feed its queue provider reads. Keep this order when adding
  // members.
  PrintQueuePanelModel panel_;
};

TEST_F(PrintQueuePanelTest, EmptyQueue) {
  start(AsyncValue<std::vector<OrderModel>>::data({}));
  EXPECT_TRUE(panel_.empty());
  EXPECT_FALSE(panel_.showCancelAll());
  EXPECT_EQ(panel_.emptyText(), "No print jobs since Cash In.");
  EXPECT_EQ(panel_.statusLabel(), "No Printer");
  // An empty list still counts as known. The fact is what tells "no jobs" apart from a queue that
  // couldn't be read, since both leave the panel empty.
  EXPECT_EQ(panel_.jobsFact()->state(), AsyncFact::Known);
}

// After Cash Out no day is open and the queue holds only tickets still to print: the day's
// printed tickets are not "none yet today".
TEST_F(PrintQueuePanelTest, AnEmptyQueueWithNoDayOpenSaysSo) {
  openDay_.reset();
  start(AsyncValue<std::vector<OrderModel>>::data({}));
  EXPECT_EQ(panel_.emptyText(), "No day is open, and no ticket is waiting to print.");
}

TEST_F(PrintQueuePanelTest, CancelAllShowsOnlyWithAPendingTicketAndRowsOpenTheirPreview) {
  start(AsyncValue<std::vector<OrderModel>>::data(
      {ticket("o1", "Table 1", 0, OrderPrintStatus::printed), ticket("o2", "Table 2", 5, OrderPrintStatus::failed)}));
  EXPECT_FALSE(panel_.showCancelAll());
  EXPECT_EQ(panel_.jobs()->rowCount(), 2);
  // Row 0 is the ticket from minute 5, so its table stands in the second meta row, right after the
  // date.
  panel_.openPreview(0);
  EXPECT_TRUE(panel_.previewOpen());
  EXPECT_EQ(panel_.previewMeta()->rows()[1].second, "Table 2");  // newest first
  ASSERT_EQ(panel_.previewLines()->rows().size(), 1u);
  EXPECT_EQ(panel_.previewLines()->rows()[0].title, "2x Soup");
  EXPECT_FALSE(panel_.previewBreakdown()->rows().empty());
  panel_.closePreview();
  EXPECT_FALSE(panel_.previewOpen());
  // A closed preview leaves no rows behind.
  EXPECT_EQ(panel_.previewMeta()->rowCount(), 0);
  EXPECT_EQ(panel_.previewLines()->rowCount(), 0);
  EXPECT_EQ(panel_.previewBreakdown()->rowCount(), 0);
  // Two rows exist, so 7 is past the end: the call must leave the preview closed rather than open
  // an empty one.
  panel_.openPreview(7);
  EXPECT_FALSE(panel_.previewOpen());

  start(AsyncValue<std::vector<OrderModel>>::data({ticket("o3", "Table 3", 0, OrderPrintStatus::pending)}));
  EXPECT_TRUE(panel_.showCancelAll());
}

// A row shows its order as it is now: a new total, and also a change nothing in the row shows,
// which the row's print actions and its preview still act on.
TEST_F(PrintQueuePanelTest, ARowFollowsItsOrderAsItChanges) {
  startFed();
  OrderModel order = ticket("o1", "Table 1", 0, OrderPrintStatus::printed);
  queueFeed_.add({order});
  ASSERT_EQ(panel_.jobs()->rowCount(), 1);
  EXPECT_EQ(panel_.jobs()->rows()[0].row.amountText, "\u00a310.80");

  // Three soups make 13.50, and 20% tax gives 16.20. The list is sent again with the same order id
  // and checked straight after the add, with no turn of the event loop, so the panel must take it
  // in at once.
  order.items.edit().front().quantity = 3;
  queueFeed_.add({order});
  EXPECT_EQ(panel_.jobs()->rows()[0].row.amountText, "\u00a316.20");
  EXPECT_EQ(rowOrder(0).items[0].quantity, 3);

  // A claim by another device and an order note don't alter the texts of the row. A model that
  // compared only the visible row to decide whether to update would keep the old order, and the
  // preview opened below would lack the new note.
  const std::vector<PrintJobRow> shown = shownRows();
  order.printClaimedByDeviceId = "till-2";
  order.note = "window seat";
  queueFeed_.add({order});
  EXPECT_EQ(shownRows(), shown);
  EXPECT_EQ(rowOrder(0), order);
  panel_.openPreview(0);
  EXPECT_EQ(panel_.previewNote(), "Note: window seat");

  queueFeed_.add({});
  EXPECT_TRUE(panel_.empty());
}

TEST_F(PrintQueuePanelTest, AQueueThatCantBeReadFailsTheList) {
  // The panel reports itself empty here too, so a view that looked at that alone would show the
  // text for an empty queue instead of the failure.
  start(AsyncValue<std::vector<OrderModel>>::error(std::make_exception_ptr(std::runtime_error("disk"))));
  EXPECT_EQ(panel_.jobsFact()->state(), AsyncFact::Failed);
  EXPECT_TRUE(panel_.empty());
  EXPECT_EQ(panel_.failedTitle(), "Print jobs can't be shown");
}

}  // namespace
}  // namespace quorvel
