// The order history without a window's screen: opening on the open or the latest recorded day,
// the labels, stepping, chips and notes, rows, the bill reprint and the order details.
#include "features/orders/presentation/order_history_model.h"

#include "core/errors/exceptions.h"
#include "features/orders/presentation/history_order_details_model.h"
#include "order_history_fixtures.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/recording_sink.h"
#include "support/bill_breakdown_rows.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::historyAt;
using testing::historyBill;
using testing::historyOrder;

// Every day but Friday 10:00 to 22:00: the service day before Saturday 8 March is Thursday 6.
BusinessCalendar closedOnFridays() {
  // Weekdays count from 1 for Monday, so leaving out 5 closes Fridays. The period is in minutes
  // after midnight: 600 is 10:00 and 1320 is 22:00.
  std::map<int, OpeningPeriod> periods;
  for (int weekday = 1; weekday <= 7; ++weekday)
    if (weekday != 5) periods[weekday] = {600, 1320};
  return testing::utcCalendar(StoreHours(periods));
}

// Runs the event loop several times, because one asynchronous step can queue the next: a lookup's
// answer sets the day, and that day's orders then have to load. Tests call it after a step whose
// result arrives later.
void settle() {
  for (int i = 0; i < 4; ++i) QTest::qWait(2);
}

// The screen's model in a window with a toast layer, over a container of the world.
class HistoryScreen {
 public:
  // Read-only mode and the view are set before the container, because connecting it starts the
  // first lookup and everything that follows from it. A world has to be filled before this runs,
  // or the screen opens on the old values.
  explicit HistoryScreen(testing::HistoryWorld& world, bool readOnly = false) : container_(world.container()) {
    overlay_.setParentItem(window_.contentItem());
    model = std::make_unique<OrderHistoryModel>();
    model->setReadOnly(readOnly);
    model->setView(window_.contentItem());
    model->useContainer(container_.get());
    settle();
  }
  // The model goes first, while the container and window it uses still exist. Left to member order
  // it would go last, since it is declared before them.
  ~HistoryScreen() {
    model.reset();
    container_->dispose();
  }
  ProviderContainer& container() { return *container_; }
  QString toast() const { return overlay_.text(); }
  int toastKind() const { return overlay_.kind(); }
  // One role of every row, read as the list view reads it.
  QVariantList column(const QByteArray& role) const {
    QAbstractItemModel* rows = model->rows();
    const int key = rows->roleNames().key(role, -1);
    QVariantList values;
    for (int i = 0; i < rows->rowCount(); ++i) values << rows->data(rows->index(i, 0), key);
    return values;
  }
  QStringList rowTitles() const {
    QStringList titles;
    for (const QVariant& title : column("title")) titles << title.toString();
    return titles;
  }
  // Whether the row of `rowId` shows as busy; none while no row shows it.
  std::optional<bool> rowBusy(const QString& rowId) const {
    const int row = int(column("rowId").indexOf(rowId));
    if (row < 0) return std::nullopt;
    return column("busy").at(row).toBool();
  }
  QStringList chipLabels() const {
    QStringList labels;
    for (const HistoryChip& chip : model->chips()->rows())
      labels << chip.label + " (" + QString::number(chip.count) + ")";
    return labels;
  }

  std::unique_ptr<OrderHistoryModel> model;

 private:
  QQuickWindow window_;
  ToastOverlay overlay_;
  std::unique_ptr<ProviderContainer> container_;
};

TEST(OrderHistoryOpening, ShowsTheOpenDayElseTheLatestRecordedDay) {
  // `asked` is the log of day lookups. An open day must be shown without any, and otherwise one
  // search back from "9999" finds the latest recorded day, as that text sorts after the dates in
  // use.
  struct Case {
    const char* what;
    std::optional<std::string> today;
    std::set<std::string> recorded;
    std::optional<std::string> shown;
    QString label;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"an open day", "2025-03-08", {"2025-03-01"}, "2025-03-08", "Today", {}},
      {"no open day, recorded days", std::nullopt, {"2025-03-01", "2025-03-05"}, "2025-03-05", "Wed 5 Mar 2025",
       {"before 9999"}},
      {"no open day, an empty file", std::nullopt, {}, std::nullopt, "...", {"before 9999"}},
  };
  // A new world for each case keeps the lookup log free of entries from the case before.
  for (const Case& c : cases) {
    testing::HistoryWorld world;
    world.today = c.today;
    world.sales->days = c.recorded;
    HistoryScreen screen(world);
    EXPECT_EQ(screen.model->shownDay(), c.shown) << c.what;
    EXPECT_EQ(screen.model->dateLabel(), c.label) << c.what;
    EXPECT_EQ(world.sales->asked, c.asked) << c.what;
    if (!c.shown) {
      // An empty file is a successful answer with no day in it, so the state is Known and not
      // Failed, and the screen can say that there are no orders yet.
      EXPECT_EQ(screen.model->lookupFact()->state(), AsyncFact::Known) << c.what;
      EXPECT_EQ(screen.model->noRecordsText(), "No orders yet.");
    }
  }
}

TEST(OrderHistoryOpening, AFailedLookupIsReportedShownAndRetried) {
  // Installed before the screen is built, because the failing lookup already runs inside its
  // constructor.
  testing::InstalledRecordingSink reports;
  testing::HistoryWorld world;
  world.sales->days = {"2025-03-02"};
  world.sales->failure = std::make_exception_ptr(std::runtime_error("disk I/O error"));
  HistoryScreen screen(world);
  EXPECT_EQ(screen.model->lookupFact()->state(), AsyncFact::Failed);
  EXPECT_FALSE(screen.model->hasShownDay());
  EXPECT_TRUE(reports->contexts.contains("order history latest day")) << reports->contexts.join(", ").toStdString();

  // The repository has to answer again before the retry, which repeats the opening lookup rather
  // than keeping the failed result.
  world.sales->failure = nullptr;
  screen.model->retryLookup();
  settle();
  EXPECT_EQ(screen.model->shownDay(), std::optional<std::string>("2025-03-02"));
}

TEST(OrderHistoryOpening, OnlyTheNewestLookupLandsAndNoneAfterClosing) {
  testing::HistoryWorld world;
  world.sales->hold = true;
  {
    HistoryScreen screen(world);
    // Opening asks once and the retry asks again without waiting for the first, so held[0] is the
    // older lookup and held[1] the newer.
    ASSERT_EQ(world.sales->held.size(), 1u);
    screen.model->retryLookup();
    ASSERT_EQ(world.sales->held.size(), 2u);
    // The newer lookup is answered first, so the older answer arrives when a day is already shown.
    // Taking answers in order of arrival would move the screen back to 1 March.
    world.sales->held[1].complete("2025-03-05");
    settle();
    EXPECT_EQ(screen.model->shownDay(), std::optional<std::string>("2025-03-05"));
    world.sales->held[0].complete("2025-03-01");  // the older lookup answers last
    settle();
    EXPECT_EQ(screen.model->shownDay(), std::optional<std::string>("2025-03-05"));
    // The fact the page reads must also keep the newer answer, not just the shown day.
    EXPECT_EQ(screen.model->lookupFact()->value().toString(), "2025-03-05");

    // A day that opens while a lookup runs is shown; the lookup then changes nothing.
    screen.model->retryLookup();
  }
  {
    // The retry above is still waiting when the first screen closes. This screen starts a lookup
    // of its own, which becomes the last one held.
    HistoryScreen screen(world);
    world.today = "2025-03-08";
    // Changing the field alone tells nobody; the invalidate makes the provider read it again and
    // inform the model.
    screen.container().invalidate(openDayIdProvider);
    settle();
    EXPECT_EQ(screen.model->shownDay(), std::optional<std::string>("2025-03-08"));
    world.sales->held.back().complete("2025-03-01");
    settle();
    EXPECT_EQ(screen.model->shownDay(), std::optional<std::string>("2025-03-08"));
  }
  // With an open day the next screen would ask nothing, so the day is cleared to get one more
  // pending lookup.
  world.today.reset();
  auto screen = std::make_unique<HistoryScreen>(world);
  // Taken while the screen is open and completed after it has gone, so the answer arrives with no
  // model left to receive it.
  Completer<std::optional<std::string>> late = world.sales->held.back();
  screen.reset();  // closed before the answer
  late.complete("2025-03-01");
  settle();
  // The retry of the first screen is still unanswered here. Completing what is left keeps a
  // waiting task from outliving the test, and the check skips those already answered.
  for (auto& held : world.sales->held)
    if (!held.isCompleted()) held.complete(std::nullopt);
  settle();
}

TEST(OrderHistoryLabels, TodayAndYesterdayByCalendarDateElseTheDay) {
  // `older` is the day as named in the question before a reprint; an empty text means the day is
  // recent enough to need no question.
  struct Case {
    const char* what;
    std::optional<std::string> today;
    std::optional<BusinessCalendar> calendar;
    std::string shown;
    QString label;
    QString older;
  };
  // With Friday closed, the service day before Saturday 8 March is Thursday 6, so both the 6th and
  // the 7th count as recent and the 5th is older. Without a calendar no service day is known, so
  // even yesterday is older. "Yesterday" itself goes by the calendar date, whether or not the
  // restaurant was open.
  const Case cases[] = {
      {"today", "2025-03-08", closedOnFridays(), "2025-03-08", "Today", ""},
      {"the calendar date before, closed", "2025-03-08", closedOnFridays(), "2025-03-07", "Yesterday", ""},
      {"the previous service day", "2025-03-08", closedOnFridays(), "2025-03-06", "Thu 6 Mar 2025", ""},
      {"before the previous service day", "2025-03-08", closedOnFridays(), "2025-03-05", "Wed 5 Mar 2025",
       "Wed 5 Mar 2025"},
      {"after the open day", "2025-03-08", closedOnFridays(), "2025-03-09", "Sun 9 Mar 2025", "Sun 9 Mar 2025"},
      {"no calendar: anything before today is older", "2025-03-08", std::nullopt, "2025-03-07", "Yesterday",
       "Yesterday"},
      {"no open day", std::nullopt, closedOnFridays(), "2025-03-07", "Fri 7 Mar 2025", "Fri 7 Mar 2025"},
      {"across a month", "2025-03-01", testing::utcCalendar(), "2025-02-28", "Yesterday", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(historyDateLabel(c.shown, c.today), c.label) << c.what;
    EXPECT_EQ(historyOlderDayLabel(c.shown, c.today, c.calendar), c.older) << c.what;
  }
  // No shown day, as while the first lookup runs, gives dots even when an open day is known.
  EXPECT_EQ(historyDateLabel(std::nullopt, std::string("2025-03-08")), "...");
}

TEST(OrderHistoryStepping, PreviousTakesTheLaterOfServiceAndRecordedDay) {
  struct Case {
    std::optional<std::string> service;
    std::optional<std::string> recorded;
    std::optional<std::string> chosen;
  };
  // Taking the later of the two keeps the step from jumping over a day: with service on the 4th
  // and records on the 5th, going back from further on must stop at the 5th.
  const Case cases[] = {
      {"2025-03-06", "2025-03-05", "2025-03-06"},
      {"2025-03-04", "2025-03-05", "2025-03-05"},
      {std::nullopt, "2025-03-05", "2025-03-05"},
      {"2025-03-06", std::nullopt, "2025-03-06"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(historyPreviousDay(c.service, c.recorded), c.chosen);
}

TEST(OrderHistoryStepping, NextTakesTheEarliestLaterDayNeverPastToday) {
  struct Case {
    const char* what;
    std::string shown;
    std::optional<std::string> service;
    std::optional<std::string> recorded;
    std::optional<std::string> today;
    std::optional<std::string> chosen;
  };
  // Today is a candidate as well as a limit. From the 6th, with the next service day on the 10th,
  // today the 8th is nearer and wins. From the 9th, which lies past today, the answer is still the
  // 8th, so "next" can move back to today.
  const Case cases[] = {
      {"the next service day", "2025-03-01", "2025-03-02", "2025-03-05", "2025-03-08", "2025-03-02"},
      {"the next recorded day", "2025-03-01", "2025-03-06", "2025-03-03", "2025-03-08", "2025-03-03"},
      {"today comes first", "2025-03-06", "2025-03-10", std::nullopt, "2025-03-08", "2025-03-08"},
      {"past today becomes today", "2025-03-09", "2025-03-10", "2025-03-11", "2025-03-08", "2025-03-08"},
      {"no open day", "2025-03-01", std::nullopt, "2025-03-04", std::nullopt, "2025-03-04"},
      {"nothing later", "2025-03-01", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(historyNextDay(c.shown, c.service, c.recorded, c.today), c.chosen) << c.what;
}

TEST(OrderHistoryStepping, StepsThroughTheScreen) {
  struct Step {
    bool forward;
    std::optional<std::string> shown;
  };
  struct Case {
    const char* what;
    std::optional<BusinessCalendar> calendar;
    std::vector<Step> steps;
  };
  // With the calendar, going back from the 8th skips the closed 7th and stops on the 6th and 4th
  // although nothing was recorded there. Without it just the 1st and 5th are left; a further step
  // back stays on the 1st, and the last step forward reaches the 8th as today, not as a recorded
  // day.
  const Case cases[] = {
      {"with a calendar: service days even when nothing was recorded",
       closedOnFridays(),
       {{false, "2025-03-06"}, {false, "2025-03-05"}, {false, "2025-03-04"}, {true, "2025-03-05"},
        {true, "2025-03-06"}, {true, "2025-03-08"}, {true, "2025-03-08"}}},
      {"without a calendar: recorded days, and nothing before the first",
       std::nullopt,
       {{false, "2025-03-05"}, {false, "2025-03-01"}, {false, "2025-03-01"}, {true, "2025-03-05"},
        {true, "2025-03-08"}}},
  };
  for (const Case& c : cases) {
    testing::HistoryWorld world;
    world.today = "2025-03-08";
    world.calendar = c.calendar;
    world.sales->days = {"2025-03-01", "2025-03-05"};
    HistoryScreen screen(world);
    for (const Step& step : c.steps) {
      if (step.forward) screen.model->nextDay();
      else screen.model->previousDay();
      // A step waits for the recorded-day lookup, so the shown day is read after the event loop
      // has run.
      settle();
      EXPECT_EQ(screen.model->shownDay(), step.shown) << c.what;
      // Today is the single day in these walks without a next one, including the step that tries
      // to go beyond it.
      EXPECT_EQ(screen.model->canGoNext(), step.shown != world.today) << c.what;
    }
  }
}

TEST(OrderHistoryStepping, NextIsOffOnTodayAndChangingDaysResetsTheFilter) {
  testing::HistoryWorld world;
  world.today = "2025-03-08";
  world.orders["2025-03-08"] = {historyOrder("o1", "2025-03-08", TakeoutType::pickup, OrderStatus::paid, historyAt(12, 0), {{"Soup", 1, 4}})};
  HistoryScreen screen(world);
  EXPECT_FALSE(screen.model->canGoNext());
  screen.model->nextDay();
  settle();
  // The open day was shown without a lookup, and "next" on today must stop before asking for one
  // too.
  EXPECT_TRUE(world.sales->asked.empty());
  screen.model->setFilter("pickup");
  EXPECT_EQ(screen.model->filter(), "pickup");
  screen.model->pickDate(QDate(2025, 3, 2));
  // There is no settle before this check: a picked date needs no lookup and applies at once.
  EXPECT_EQ(screen.model->shownDay(), std::optional<std::string>("2025-03-02"));
  // The new day may have no pickup orders, so keeping the old filter could show it as empty.
  EXPECT_EQ(screen.model->filter(), "all");
  screen.model->pickDate(QDate(2025, 3, 9));  // past today: not offered
  // This is the day before the picker's first date, 1 January 2020, so it is ignored like the date
  // past today.
  screen.model->pickDate(QDate(2019, 12, 31));
  EXPECT_EQ(screen.model->shownDay(), std::optional<std::string>("2025-03-02"));
}

TEST(OrderHistoryStepping, AFailedStepShowsItsTextAndKeepsTheDay) {
  struct Case {
    std::exception_ptr error;
    QString toast;
  };
  // A FriendlyMessageException carries wording meant for the user and is shown as it is; another
  // error gets the general text, so "disk I/O error" does not reach the screen.
  const Case cases[] = {
      {std::make_exception_ptr(std::runtime_error("disk I/O error")), "Couldn't open that day."},
      {std::make_exception_ptr(FriendlyMessageException("Sales records are busy. Try again.")),
       "Sales records are busy. Try again."},
  };
  for (const Case& c : cases) {
    testing::InstalledRecordingSink reports;
    testing::HistoryWorld world;
    world.today = "2025-03-08";
    HistoryScreen screen(world);
    // The calendar could still name a service day, but a failed recorded-day lookup ends the whole
    // step, since a recorded day in between might be missed.
    world.sales->failure = c.error;
    screen.model->previousDay();
    settle();
    EXPECT_EQ(screen.model->shownDay(), std::optional<std::string>("2025-03-08"));
    EXPECT_EQ(screen.toast(), c.toast);
    EXPECT_EQ(screen.toastKind(), NotifyKind::Error);
  }
}

TEST(OrderHistoryStepping, AStepOvertakenByAPickedDateChangesNothing) {
  testing::HistoryWorld world;
  world.today = "2025-03-08";
  // Without a calendar the step rests on the held lookup alone.
  world.calendar.reset();
  world.sales->days = {"2025-03-05"};
  world.sales->hold = true;
  HistoryScreen screen(world);
  screen.model->previousDay();
  screen.model->pickDate(QDate(2025, 3, 2));
  // No settle comes between the step and this line, so previousDay has to ask before it returns.
  // Its answer then arrives after the picked date and must be dropped, or the screen would leave
  // the day the user chose.
  world.sales->held.back().complete("2025-03-05");
  settle();
  EXPECT_EQ(screen.model->shownDay(), std::optional<std::string>("2025-03-02"));
}

TEST(OrderHistoryPicker, BoundsFromTheFirstDateToToday) {
  struct Case {
    std::optional<std::string> today;
    QDate pick;
    QString last;
    QString initial;
  };
  // Without an open day the latest recorded day, the 5th, is both the upper bound and the starting
  // date of the picker. That case makes no pick, so its `pick` value goes unused.
  const Case cases[] = {
      {"2025-03-08", QDate(2025, 3, 2), "2025-03-08", "2025-03-02"},
      {std::nullopt, QDate(2025, 3, 2), "2025-03-05", "2025-03-05"},  // the shown day bounds it
  };
  for (const Case& c : cases) {
    testing::HistoryWorld world;
    world.today = c.today;
    world.sales->days = {"2025-03-05"};
    HistoryScreen screen(world);
    if (c.today) screen.model->pickDate(c.pick);
    EXPECT_EQ(screen.model->pickerFirstDay(), "2020-01-01");
    EXPECT_EQ(screen.model->pickerLastDay(), c.last);
    EXPECT_EQ(screen.model->pickerInitialDay(), c.initial);
  }
}

// A day of two dine-in orders (one voided), a paid pickup and an unpaid delivery.
std::vector<OrderModel> mixedDay() {
  // The orders are listed newest first, and the last one, o1, is the order that the details test
  // changes and then removes. With tax the pickup is 2 × 2.50 × 1.2 = 6.00.
  return {historyOrder("o4", "2025-03-08", TakeoutType::delivery, OrderStatus::submitted, historyAt(19, 0), {{"Curry", 1, 9}}),
          historyOrder("o3", "2025-03-08", TakeoutType::pickup, OrderStatus::paid, historyAt(18, 30), {{"Chips", 2, 2.5}}),
          historyOrder("o2", "2025-03-08", std::nullopt, OrderStatus::cancelled, historyAt(18, 0), {{"Soup", 1, 4}}),
          historyOrder("o1", "2025-03-08", std::nullopt, OrderStatus::paid, historyAt(17, 0), {{"Soup", 2, 4}})};
}

TEST(OrderHistoryDay, ChipsCountsAndFilters) {
  struct Case {
    const char* what;
    std::vector<OrderModel> orders;
    std::vector<SessionBillModel> bills;
    QStringList chips;
    QStringList summary;
    QString filter;
    QStringList rows;
  };
  const auto pickupOnly = std::vector<OrderModel>{
      historyOrder("p1", "2025-03-08", TakeoutType::pickup, OrderStatus::paid, historyAt(12, 0), {{"Wrap", 1, 5}})};
  // These run from oldest to newest, so a correct Bills list has to turn them round. b2 has a
  // blank table name and b3 is unpaid.
  const auto twoBills = std::vector<SessionBillModel>{historyBill("b1", "Patio 1", historyAt(13, 0), 20, 3),
                                                      historyBill("b2", " ", historyAt(15, 0), 12.5, 1),
                                                      historyBill("b3", "Bar", historyAt(16, 0), 9, 2, false)};
  // The total adds paid takeout orders and paid bills. In the first case that is 6.00 for the
  // pickup; o1 is paid but adds nothing, as table money comes from bills and the one bill is
  // unpaid. In the second it is 6.00 + 20.00 + 12.50 = 38.50. "Dine-in (2)" includes the voided
  // order, and "2 paid" counts o3 and o1.
  const Case cases[] = {
      {"no paid bills: no Bills chip",
       mixedDay(),
       {historyBill("b0", "Bar", historyAt(16, 0), 9, 2, false)},
       {"All (4)", "Dine-in (2)", "Pickup (1)", "Delivery (1)"},
       {"\u00A36.00 total", "4 orders", "2 paid"},
       "dine-in",
       {"Window 4  6:00 PM", "Window 4  5:00 PM"}},
      {"one type with bills: Bills lists the paid bills, newest first",
       pickupOnly,
       twoBills,
       {"All (1)", "Pickup (1)", "Bills (2)"},
       {"\u00A338.50 total", "1 orders", "1 paid"},
       "bills",
       {"Table", "Patio 1"}},
      {"a filter nothing matches",
       pickupOnly,
       {},
       {"All (1)", "Pickup (1)"},
       {"\u00A36.00 total", "1 orders", "1 paid"},
       "delivery",
       {}},
  };
  for (const Case& c : cases) {
    testing::HistoryWorld world;
    world.today = "2025-03-08";
    world.orders["2025-03-08"] = c.orders;
    world.bills["2025-03-08"] = c.bills;
    HistoryScreen screen(world);
    EXPECT_EQ(screen.chipLabels(), c.chips) << c.what;
    QStringList summary;
    for (const HistorySummaryFigure& figure : screen.model->summary()->rows())
      summary << figure.value + " " + figure.label;
    EXPECT_EQ(summary, c.summary) << c.what;
    // A filter without a chip is still accepted, as with delivery in the last case: it keeps no
    // rows and leads to the note. The rows follow at once, without a settle.
    screen.model->setFilter(c.filter);
    EXPECT_EQ(screen.rowTitles(), c.rows) << c.what;
    EXPECT_EQ(screen.model->emptyNote(), c.rows.isEmpty() ? "No orders match this filter." : "") << c.what;
  }
}

TEST(OrderHistoryDay, EmptyNotes) {
  struct Case {
    const char* what;
    std::vector<OrderModel> orders;
    QString filter;
    bool today;
    QString note;
  };
  // A day without orders is checked before the filter, so even "bills" gives the day's note there.
  // Once there are orders, "bills" gives no note, because this function sees just orders and
  // cannot tell whether the bills list is empty.
  const Case cases[] = {
      {"today without orders", {}, "all", true, "No orders yet today."},
      {"another day without orders", {}, "all", false, "No orders on this day."},
      {"no orders, whatever the filter", {}, "bills", false, "No orders on this day."},
      {"nothing kept", mixedDay(), "pickup", false, ""},
      {"bills never match", {mixedDay()[0]}, "bills", false, ""},
      {"a filter that keeps none", {mixedDay()[0]}, "dine-in", true, "No orders match this filter."},
  };
  for (const Case& c : cases) EXPECT_EQ(historyEmptyNote(c.orders, c.filter, c.today), c.note) << c.what;
}

TEST(OrderHistoryRows, OrderRowsSayTypeTitleSummaryAmountAndBadge) {
  // A voided order tells who voided it and why in place of its dishes; the spaces around the name
  // are trimmed.
  OrderModel voided = historyOrder("v", "d", std::nullopt, OrderStatus::cancelled, historyAt(18, 5), {{"Soup", 1, 4}});
  voided.voidedByName = " Sam ";
  voided.voidReason = "Sent back";
  OrderModel customer = historyOrder("c", "d", TakeoutType::delivery, OrderStatus::submitted, historyAt(9, 30), {});
  // The tags must come through unchanged, as the name is plain text and not markup; just the outer
  // spaces go.
  customer.customerName = "  Ada <b>L</b> ";
  OrderModel created = historyOrder("n", "d", std::nullopt, OrderStatus::submitted, historyAt(7, 0), {{"Tea", 1, 2}}, "  ");
  // Without a submit time the row falls back to the creation time, 7:00 here. The blank table name
  // gives "Ticket", the same word that takeout orders show.
  created.submittedAt.reset();
  struct Case {
    const char* what;
    OrderModel order;
    HistoryOrderRow row;
  };
  const QColor teal(0x11, 0x81, 0x7B), amber(0xB4, 0x53, 0x09), blue(0x1D, 0x4E, 0xD8);
  const QColor green(0x15, 0x80, 0x3D), red(0x7A, 0x1F, 0x1F);
  // Table orders show the plain sum, 2 × 4.50 + 2.75 = 11.75, while the pickup adds its own rate,
  // 5.00 × 1.2 = 6.00. An order merely submitted has no badge, so its colour is an invalid QColor.
  const Case cases[] = {
      {"a paid table order, untaxed",
       historyOrder("t", "d", std::nullopt, OrderStatus::paid, historyAt(18, 5), {{"Soup", 2, 4.5}, {"Cola", 1, 2.75}}),
       {"Dine-in", teal, "Window 4  6:05 PM", "", "2 \u00D7 Soup, 1 \u00D7 Cola", "\u00A311.75", "Paid", green}},
      {"a paid pickup at its own rate",
       historyOrder("p", "d", TakeoutType::pickup, OrderStatus::paid, historyAt(12, 0), {{"Wrap", 1, 5}}),
       {"Pickup", amber, "Ticket  12:00 PM", "", "1 \u00D7 Wrap", "\u00A36.00", "Paid", green}},
      {"voided", voided, {"Dine-in", teal, "Window 4  6:05 PM", "", "Voided by Sam \u00B7 Sent back", "\u00A34.00", "Voided", red}},
      {"no lines, a customer", customer,
       {"Delivery", blue, "Ticket  9:30 AM", "Ada <b>L</b>", "No items", "\u00A30.00", "", QColor()}},
      {"a blank table, no submit time", created,
       {"Dine-in", teal, "Ticket  7:00 AM", "", "1 \u00D7 Tea", "\u00A32.00", "", QColor()}},
  };
  for (const Case& c : cases) EXPECT_EQ(historyOrderRow(c.order, "\u00A3"), c.row) << c.what;
}

TEST(OrderHistoryRows, BillRowsCountItems) {
  struct Case {
    SessionBillModel bill;
    HistoryBillRow row;
  };
  // The count adds up quantities: the first bill has a single line of quantity 3 and reads "3
  // items", and a count of 1 takes the singular.
  const Case cases[] = {
      {historyBill("b1", " Patio 1 ", historyAt(19, 45), 20, 3), {"Patio 1", "7:45 PM \u00B7 3 items", "\u00A320.00"}},
      {historyBill("b2", "", historyAt(13, 0), 4.5, 1), {"Table", "1:00 PM \u00B7 1 item", "\u00A34.50"}},
  };
  for (const Case& c : cases) EXPECT_EQ(historyBillRow(c.bill, "\u00A3"), c.row);
}

TEST(OrderHistoryReprint, AsksOnlyForOlderDaysAndTellsWhatHappened) {
  struct Case {
    const char* what;
    std::string day;
    bool printerAnswers;
    bool asks;
    QString toast;
  };
  // "Older" means before the previous service day, so Thursday the 6th prints straight away on
  // Saturday the 8th, while the 5th asks first.
  const Case cases[] = {
      {"today", "2025-03-08", true, false, "Bill sent to the printer."},
      {"the previous service day", "2025-03-06", true, false, "Bill sent to the printer."},
      {"no printer", "2025-03-08", false, false,
       "No printer is set up on this device. Choose one in Settings \u203A Printer Setup."},
      {"an older day", "2025-03-05", true, true, "Bill sent to the printer."},
  };
  for (const Case& c : cases) {
    testing::HistoryWorld world;
    world.today = "2025-03-08";
    world.calendar = closedOnFridays();
    world.printerAnswers = c.printerAnswers;
    // Not the default, so the check on the printed bill shows that the flag travels from the
    // repository to the printer.
    world.sales->training = true;
    world.bills[c.day] = {historyBill("b1", "Patio 1", historyAt(13, 0), 20, 3)};
    // The bills list shows once the day has orders.
    world.orders[c.day] = {historyOrder("o1", c.day, std::nullopt, OrderStatus::paid, historyAt(13, 0), {{"Soup", 1, 4}})};
    HistoryScreen screen(world);
    screen.model->pickDate(QDate::fromString(QString::fromStdString(c.day), Qt::ISODate));
    // The filter comes after the date, because changing the day puts it back to "all".
    screen.model->setFilter(history_filter::bills);
    settle();
    QStringList asked;
    QObject::connect(screen.model.get(), &OrderHistoryModel::reprintQuestionAsked,
                     [&asked](const QString& bill, const QString& title, const QString& message,
                              const QString& confirm, const QString& cancel, const QString&) {
                       asked << bill << title << message << confirm << cancel;
                     });
    screen.model->reprint("b1");
    settle();
    if (c.asks) {
      EXPECT_EQ(asked, (QStringList{"b1", "Reprint an older bill?",
                                    "This bill is from Wed 5 Mar 2025. Reprinting does not change the sale.", "Print",
                                    "Cancel"}))
          << c.what;
      // Asking must not print yet; the job starts with confirmReprint, called with the same bill
      // id.
      EXPECT_TRUE(world.printed.empty()) << c.what;
      screen.model->confirmReprint("b1");
      settle();
    } else {
      EXPECT_TRUE(asked.isEmpty()) << c.what;
    }
    // The case without a printer also counts one, as the fake records the attempt and then answers
    // false; the toast is what tells the outcomes apart.
    ASSERT_EQ(world.printed.size(), 1u) << c.what;
    EXPECT_EQ(world.printed[0].billId, "b1");
    EXPECT_EQ(world.printed[0].businessName, "Bistro");
    EXPECT_TRUE(world.printed[0].training);
    // A reprint asks for one copy explicitly instead of leaving the number open.
    EXPECT_EQ(world.printed[0].copies, std::optional<int>(1));
    EXPECT_EQ(screen.toast(), c.toast) << c.what;
    // This also proves that the row is still listed: a missing row would give no value rather than
    // false.
    EXPECT_EQ(screen.rowBusy("b1"), false) << c.what;
  }
}

TEST(OrderHistoryReprint, AFailedPrintShowsItsTextAndReadOnlyPrintsNothing) {
  testing::InstalledRecordingSink reports;
  testing::HistoryWorld world;
  world.today = "2025-03-08";
  world.bills["2025-03-08"] = {historyBill("b1", "Patio 1", historyAt(13, 0), 20, 3)};
  world.orders["2025-03-08"] = {
      historyOrder("o1", "2025-03-08", std::nullopt, OrderStatus::paid, historyAt(13, 0), {{"Soup", 1, 4}})};
  world.printerFailure = std::make_exception_ptr(std::runtime_error("socket closed"));
  // The hold keeps the print running long enough to see the row busy and to press again; the
  // failure follows on release.
  world.holdPrints = true;
  {
    HistoryScreen screen(world);
    screen.model->setFilter(history_filter::bills);
    settle();
    screen.model->reprint("b1");
    settle();
    EXPECT_EQ(screen.rowBusy("b1"), true);
    screen.model->reprint("b1");  // a second press while it runs
    // The second press must be ignored while the first runs, so just one print is waiting. The
    // ASSERT guards the index on the next line.
    ASSERT_EQ(world.heldPrints.size(), 1u);
    // The value does not matter, since the printer failure is thrown right after the release.
    world.heldPrints[0].complete(true);
    settle();
    EXPECT_EQ(world.printed.size(), 1u);
    // The error text "socket closed" is replaced by general wording, and the row must become free
    // again so that the user can retry.
    EXPECT_EQ(screen.toast(), "Couldn't print the bill. Try again.");
    EXPECT_EQ(screen.rowBusy("b1"), false);
  }
  {
    HistoryScreen screen(world, true);
    EXPECT_FALSE(screen.model->showPrintActions());
    screen.model->reprint("b1");
    // Read-only mode has to stop the confirmed path too, not just the first press. The count stays
    // at the 1 print left by the block above.
    screen.model->confirmReprint("b1");
    settle();
    EXPECT_EQ(world.printed.size(), 1u);
  }
}

class DetailsDialog {
 public:
  // The title, day and order id are set before the container, so the first read already knows
  // which order to look for.
  DetailsDialog(testing::HistoryWorld& world, const QString& orderId) : container_(world.container()) {
    model.setGivenTitle("Window 4");
    model.setDayId("2025-03-08");
    model.setOrderId(orderId);
    model.useContainer(container_.get());
    settle();
  }
  ~DetailsDialog() { container_->dispose(); }
  ProviderContainer& container() { return *container_; }

 private:
  // Declared before the model, so the container is destroyed after it, even though the destructor
  // disposes it earlier.
  std::unique_ptr<ProviderContainer> container_;

 public:
  HistoryOrderDetailsModel model;
};

TEST(OrderHistoryDetails, ShortIdAndWords) {
  struct Case {
    std::string id;
    QString message;
  };
  const QString when = "  \u00B7  2025-03-08 6:05 PM";
  // The short id is the last 14 characters. The first id has 22, so "order_17" is cut off; the
  // other two have 13 and 14 and are shown whole, prefix included.
  const Case cases[] = {
      {"order_1741457100000001", "#41457100000001" + when},
      {"order_1234567", "#order_1234567" + when},
      {"order_1234567x", "#order_1234567x" + when},
  };
  for (const Case& c : cases) {
    const OrderModel order = historyOrder(c.id, "2025-03-08", std::nullopt, OrderStatus::paid, historyAt(18, 5), {});
    EXPECT_EQ(historyOrderDetails(order, "\u00A3").message, c.message);
  }

  OrderModel delivery = historyOrder("o9", "2025-03-08", TakeoutType::delivery, OrderStatus::paid, historyAt(18, 5),
                                     {{"Curry", 2, 9}, {"Rice", 1, 3}});
  // The option's price counts for each portion: 2 × (9.00 + 0.50) = 19.00 for the line, while the
  // option text shows 0.50 for one.
  delivery.items.edit()[0].selectedOptions = {{"g", "Heat", "o", "Hot", 0.5}};
  delivery.items.edit()[0].note = " mild please ";
  delivery.customerName = " Ada ";
  // A phone number of spaces counts as absent, so the customer rows go straight from the name to
  // the address.
  delivery.customerPhone = "  ";
  delivery.deliveryAddress = "1 High Street";
  delivery.note = "  Ring twice ";
  // The order is paid, not cancelled, so this name alone must not produce a void summary.
  delivery.voidedByName = "Sam";
  const HistoryOrderDetails details = historyOrderDetails(delivery, "\u00A3");
  EXPECT_EQ(details.title, "Takeout");
  EXPECT_TRUE(details.showCustomer);
  EXPECT_EQ(details.customerRows, (std::vector<std::pair<QString, QString>>{{"person", "Ada"}, {"place", "1 High Street"}}));
  EXPECT_EQ(details.takeoutLabel, "Delivery");
  // The label counts portions, 2 + 1, not the two lines.
  EXPECT_EQ(details.itemsLabel, "Items  (3)");
  ASSERT_EQ(details.lines.size(), 2u);
  const HistoryDetailsLine& first = details.lines[0];
  EXPECT_EQ(first.id, QString::fromStdString(delivery.items[0].id));
  EXPECT_EQ(first.quantity, "2\u00D7");
  EXPECT_EQ(first.name, "Curry");
  EXPECT_EQ(first.price, "\u00A319.00");
  EXPECT_EQ(first.options, QStringList{"+ Hot  (+\u00A30.50)"});
  EXPECT_EQ(first.note, "Note: mild please");
  EXPECT_EQ(details.note, "Ring twice");
  EXPECT_TRUE(details.voidSummary.isEmpty());

  const OrderModel plain = historyOrder("o8", "2025-03-08", std::nullopt, OrderStatus::paid, historyAt(18, 5), {});
  EXPECT_FALSE(historyOrderDetails(plain, "\u00A3").showCustomer);
}

TEST(OrderHistoryDetails, FollowsTheDaysListAndReportsAnAbsentOrderOnce) {
  testing::InstalledRecordingSink reports;
  testing::HistoryWorld world;
  world.orders["2025-03-08"] = mixedDay();
  DetailsDialog dialog(world, "o1");
  EXPECT_EQ(dialog.model.view(), HistoryOrderDetailsModel::DetailsView);
  EXPECT_EQ(dialog.model.title(), "Window 4");
  // Amounts appear in hundredths: two soups at 4.00 make 800. The order has no tax rate of its
  // own, so the total equals the subtotal.
  EXPECT_EQ(testing::breakdownTexts(*dialog.model.breakdown()), (std::vector<std::string>{"Subtotal 800", "Total 800 (total)"}));

  // The order read again with a line more: its line is added, the line it had stays untouched.
  QSignalSpy changedRows(dialog.model.lines(), &QAbstractItemModel::dataChanged);
  // The spies start after the first load, so they count just what reading the order again does to
  // the rows.
  QSignalSpy resets(dialog.model.lines(), &QAbstractItemModel::modelReset);
  QSignalSpy inserted(dialog.model.lines(), &QAbstractItemModel::rowsInserted);
  // Refers to the order inside the world, so the edit is what the next read returns. It is valid
  // until the pop_back below removes that order.
  OrderModel& first = world.orders["2025-03-08"].back();
  OrderItemModel bread = first.items[0];
  // A new id makes this a line of its own; with the copied id it could not be told from the first.
  bread.id = "o1_item_bread";
  bread.name = "Bread";
  first.items.push_back(bread);
  dialog.container().invalidate(historyOrdersProvider("2025-03-08"));
  settle();
  ASSERT_EQ(dialog.model.lines()->rowCount(), 2);
  EXPECT_EQ(dialog.model.lines()->at(1)->name, "Bread");
  // One insert with no repaint and no reset means lines are matched by identity, so an open dialog
  // does not flicker or lose its scroll position.
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(changedRows.count(), 0);
  EXPECT_EQ(resets.count(), 0);

  world.orders["2025-03-08"].pop_back();  // o1 leaves the day's records
  dialog.container().invalidate(historyOrdersProvider("2025-03-08"));
  settle();
  EXPECT_EQ(dialog.model.view(), HistoryOrderDetailsModel::GoneView);
  EXPECT_EQ(dialog.model.goneText(), "This order is no longer in this day's records.");
  EXPECT_EQ(dialog.model.lines()->rowCount(), 0);
  // The title given at opening stays, as there is no order left to take one from.
  EXPECT_EQ(dialog.model.title(), "Window 4");
  // The order is still absent on this second read, and the count below stays at 1, so repeated
  // reads do not repeat the report.
  dialog.container().invalidate(historyOrdersProvider("2025-03-08"));
  settle();
  EXPECT_EQ(reports->contexts.count("order history: order details"), 1);
  // The report names both the order and the day, which is what is needed to trace it in the
  // records.
  EXPECT_TRUE(reports->texts.contains("order o1 is not in the records of 2025-03-08"));
}

}  // namespace
}  // namespace quorvel
