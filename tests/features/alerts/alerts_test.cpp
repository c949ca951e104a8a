/*
 * Checks how kitchen ticket and printing problems become the alerts behind the notification bell.
 * The first tests call plain functions with hand-made tickets and alerts: they cover the wording,
 * the step from a read's state to alerts, the merge by severity and the look of the bell. The last
 * two put the providers in a ProviderContainer with their source streams replaced, let Qt's event
 * loop run, and then read the resulting lists. Most expectations are exact ids, texts and routes,
 * so a change of wording in the feature has to be made here too.
 */
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/exceptions.h"
#include "core/providers/providers.h"
#include "features/alerts/models/ticket_alerts.h"
#include "features/alerts/providers/alert_providers.h"
#include "features/printing/providers/print_job_providers.h"
#include "features/shell/providers/neighbour_defaults.h"
#include "support/training_mode_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

// Ids count up from order_1, so two tickets for the same table are still different orders. The
// tests need that to tell the number of tickets from the number of distinct tables.
std::vector<OrderModel> ticketsAt(std::initializer_list<const char*> tables) {
  std::vector<OrderModel> tickets;
  int n = 0;
  for (const char* table : tables) {
    OrderModel order;
    order.id = "order_" + std::to_string(++n);
    order.tableName = table;
    tickets.push_back(order);
  }
  return tickets;
}

// The title repeats the id, and detail, route and retry keep their defaults, since the tests using
// this look only at id, severity and count.
AppAlert alert(const char* id, AppAlertSeverity severity) {
  AppAlert a;
  a.id = id;
  a.severity = severity;
  a.title = id;
  return a;
}

// Names are trimmed, blank ones become Takeout, and repeats are dropped before counting. A, B, A,
// C, D leaves four names: three are shown and 4 - 3 = 1 goes into "and 1 more". Exactly three
// names get no ending. In the second list the two blank names give a single Takeout, at the place
// of the first.
TEST(TicketSummary, DistinctNamesInOrderWithTakeoutAndMore) {
  EXPECT_EQ(printFailureDetail(ticketsAt({"A", "B", "A", "C", "D"})), QStringLiteral("A, B, C and 1 more"));
  EXPECT_EQ(printFailureDetail(ticketsAt({" A ", "", "  ", "B"})), QStringLiteral("A, Takeout, B"));
  EXPECT_EQ(printFailureDetail(ticketsAt({"A", "B", "C"})), QStringLiteral("A, B, C"));
}

TEST(AlertsFrom, FailedLoadingKnown) {
  int retried = 0;
  // Makes as many alerts as the value says, so the size of the result shows that the loaded value
  // reached the builder: data(2) must give two.
  auto build = [](const int& n) { return AppAlerts(std::size_t(n), alert("x", AppAlertSeverity::warning)); };
  const auto failed = alertsFrom(AsyncValue<int>::error(std::make_exception_ptr(FriendlyMessageException("x"))),
                                 QStringLiteral("old kitchen tickets"), QStringLiteral("tickets-not-printed"),
                                 [&] { ++retried; }, build);
  // ASSERT rather than EXPECT, because the lines below index the first alert and must not run on
  // an empty list.
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].id, QStringLiteral("tickets-not-printed-unreadable"));
  EXPECT_EQ(failed[0].title, QStringLiteral("Couldn't check old kitchen tickets"));
  EXPECT_EQ(failed[0].severity, AppAlertSeverity::error);
  EXPECT_FALSE(failed[0].actionRoute);
  // Calling the alert's own retry must reach the callback handed to alertsFrom, which the counter
  // shows.
  failed[0].retry();
  EXPECT_EQ(retried, 1);
  // Loading gives no alert at all, so a slow read is not shown as a problem. The builder is not
  // what decides this: it would return alerts for a value.
  EXPECT_TRUE(alertsFrom(AsyncValue<int>::loading(), "w", "i", {}, build).empty());
  EXPECT_EQ(alertsFrom(AsyncValue<int>::data(2), "w", "i", {}, build).size(), 2u);
}

// Within one severity the order of the sources is kept, and within a source its own order.
// "waiting-2" is an error and so passes "waiting" from the same source, but stays behind
// "print-failed" from an earlier one. The warnings "waiting" and "old" follow in source order, and
// "info" comes last.
TEST(AlertMerge, SeverityFirstThenSourceOrder) {
  const AppAlerts merged = mergeAlerts({{alert("print-failed", AppAlertSeverity::error)},
                                        {alert("waiting", AppAlertSeverity::warning), alert("waiting-2", AppAlertSeverity::error)},
                                        {alert("info", AppAlertSeverity::info), alert("old", AppAlertSeverity::warning)}});
  QStringList ids;
  for (const auto& a : merged) ids << a.id;
  EXPECT_EQ(ids, (QStringList{"print-failed", "waiting-2", "waiting", "old", "info"}));
}

// The most severe alert sets the colour, while the badge and the tooltip count every alert, info
// included. With one warning and one error the bell is in the error colour and shows 2. The
// wording changes with the count: "1 needs" but "2 need".
TEST(BellLook, ColoursBadgeAndTooltip) {
  struct Row {
    AppAlerts alerts;
    QRgb colour;
    const char* icon;
    const char* tooltip;
  };
  // The last row goes through mergeAlerts, so bellLook gets its list sorted with the error first
  // although the warning was given first.
  const std::vector<Row> rows = {
      {{}, 0xFF6B7280, "bell", "Notifications"},
      {{alert("a", AppAlertSeverity::warning)}, 0xFFB45309, "bell_active", "Notifications: 1 needs attention"},
      {{alert("a", AppAlertSeverity::info)}, 0xFF1D4ED8, "bell_active", "Notifications: 1 needs attention"},
      {mergeAlerts({{alert("w", AppAlertSeverity::warning)}, {alert("e", AppAlertSeverity::error)}}), 0xFFDC2626,
       "bell_active", "Notifications: 2 need attention"},
  };
  for (const Row& row : rows) {
    const BellLook look = bellLook(row.alerts);
    // The tooltip is printed on a mismatch to tell which row failed. rgba() includes the alpha
    // byte, so the expected colours start with FF for opaque.
    EXPECT_EQ(look.colour.rgba(), row.colour) << row.tooltip;
    EXPECT_EQ(look.icon, QString::fromUtf8(row.icon));
    EXPECT_EQ(look.tooltip, QString::fromUtf8(row.tooltip));
    EXPECT_EQ(look.badge, int(row.alerts.size()));
  }
}

// One row of the table below. A row that expects no alert can leave out everything after the id,
// because the test returns before reading those fields.
struct WaitingCase {
  const char* name;
  KitchenStation station;
  bool training;
  const char* id;  // "" for no alert
  AppAlertSeverity severity;
  const char* title;
  const char* detail;
  const char* route;  // "" for no button
};

class WaitingTable : public ::testing::TestWithParam<WaitingCase> {};

TEST_P(WaitingTable, ByKitchenStation) {
  const WaitingCase& c = GetParam();
  const AppAlerts alerts = waitingTicketAlerts(ticketsAt({"A", "B", "A", "C", "D"}), c.station, c.training, {});
  // Covers the running station: tickets that wait while it works are no reason for an alert.
  if (QString::fromUtf8(c.id).isEmpty()) {
    EXPECT_TRUE(alerts.empty());
    return;
  }
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].id, QString::fromUtf8(c.id));
  EXPECT_EQ(alerts[0].severity, c.severity);
  EXPECT_EQ(alerts[0].title, QString::fromUtf8(c.title));
  // An absent detail or route is read as an empty string, so a row writes "" for it.
  EXPECT_EQ(alerts[0].detail.value_or(QString()), QString::fromUtf8(c.detail));
  EXPECT_EQ(alerts[0].actionRoute.value_or(QString()), QString::fromUtf8(c.route));
}

// Each state of the station has its own id, severity and route. All five tickets count in the
// title, while the detail names distinct tables, hence "A, B, C and 1 more" beside "5 kitchen
// tickets". Printing off and no printer are errors leading to /settings, and for printing off a
// row checks that training mode changes nothing. Tickets switched off is only a warning leading to
// /print-queue, and that button goes away in training mode. The lambda uses the row's name as the
// test's suffix, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Stations, WaitingTable,
    ::testing::Values(
        WaitingCase{"Running", KitchenStationRunning{}, false, ""},
        WaitingCase{"Loading", KitchenStationWaiting{KitchenStationNeed::settings}, false,
                    "tickets-waiting-loading-settings", AppAlertSeverity::warning, "5 kitchen tickets waiting",
                    "Still loading the restaurant settings", ""},
        WaitingCase{"Unreadable", KitchenStationUnreadable{KitchenStationNeed::receiptLayout}, false,
                    "tickets-waiting-receiptLayout", AppAlertSeverity::error,
                    "Couldn't load the receipt layout, so kitchen tickets can't print", "", ""},
        WaitingCase{"PrintingOff", KitchenStationIdle{KitchenStationIdleReason::printingOff}, false, "tickets-waiting",
                    AppAlertSeverity::error, "5 kitchen tickets waiting",
                    "Printing is off on this device \u00B7 A, B, C and 1 more", "/settings"},
        WaitingCase{"PrintingOffTrainingStillOffersSettings", KitchenStationIdle{KitchenStationIdleReason::printingOff},
                    true, "tickets-waiting", AppAlertSeverity::error, "5 kitchen tickets waiting",
                    "Printing is off on this device \u00B7 A, B, C and 1 more", "/settings"},
        WaitingCase{"NoPrinter", KitchenStationIdle{KitchenStationIdleReason::noPrinter}, false, "tickets-waiting",
                    AppAlertSeverity::error, "5 kitchen tickets waiting", "No printer set up \u00B7 A, B, C and 1 more",
                    "/settings"},
        WaitingCase{"TicketsOff", KitchenStationIdle{KitchenStationIdleReason::kitchenTicketsOff}, false,
                    "tickets-waiting", AppAlertSeverity::warning, "5 kitchen tickets waiting",
                    "Kitchen tickets are off in Printer Setup \u00B7 A, B, C and 1 more", "/print-queue"},
        WaitingCase{"TicketsOffTraining", KitchenStationIdle{KitchenStationIdleReason::kitchenTicketsOff}, true,
                    "tickets-waiting", AppAlertSeverity::warning, "5 kitchen tickets waiting",
                    "Kitchen tickets are off in Printer Setup \u00B7 A, B, C and 1 more", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TicketAlerts, CountLinesAndNeverPrinted) {
  EXPECT_EQ(waitingCountLine(1), QStringLiteral("1 kitchen ticket waiting"));
  // Without tickets there is no alert, even for a station that has no printer.
  EXPECT_TRUE(waitingTicketAlerts({}, KitchenStationIdle{KitchenStationIdleReason::noPrinter}, false, {}).empty());
  EXPECT_TRUE(expiredTicketAlerts({}, false).empty());
  AppAlerts one = expiredTicketAlerts(ticketsAt({"T1"}), false);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].title, QStringLiteral("1 kitchen ticket was never printed"));
  EXPECT_EQ(*one[0].detail, QStringLiteral("T1 \u00B7 Cancel Print, then Reprint"));
  EXPECT_EQ(*one[0].actionRoute, QStringLiteral("/print-queue"));
  // The second argument is training mode: the same kind of alert then tells the user to leave
  // training mode first, and it has no route to the print queue.
  AppAlerts training = expiredTicketAlerts(ticketsAt({"T1", ""}), true);
  EXPECT_EQ(training[0].title, QStringLiteral("2 kitchen tickets were never printed"));
  EXPECT_EQ(*training[0].detail, QStringLiteral("T1, Takeout \u00B7 Leave training mode to cancel and reprint"));
  EXPECT_FALSE(training[0].actionRoute);
}

// The providers over overridden sources: the merged list follows its sources live, and an
// unreadable source's retry reads it again.
TEST(AlertProviders, MergeLiveAndRetryAFailedRead) {
  // Counts how often the overridden expired-tickets source is built, which is how the test sees a
  // retry reach it.
  int reads = 0;
  ProviderContainer container({
      quorvel::testing::trainingModeIs(false),
      waitingKitchenTicketsProvider.overrideWith([](Ref) { return Stream<std::vector<OrderModel>>::value(ticketsAt({"A"})); }),
      expiredKitchenTicketsProvider.overrideWith([&reads](Ref) {
        ++reads;
        return Stream<std::vector<OrderModel>>::error(
            CaughtError{std::make_exception_ptr(FriendlyMessageException("Couldn't read sales records.")), {}});
      }),
      printFailureAlertsProvider.overrideWithValue({alert("print-held", AppAlertSeverity::error)}),
  });
  std::vector<AppAlerts> seen;
  // The subscription lives to the end of the test, so the merged list still has a listener when
  // the retry runs.
  auto subscription = container.listen(appAlertsProvider, [&](const AppAlerts& next) { seen.push_back(next); }, true);
  // Lets results delivered through the event loop arrive before the list is read.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  const AppAlerts alerts = container.read(appAlertsProvider);
  QStringList ids;
  for (const auto& a : alerts) ids << a.id;
  // The retry below takes its alert by index 2, so this order also settles which source is read
  // again.
  EXPECT_EQ(ids, (QStringList{"print-held", "tickets-waiting", "tickets-not-printed-unreadable"}));
  EXPECT_EQ(container.read(appAlertsTopSeverityProvider), AppAlertSeverity::error);
  // Compared with the count so far and not with a fixed number, so the test does not depend on how
  // many reads happened before the retry.
  const int before = reads;
  ASSERT_TRUE(alerts[2].retry);
  alerts[2].retry();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_GT(reads, before);
}

// The print alerts over their four job lists: an unreadable list gives its own "-unreadable"
// error with a retry, the training lists speak only in training mode.
TEST(AlertProviders, PrintFailureAlertsFollowTheirFourLists) {
  const CaughtError unreadable{std::make_exception_ptr(FriendlyMessageException("Couldn't read sales records.")), {}};
  // realUnreadable breaks the held and the failed list together. Otherwise held is empty and
  // failed has one ticket, for table 3. The training failed list has table 8 only when training is
  // on.
  struct Lists {
    bool training;
    bool realUnreadable;
  };
  // Every call builds its own container, so nothing carries over from one case to the next. The
  // alerts are returned by value because the container ends with the call.
  auto alertsFor = [&](Lists lists) {
    ProviderContainer container({
        quorvel::testing::trainingModeIs(lists.training),
        heldPrintJobsProvider.overrideWith([&, lists](Ref) {
          return lists.realUnreadable ? Stream<std::vector<OrderModel>>::error(unreadable)
                                      : Stream<std::vector<OrderModel>>::value({});
        }),
        failedPrintJobsProvider.overrideWith([&, lists](Ref) {
          return lists.realUnreadable ? Stream<std::vector<OrderModel>>::error(unreadable)
                                      : Stream<std::vector<OrderModel>>::value(ticketsAt({"3"}));
        }),
        trainingHeldPrintJobsProvider.overrideWith([](Ref) { return Stream<std::vector<OrderModel>>::value({}); }),
        trainingFailedPrintJobsProvider.overrideWith(
            [lists](Ref) { return Stream<std::vector<OrderModel>>::value(lists.training ? ticketsAt({"8"}) : std::vector<OrderModel>{}); }),
    });
    auto subscription = container.listen(printFailureAlertsProvider, [](const AppAlerts&) {}, true);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return container.read(printFailureAlertsProvider);
  };

  // Two broken lists give two alerts, held before failed, and not one shared message.
  const AppAlerts broken = alertsFor({false, true});
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_EQ(broken[0].id, "print-held-unreadable");
  EXPECT_EQ(broken[0].title, "Couldn't check tickets printed but not recorded");
  EXPECT_EQ(broken[1].id, "print-failed-unreadable");
  EXPECT_EQ(broken[1].title, "Couldn't check failed kitchen tickets");
  EXPECT_EQ(broken[1].severity, AppAlertSeverity::error);
  EXPECT_TRUE(broken[0].retry && broken[1].retry);

  // The empty held list adds nothing, so the one failed ticket gives the only alert.
  const AppAlerts off = alertsFor({false, false});
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].title, "1 kitchen ticket didn't print");
  EXPECT_EQ(off[0].actionRoute, "/print-queue");

  // In training mode the real failure is still listed, but its route is replaced by the hint to
  // leave training mode. The training failure keeps the route to the print queue and, being only a
  // warning, comes second.
  const AppAlerts training = alertsFor({true, false});
  ASSERT_EQ(training.size(), 2u);
  EXPECT_EQ(training[0].id, "print-failed");
  EXPECT_FALSE(training[0].actionRoute);
  EXPECT_EQ(training[0].detail, QString::fromUtf8("3 \u00B7 Leave training mode to reprint"));
  EXPECT_EQ(training[1].id, "print-failed-training");
  EXPECT_EQ(training[1].severity, AppAlertSeverity::warning);
  EXPECT_EQ(training[1].actionRoute, "/print-queue");
}

}  // namespace
}  // namespace quorvel
