// The pure decisions of kitchen printing: the kitchen station, the auto-print identity, a
// ticket's print view and actions, and the print alerts.
#include "core/data/firestore/value.h"
#include "core/platform/clock.h"
#include "features/alerts/models/print_failure_alerts.h"
#include "features/alerts/models/ticket_alerts.h"
#include "features/printing/services/auto_print_service.h"
#include "features/printing/services/kitchen_station.h"
#include "features/printing/services/print_actions.h"
#include "features/printing/services/print_jobs_in_flight.h"
#include "support/order_fixtures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using enum PrintAction;

// Claim ages and rebuild delays are counted from this fixed instant, so the limits can be checked
// to the millisecond without reading a real clock.
const Instant kNow = Instant::fromMicrosSinceEpoch(1'741'435'200'000'000);

// A station with nothing standing in the way of printing. Tests copy it and spoil one field, so
// the outcome can be put down to that field.
PrintStationSettings readyStation() {
  PrintStationSettings station;
  station.deviceId = "till_1";
  station.enabled = true;
  station.isThermalNetwork = true;
  station.printerAddress = "10.0.0.9";
  return station;
}

template <class T>
AsyncValue<T> loading() {
  return AsyncValue<T>::loading();
}
template <class T>
AsyncValue<T> failed() {
  // Wraps a real exception, so the value is in its error state and not merely empty.
  return AsyncValue<T>::error(CaughtError{std::make_exception_ptr(StateError("unreadable")), {}});
}

// Several cases leave two inputs unusable at once, and the expected need shows which is looked at
// first. With the switch loading and the station failed, the answer is waiting, not unreadable.
// With printing off, the failed settings don't matter and the station is idle.
TEST(KitchenStation, DecidesInTheOrderOfItsNeeds) {
  const auto on = AsyncValue<bool>::data(true);
  const auto off = AsyncValue<bool>::data(false);
  const auto station = AsyncValue<PrintStationSettings>::data(readyStation());
  PrintStationSettings notReady = readyStation();
  // An address of spaces only makes the station count as having no printer, though its network
  // flag is still set.
  notReady.printerAddress = "  ";
  PrintStationSettings ticketsOff = readyStation();
  ticketsOff.autoPrintKitchenTickets = false;
  const auto settings = AsyncValue<BusinessSettings>::data(BusinessSettings{});
  const auto name = AsyncValue<std::string>::data("Cafe");
  const auto layout = AsyncValue<ReceiptLayoutSettings>::data(ReceiptLayoutSettings{});
  const struct {
    const char* what;
    KitchenStation station;
    KitchenStation expected;
  } cases[] = {
      {"switch loading first", decideKitchenStation(loading<bool>(), failed<PrintStationSettings>(), settings, name, layout),
       KitchenStationWaiting{KitchenStationNeed::printing}},
      {"station failed", decideKitchenStation(on, failed<PrintStationSettings>(), loading<BusinessSettings>(), name, layout),
       KitchenStationUnreadable{KitchenStationNeed::printing}},
      {"off before a missing setting", decideKitchenStation(off, station, failed<BusinessSettings>(), name, layout),
       KitchenStationIdle{KitchenStationIdleReason::printingOff}},
      {"no printer", decideKitchenStation(on, AsyncValue<PrintStationSettings>::data(notReady), settings, name, layout),
       KitchenStationIdle{KitchenStationIdleReason::noPrinter}},
      {"tickets off", decideKitchenStation(on, AsyncValue<PrintStationSettings>::data(ticketsOff), settings, name, layout),
       KitchenStationIdle{KitchenStationIdleReason::kitchenTicketsOff}},
      {"settings before name", decideKitchenStation(on, station, loading<BusinessSettings>(), failed<std::string>(), layout),
       KitchenStationWaiting{KitchenStationNeed::settings}},
      {"name", decideKitchenStation(on, station, settings, failed<std::string>(), loading<ReceiptLayoutSettings>()),
       KitchenStationUnreadable{KitchenStationNeed::businessName}},
      {"layout", decideKitchenStation(on, station, settings, name, loading<ReceiptLayoutSettings>()),
       KitchenStationWaiting{KitchenStationNeed::receiptLayout}},
      {"running", decideKitchenStation(on, station, settings, name, layout),
       KitchenStationRunning{readyStation(), BusinessSettings{}, "Cafe", ReceiptLayoutSettings{}}},
  };
  // The whole variant is compared, so the kind of state and the need or reason it carries must
  // both match.
  for (const auto& c : cases) EXPECT_EQ(c.station, c.expected) << c.what;
  EXPECT_EQ(kitchenStationNeedLabel(KitchenStationNeed::printing), "the printer settings");
  EXPECT_EQ(kitchenStationNeedLabel(KitchenStationNeed::settings), "the restaurant settings");
}

TEST(KitchenStation, IdentityChangesWithEveryInputAndOnlyThen) {
  const KitchenStationRunning base{readyStation(), BusinessSettings{}, "Cafe", ReceiptLayoutSettings{}};
  // Two distinct addresses are all that is wanted here. The pointers made from them must never be
  // read through, so this works only while the identity uses the repository's address and not its
  // contents.
  int a = 0, b = 0;
  const auto* repoA = reinterpret_cast<const SalesRepository*>(&a);
  const auto* repoB = reinterpret_cast<const SalesRepository*>(&b);
  const std::string same = autoPrintIdentity(repoA, "biz_1", base);
  EXPECT_EQ(autoPrintIdentity(repoA, "biz_1", base), same);
  // Applies one change to a fresh copy of the base and keeps the repository and business the same,
  // so a different identity can come only from that change.
  auto changed = [&](auto change) {
    KitchenStationRunning next = base;
    change(next);
    return autoPrintIdentity(repoA, "biz_1", next);
  };
  EXPECT_NE(autoPrintIdentity(repoB, "biz_1", base), same);
  EXPECT_NE(autoPrintIdentity(repoA, "biz_2", base), same);
  EXPECT_NE(changed([](auto& r) { r.businessName = "Cafe 2"; }), same);
  EXPECT_NE(changed([](auto& r) { r.settings.taxRate = 0.13; }), same);
  EXPECT_NE(changed([](auto& r) { r.settings.currencyCode = "CAD"; }), same);
  EXPECT_NE(changed([](auto& r) { r.settings.currencySymbol = "$"; }), same);
  EXPECT_NE(changed([](auto& r) { r.station.printCopyCount = 3; }), same);
  // Built outside the lambda and captured by reference; the layout differs from the base in its
  // header note alone.
  ReceiptLayoutSettings layout;
  layout.headerNote = "Welcome";
  EXPECT_NE(changed([&](auto& r) { r.layout = layout; }), same);
  // Fields the service does not use keep it running.
  EXPECT_EQ(changed([](auto& r) { r.settings.countryName = "Elsewhere"; }), same);
}

// A ticket in each print state, as the print actions see it.
struct ViewCase {
  const char* what;
  OrderPrintStatus status;
  bool held = false;
  bool voided = false;
  std::chrono::seconds claimAge{0};  // printing: how long ago the claim was taken
  bool inFlight = false;
  // Empty stands for a station that hasn't loaded yet, when no claim can be judged stuck. The
  // default is 60 seconds.
  StaleTimeout stale = std::chrono::microseconds(60s);
  std::vector<PrintAction> actions;
  const char* label;
  QColor color;
};

OrderModel ticketFor(const ViewCase& c) {
  OrderModel order = testing::submittedTableOrder("order_1", "T1", kNow, "u1", "Sam", {{"Soup", "Mains", 1, 4.5}});
  order.printStatus = c.status;
  // Only a printing ticket has a claim time. It is set back from kNow by the claim's age, so an
  // age of 61s against a 60s timeout is one second past the limit.
  if (c.status == OrderPrintStatus::printing) order.printingStartedAt = kNow.minus(c.claimAge);
  // A held ticket keeps the printing status and is told apart by this error text alone.
  if (c.held) order.printError = kHeldPrintText;
  // Voiding changes the order's status and leaves the print status, which is why the voided case
  // still reads "Pending" in blue but offers no actions.
  if (c.voided) order.status = OrderStatus::cancelled;
  return order;
}

TEST(TicketPrintView, ActionsLabelsAndColoursByState) {
  const QColor red(0x8E, 0x34, 0x34), amber(0xB4, 0x53, 0x09), blue(0x1D, 0x4E, 0xD8), green(0x15, 0x80, 0x3D),
      grey(0x6B, 0x72, 0x80);
  // The limit itself is not yet stuck: a claim of 60s is still "Printing", one of 61s is "Printing
  // stuck" and gains retry and clear. Three cases use 600s and still aren't stuck, because the job
  // is in flight here, the timeout is unknown, or the ticket is held. The order of the actions
  // counts, since the vectors are compared element by element.
  const ViewCase cases[] = {
      {"not queued", OrderPrintStatus::none, false, false, 0s, false, 60s, {printTicket}, "Not queued", grey},
      {"pending", OrderPrintStatus::pending, false, false, 0s, false, 60s, {cancelPrint, markPrinted}, "Pending", blue},
      {"printing", OrderPrintStatus::printing, false, false, 60s, false, 60s, {markPrinted}, "Printing", amber},
      {"stuck after the lapse", OrderPrintStatus::printing, false, false, 61s, false, 60s,
       {retryPrint, clearError, markPrinted}, "Printing stuck", amber},
      {"never stuck while in flight here", OrderPrintStatus::printing, false, false, 600s, true, 60s, {markPrinted},
       "Printing", amber},
      {"station still loading", OrderPrintStatus::printing, false, false, 600s, false, std::nullopt, {markPrinted},
       "Printing", amber},
      {"held", OrderPrintStatus::printing, true, false, 600s, false, 60s, {markPrinted},
       "Printed, but couldn't be recorded", red},
      {"printed", OrderPrintStatus::printed, false, false, 0s, false, 60s, {reprint}, "Printed", green},
      {"cancelled", OrderPrintStatus::cancelled, false, false, 0s, false, 60s, {reprint}, "Cancelled", grey},
      {"failed", OrderPrintStatus::failed, false, false, 0s, false, 60s, {retryPrint, clearError, markPrinted}, "Failed",
       red},
      {"voided", OrderPrintStatus::pending, false, true, 0s, false, 60s, {}, "Pending", blue},
  };
  for (const auto& c : cases) {
    PrintJobsInFlight inFlight;
    // The set is matched by order id, so this must be the id ticketFor gives its order.
    if (c.inFlight) inFlight.add("order_1");
    const TicketPrintView view = TicketPrintView::of(ticketFor(c), kNow, c.stale, inFlight);
    EXPECT_EQ(view.actions, c.actions) << c.what;
    EXPECT_EQ(view.label, c.label) << c.what;
    EXPECT_EQ(view.color, c.color) << c.what;
  }
}

TEST(TicketPrintView, RebuildsOneMillisecondAfterTheClaimLapses) {
  // The claim is 20s old at kNow, which leaves 40s of a 60s timeout.
  ViewCase printing{"printing", OrderPrintStatus::printing, false, false, 20s};
  const OrderModel order = ticketFor(printing);
  const PrintJobsInFlight none;
  // 60s less the 20s already gone is 40s, plus one millisecond. A rebuild at exactly 40s would
  // still find the claim unlapsed, as the next checks show, and the view would stay on "Printing".
  EXPECT_EQ(printViewRebuildDelay(order, kNow, std::chrono::microseconds(60s), none), 40'001ms);
  EXPECT_FALSE(printViewRebuildDelay(order, kNow, std::nullopt, none)) << "nothing is planned before the station loads";
  EXPECT_FALSE(TicketPrintView::of(order, kNow.plus(40s), std::chrono::microseconds(60s), none).stuck);
  EXPECT_TRUE(TicketPrintView::of(order, kNow.plus(40'001ms), std::chrono::microseconds(60s), none).stuck);
  // At 41s the claim is 61s old. The view shows it as stuck by then, so there is no later change
  // to wait for.
  EXPECT_FALSE(printViewRebuildDelay(order, kNow.plus(41s), std::chrono::microseconds(60s), none)) << "already stuck";
  ViewCase pending{"pending", OrderPrintStatus::pending};
  // A pending ticket has no claim that could lapse, so no rebuild is planned.
  EXPECT_FALSE(printViewRebuildDelay(ticketFor(pending), kNow, std::chrono::microseconds(60s), none));
}

TEST(TicketPrintView, ActionTextsAndNames) {
  const struct {
    PrintAction action;
    const char* label;
    const char* success;
    bool prints;
    bool risky;
  } cases[] = {
      {printTicket, "Print", "Sent to the print queue.", true, false},
      {reprint, "Reprint", "Sent to the print queue.", true, false},
      {retryPrint, "Retry Print", "Print job re-queued.", true, false},
      {cancelPrint, "Cancel Print", "Print job cancelled.", false, true},
      {clearError, "Clear Error", "Removed from the queue.", false, false},
      {markPrinted, "Mark Printed", "Marked as printed.", false, false},
  };
  for (const auto& c : cases) {
    const PrintActionInfo info = printActionInfo(c.action);
    EXPECT_EQ(info.label, c.label);
    EXPECT_EQ(info.successText, c.success) << c.label;
    EXPECT_EQ(info.prints, c.prints) << c.label;
    EXPECT_EQ(info.risky, c.risky) << c.label;
    // The name must lead back to the same action, so two actions can't share a name.
    EXPECT_EQ(printActionNamed(info.name), c.action) << c.label;
  }
  // An unknown name gives an empty result instead of some default action.
  EXPECT_FALSE(printActionNamed("deleteEverything"));
}

// Makes one ticket for each table name, in the order given, with ids o1, o2 and so on. The ids
// differ even where tables repeat, so any merging in the alert text goes by table.
std::vector<OrderModel> ticketsAt(std::initializer_list<const char*> tables) {
  std::vector<OrderModel> tickets;
  int n = 0;
  for (const char* table : tables)
    tickets.push_back(testing::submittedTableOrder("o" + std::to_string(++n), table, kNow, "u1", "Sam", {}));
  return tickets;
}

TEST(PrintAlerts, DetailTitlesAndTrainingVariants) {
  // Five tickets give four distinct names: 1, 2, Takeout and 5. Three are spelled out and the last
  // is counted, so the repeated 2 adds nothing to "1 more".
  EXPECT_EQ(printFailureDetail(ticketsAt({"1", "2", "2", "", "5"})), "1, 2, Takeout and 1 more");
  // An empty table and a blank one both read as Takeout, which is then named once.
  EXPECT_EQ(printFailureDetail(ticketsAt({"", " ", "7"})), "Takeout, 7");
  EXPECT_EQ(heldTicketsTitle(1), "Ticket printed but not recorded");
  EXPECT_EQ(heldTicketsTitle(2), "2 tickets printed but not recorded");

  const auto one = ticketsAt({"4"});
  const auto two = ticketsAt({"4", "9"});
  const struct {
    const char* what;
    AppAlerts alerts;
    const char* id;
    AppAlertSeverity severity;
    const char* title;
    const char* detail;
    // False for the two alerts raised in training mode about real tickets: their detail asks the
    // user to leave training first, so they carry no route to the queue. Alerts about training
    // tickets do open it.
    bool opensQueue;
  } cases[] = {
      {"failed", failedPrintAlerts(one, false), "print-failed", AppAlertSeverity::error, "1 kitchen ticket didn't print",
       "4", true},
      {"failed in training", failedPrintAlerts(two, true), "print-failed", AppAlertSeverity::error,
       "2 kitchen tickets didn't print", "4, 9 \u00B7 Leave training mode to reprint", false},
      {"held", heldPrintAlerts(two, false), "print-held", AppAlertSeverity::error, "2 tickets printed but not recorded",
       "4, 9", true},
      {"held in training", heldPrintAlerts(one, true), "print-held", AppAlertSeverity::error,
       "Ticket printed but not recorded", "4 \u00B7 Leave training mode to mark it printed", false},
      {"training failed", trainingFailedPrintAlerts(one), "print-failed-training", AppAlertSeverity::warning,
       "1 training ticket didn't print", "4", true},
      {"training held", trainingHeldPrintAlerts(two), "print-held-training", AppAlertSeverity::warning,
       "2 tickets printed but not recorded", "4, 9", true},
  };
  for (const auto& c : cases) {
    // Two tickets still make a single alert; the number goes into its title. The assertion also
    // has to stop the test here, because front() on an empty list is undefined.
    ASSERT_EQ(c.alerts.size(), 1u) << c.what;
    const AppAlert& alert = c.alerts.front();
    EXPECT_EQ(alert.id, c.id) << c.what;
    EXPECT_EQ(alert.severity, c.severity) << c.what;
    EXPECT_EQ(alert.title, c.title) << c.what;
    // The expected text holds a middle dot, so it is decoded as UTF-8 explicitly before the
    // comparison.
    EXPECT_EQ(alert.detail, QString::fromUtf8(c.detail)) << c.what;
    EXPECT_EQ(alert.actionRoute.has_value(), c.opensQueue) << c.what;
    if (c.opensQueue) {
      EXPECT_EQ(alert.actionLabel, "Open Print Queue") << c.what;
      EXPECT_EQ(alert.actionRoute, "/print-queue") << c.what;
    }
  }
  // No tickets must mean no alert at all, not one that counts zero.
  EXPECT_TRUE(failedPrintAlerts({}, false).empty());
  EXPECT_TRUE(trainingHeldPrintAlerts({}).empty());
}

}  // namespace
}  // namespace quorvel
