/*
 * Drives the print side of the sales repository: how a ticket is requested, claimed by a till,
 * completed, failed, held, cancelled or cleared, and what the live print lists then show. The
 * tests bring an order to a starting state through the repository's own calls, take one more step,
 * and read the result from the columns of the orders table. Time comes from the fixture's clock,
 * which is moved by hand, so stale claims and the 24-hour window need no waiting. Tills are told
 * apart by the device name passed to each call.
 */
#include "sales_test_support.h"

#include "core/ledger/ledger_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// The age at which another till may take over a claim. Tests step to kStale + 1s, 121 seconds, to
// be just past it.
constexpr std::chrono::microseconds kStale = 2min;
// The refusals up to kNotWaiting are compared with the repository's messages word for word, so a
// change of wording there has to be made here too.
constexpr const char* kGone = "This ticket no longer exists.";
constexpr const char* kVoided = "This order was voided. Its ticket can't be printed.";
constexpr const char* kHeld = "This ticket already printed. Check the ticket, then tap Mark Printed.";
constexpr const char* kPrinting = "This ticket is printing now.";
constexpr const char* kNotWaiting = "This ticket is no longer waiting to print.";
// Unlike the refusals above, this text is handed in by the tests, and the repository stores it in
// print_error.
constexpr const char* kHoldMessage = "Printed, but couldn't be recorded. Check the ticket, then tap Mark Printed.";

// Sales files with the day 2025-03-08 already cashed in, the day whose print queue is watched in
// the last test. The constructor uses EXPECT because GoogleTest's ASSERT macros return from the
// function, which a constructor doesn't allow.
struct PrintFiles : SalesFiles {
  PrintFiles() { EXPECT_TRUE(outcomeOf(repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok()); }

  // A dine-in order on its own table, its ticket pending since now.
  OrderModel order(const std::string& id) {
    // Session and table ids are built from the order id, so many orders can share one file without
    // meeting on a table. The returned model is the order as first placed. Tests go on passing it
    // after the ticket has moved on, so the outcomes they expect have to come from the state in
    // the file, not from the model.
    auto placed = dineInOrder(id, "T" + id, {{"Soup", 1, 4.5}}, clock().now());
    QCoro::waitFor(repo->attachOrder(placed, newVisit("session_" + id, "table_" + id, clock().now())));
    return placed;
  }
  // Claims through the fixture's own repository unless another one is given, as the test with two
  // tills does. An empty result means the claim was not granted.
  std::optional<OrderModel> claim(const OrderModel& o, const std::string& device, LocalSalesRepository* by = nullptr) {
    return QCoro::waitFor((by ? by : repo.get())->claimPrintJob(o, device, kStale));
  }
  // Gives a column as text so that tables of expected values can hold plain strings. A column name
  // can't be a bound parameter, so it is joined into the SQL and must be a literal from the test;
  // the id is bound. Text and integers are shown as they are, a missing order gives "no row", and
  // whatever else is stored gives "NULL", so don't use it for columns of another type.
  std::string column(const std::string& id, const std::string& name) {
    const auto rows = real->select("SELECT " + name + " AS v FROM orders WHERE id = ?", {id});
    if (rows.empty()) return "no row";
    const auto& value = rows.front()["v"];
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    return "NULL";
  }
};

// Not the same as print_status: expired and held tickets both have the status "printing", a voided
// one has "cancelled", and a missing one has no row.
enum class Start { pending, printing, expired, held, printed, failed, cancelled, none, voided, missing };
// The claimer is till_1, which prepare uses for its claims; completeByOther and claim act as
// till_2.
enum class Op { request, claim, completeByClaimer, completeByOther, release, fail, hold, markPrinted, clear, cancel };

// Brings a new order's ticket to `start`; "printing" states are claimed by till_1.
OrderModel prepare(PrintFiles& files, const std::string& id, Start start) {
  // Returns before the order is stored, so the model names an order the file has never seen.
  if (start == Start::missing) return dineInOrder(id, "T9", {{"Soup", 1, 4.5}});
  const auto o = files.order(id);
  const auto ok = [](TaskOutcome outcome) { EXPECT_TRUE(outcome.ok()) << outcome.message.value_or(""); };
  switch (start) {
    case Start::pending:
    // Handled above; listed so that the switch names each state.
    case Start::missing:
      break;
    case Start::printing:
      EXPECT_TRUE(files.claim(o, "till_1"));
      break;
    case Start::expired:
      EXPECT_TRUE(files.claim(o, "till_1"));
      // This moves the clock shared by the whole fixture, so tickets prepared earlier grow older
      // too. Tests that need a fresh claim have to make it after this.
      files.clock().advance(kStale + 1s);
      break;
    case Start::held:
      // A hold is recorded by the till that has the claim, so the claim comes first. The ticket
      // keeps the status "printing" and its claimer.
      EXPECT_TRUE(files.claim(o, "till_1"));
      ok(outcomeOf(files.repo->holdPrintedUnrecorded(o, "till_1", kHoldMessage)));
      break;
    case Start::printed:
      EXPECT_TRUE(files.claim(o, "till_1"));
      ok(outcomeOf(files.repo->completePrintJob(o, "till_1")));
      break;
    case Start::failed:
      EXPECT_TRUE(files.claim(o, "till_1"));
      ok(outcomeOf(files.repo->failPrintJob(o, "till_1", "Paper out")));
      break;
    case Start::cancelled:
      ok(outcomeOf(files.repo->cancelPrintJobs({o})));
      break;
    case Start::none:
      ok(outcomeOf(files.repo->clearPrintState(o)));
      break;
    case Start::voided:
      ok(outcomeOf(files.repo->voidOrderById(id, "Sam", "sent back", std::string("uid_sam"))));
      break;
  }
  return o;
}

// What each step does from each state of the ticket. Every refusal is the staff text: the
// repository never leaves a bad move to the file's rules, which would fail with their own error.
TEST(SalesPrintQueue, Transitions) {
  struct Case {
    Start start;
    Op op;
    const char* refusal;      // none: the step succeeds or does nothing
    const char* statusAfter;  // print_status afterwards
    const char* claimedBy;    // print_claimed_by afterwards, when it matters
  };
  // Rows read: state, step, refusal, status, claimer. A ticket claimed 0 seconds ago refuses a new
  // request, while one claimed 121 seconds ago is past the 120 of kStale and goes back to pending
  // without a claimer. Age alone doesn't take a claim away: till_1 can still complete an expired
  // job that no other till took over. Completing, releasing or failing a job in the wrong state
  // changes nothing and is not refused, unlike cancelling one that isn't waiting.
  const std::vector<Case> cases = {
      {Start::pending, Op::request, nullptr, "pending", "NULL"},
      {Start::printing, Op::request, kPrinting, "printing", "till_1"},
      {Start::expired, Op::request, nullptr, "pending", "NULL"},
      {Start::held, Op::request, kHeld, "printing", "till_1"},
      {Start::printed, Op::request, nullptr, "pending", "NULL"},
      {Start::failed, Op::request, nullptr, "pending", "NULL"},
      {Start::cancelled, Op::request, nullptr, "pending", "NULL"},
      {Start::none, Op::request, nullptr, "pending", "NULL"},
      {Start::voided, Op::request, kVoided, "cancelled", "NULL"},
      {Start::missing, Op::request, kGone, "no row", nullptr},

      {Start::pending, Op::claim, nullptr, "printing", "till_2"},
      {Start::printing, Op::claim, nullptr, "printing", "till_1"},
      {Start::expired, Op::claim, nullptr, "printing", "till_2"},
      {Start::held, Op::claim, nullptr, "printing", "till_1"},
      {Start::printed, Op::claim, nullptr, "printed", nullptr},
      {Start::failed, Op::claim, nullptr, "failed", nullptr},
      {Start::voided, Op::claim, nullptr, "cancelled", nullptr},
      {Start::missing, Op::claim, nullptr, "no row", nullptr},

      {Start::printing, Op::completeByClaimer, nullptr, "printed", "till_1"},
      {Start::expired, Op::completeByClaimer, nullptr, "printed", "till_1"},
      {Start::held, Op::completeByClaimer, nullptr, "printed", "till_1"},
      {Start::pending, Op::completeByClaimer, nullptr, "pending", "NULL"},
      {Start::voided, Op::completeByClaimer, nullptr, "cancelled", "NULL"},
      {Start::printing, Op::completeByOther, nullptr, "printing", "till_1"},
      {Start::printing, Op::release, nullptr, "pending", "NULL"},
      {Start::printed, Op::release, nullptr, "printed", nullptr},
      {Start::printing, Op::fail, nullptr, "failed", "till_1"},
      {Start::failed, Op::fail, nullptr, "failed", nullptr},
      {Start::printing, Op::hold, nullptr, "printing", "till_1"},

      {Start::pending, Op::markPrinted, nullptr, "printed", "NULL"},
      {Start::held, Op::markPrinted, nullptr, "printed", "NULL"},
      {Start::cancelled, Op::markPrinted, nullptr, "printed", "NULL"},
      {Start::voided, Op::markPrinted, kVoided, "cancelled", nullptr},
      {Start::missing, Op::markPrinted, kGone, "no row", nullptr},

      {Start::printed, Op::clear, nullptr, "none", "NULL"},
      {Start::held, Op::clear, nullptr, "none", "NULL"},
      {Start::voided, Op::clear, kVoided, "cancelled", nullptr},
      {Start::missing, Op::clear, kGone, "no row", nullptr},

      {Start::pending, Op::cancel, nullptr, "cancelled", "NULL"},
      {Start::cancelled, Op::cancel, nullptr, "cancelled", nullptr},
      {Start::printing, Op::cancel, kNotWaiting, "printing", "till_1"},
      {Start::failed, Op::cancel, kNotWaiting, "failed", nullptr},
      {Start::voided, Op::cancel, kVoided, "cancelled", nullptr},
      {Start::missing, Op::cancel, kGone, "no row", nullptr},
  };
  PrintFiles files;
  // The cases share one sales file, so each gets its own order id; the trace shows that id when a
  // check fails.
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "order_" + std::to_string(++n);
    SCOPED_TRACE(id);
    const OrderModel o = prepare(files, id, c.start);
    // Counted after prepare, so that events written while the order was placed or voided don't
    // matter and the step alone is measured.
    const auto events = files.real->eventCount();
    std::optional<OrderModel> claimed;
    // A claim doesn't set this. The check below then sees the default outcome, which has to count
    // as ok.
    TaskOutcome outcome;
    switch (c.op) {
      case Op::request: outcome = outcomeOf(files.repo->requestPrint({o}, kStale)); break;
      case Op::claim:
        claimed = files.claim(o, "till_2");
        // The claim must give an order exactly when the row expects till_2 to hold it afterwards.
        // For a ticket freshly claimed by till_1 the row says "till_1", so nothing may come back.
        // The null is turned into "" first because a std::string can't be built from a null
        // pointer.
        EXPECT_EQ(claimed.has_value(), std::string(c.claimedBy ? c.claimedBy : "") == "till_2");
        break;
      case Op::completeByClaimer: outcome = outcomeOf(files.repo->completePrintJob(o, "till_1")); break;
      case Op::completeByOther: outcome = outcomeOf(files.repo->completePrintJob(o, "till_2")); break;
      case Op::release: outcome = outcomeOf(files.repo->releasePrintJob(o, "till_1")); break;
      case Op::fail: outcome = outcomeOf(files.repo->failPrintJob(o, "till_1", "Cover open")); break;
      case Op::hold: outcome = outcomeOf(files.repo->holdPrintedUnrecorded(o, "till_1", kHoldMessage)); break;
      case Op::markPrinted: outcome = outcomeOf(files.repo->markPrintCompleted(o, "manual_override")); break;
      case Op::clear: outcome = outcomeOf(files.repo->clearPrintState(o)); break;
      case Op::cancel: outcome = outcomeOf(files.repo->cancelPrintJobs({o})); break;
    }
    if (c.refusal) {
      // The kind tells a refusal written for staff from an error that merely failed the step.
      EXPECT_EQ(outcome.kind, "friendly");
      EXPECT_EQ(outcome.message.value_or(""), c.refusal);
    } else {
      EXPECT_TRUE(outcome.ok()) << outcome.message.value_or("");
    }
    EXPECT_EQ(files.column(id, "print_status"), c.statusAfter);
    if (c.claimedBy) { EXPECT_EQ(files.column(id, "print_claimed_by"), c.claimedBy); }
    EXPECT_EQ(files.real->eventCount(), events);  // print columns are not sales
  }
}

// Follows one ticket through two print runs and a clearing. The clock moves 10 seconds before the
// steps whose times are checked, so each stored time shows which step wrote it: claimed at t0 +
// 10, asked again at + 20, printed at + 30, marked by hand at + 40.
TEST(SalesPrintQueue, EachStepWritesItsColumns) {
  PrintFiles files;
  const Instant t0 = files.clock().now();
  const auto o = files.order("order_1");

  files.clock().advance(10s);
  const auto claimed = files.claim(o, "till_1");
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->printStatus, OrderPrintStatus::printing);
  EXPECT_EQ(claimed->printingStartedAt, t0.plus(10s));
  EXPECT_EQ(claimed->printClaimedByDeviceId, "till_1");
  EXPECT_EQ(files.column("order_1", "print_started_at"), ledgerTimestamp(t0.plus(10s)));

  ASSERT_TRUE(outcomeOf(files.repo->recordPrintCopies(o, 2, "till_1")).ok());
  ASSERT_TRUE(outcomeOf(files.repo->recordPrintCopies(o, 5, "till_2")).ok());  // not its claim: ignored
  EXPECT_EQ(files.column("order_1", "print_copies_done"), "2");
  // A negative count is refused with a message. The 2 stays stored, as the check after the next
  // request shows.
  EXPECT_EQ(outcomeOf(files.repo->recordPrintCopies(o, -1, "till_1")).message, "copiesDone: must be 0 or more");

  // A failed job asked again keeps the copies already sent.
  ASSERT_TRUE(outcomeOf(files.repo->failPrintJob(o, "till_1", "Paper out")).ok());
  EXPECT_EQ(files.column("order_1", "print_error"), "Paper out");
  files.clock().advance(10s);
  ASSERT_TRUE(outcomeOf(files.repo->requestPrint({o}, kStale)).ok());
  EXPECT_EQ(files.column("order_1", "print_copies_done"), "2");
  // The new request replaces the request time, so the ticket's age counts from t0 + 20 and not
  // from when the order was placed.
  EXPECT_EQ(files.column("order_1", "print_requested_at"), ledgerTimestamp(t0.plus(20s)));
  EXPECT_EQ(files.column("order_1", "print_error"), "NULL");

  files.clock().advance(10s);
  ASSERT_TRUE(files.claim(o, "till_1"));
  ASSERT_TRUE(outcomeOf(files.repo->completePrintJob(o, "till_1")).ok());
  // The second claim and its completion share one clock reading, so printed_at is t0 + 30.
  EXPECT_EQ(files.column("order_1", "printed_at"), ledgerTimestamp(t0.plus(30s)));
  EXPECT_EQ(files.column("order_1", "print_completed_by"), "till_1");
  // Completion keeps the claimer, so the row still tells which till had the job.
  EXPECT_EQ(files.column("order_1", "print_claimed_by"), "till_1");

  // A reprint starts from 0 copies and forgets the last run.
  ASSERT_TRUE(outcomeOf(files.repo->requestPrint({o}, kStale)).ok());
  // What a request does to the count depends on the state it finds: after the failure above the 2
  // was kept so the job could go on, after a finished print it starts again.
  EXPECT_EQ(files.column("order_1", "print_copies_done"), "0");
  // The request time isn't in this list, because the request itself has just written it.
  for (const char* cleared : {"print_started_at", "printed_at", "print_claimed_by", "print_completed_by"}) {
    EXPECT_EQ(files.column("order_1", cleared), "NULL") << cleared;
  }

  // Held, then marked printed by hand.
  ASSERT_TRUE(files.claim(o, "till_1"));
  ASSERT_TRUE(outcomeOf(files.repo->holdPrintedUnrecorded(o, "till_1", kHoldMessage)).ok());
  EXPECT_EQ(files.column("order_1", "print_error"), kHoldMessage);
  files.clock().advance(10s);
  ASSERT_TRUE(outcomeOf(files.repo->markPrintCompleted(o, "manual_override")).ok());
  EXPECT_EQ(files.column("order_1", "print_status"), "printed");
  // The text given by the caller stands where a till's name would, which tells a ticket marked by
  // hand from one a till completed.
  EXPECT_EQ(files.column("order_1", "print_completed_by"), "manual_override");
  EXPECT_EQ(files.column("order_1", "printed_at"), ledgerTimestamp(t0.plus(40s)));
  EXPECT_EQ(files.column("order_1", "print_error"), "NULL");
  // Marking by hand drops the start time of the held run along with its error.
  EXPECT_EQ(files.column("order_1", "print_started_at"), "NULL");

  // Cleared: nothing of any run is left.
  ASSERT_TRUE(outcomeOf(files.repo->clearPrintState(o)).ok());
  // Here the request time goes too, which the reprint above kept: a cleared ticket is no longer
  // asked for at all.
  for (const char* cleared : {"print_requested_at", "print_started_at", "printed_at", "print_claimed_by",
                              "print_completed_by", "print_error"}) {
    EXPECT_EQ(files.column("order_1", cleared), "NULL") << cleared;
  }
  EXPECT_EQ(files.column("order_1", "print_copies_done"), "0");
}

TEST(SalesPrintQueue, CancellingKeepsTheRequestTimeAndCopies) {
  PrintFiles files;
  const auto o = files.order("order_1");
  ASSERT_TRUE(files.claim(o, "till_1"));
  ASSERT_TRUE(outcomeOf(files.repo->recordPrintCopies(o, 1, "till_1")).ok());
  // A printing ticket refuses to be cancelled, so the claim is given back first. Releasing makes
  // it pending again and keeps the one copy already counted.
  ASSERT_TRUE(outcomeOf(files.repo->releasePrintJob(o, "till_1")).ok());
  const std::string requestedAt = files.column("order_1", "print_requested_at");
  ASSERT_TRUE(outcomeOf(files.repo->cancelPrintJobs({o})).ok());
  EXPECT_EQ(files.column("order_1", "print_status"), "cancelled");
  EXPECT_EQ(files.column("order_1", "print_requested_at"), requestedAt);
  EXPECT_EQ(files.column("order_1", "print_copies_done"), "1");
}

// A call with several tickets succeeds when at least one of them can be moved; otherwise it gives
// the reason of the first refused ticket in the order passed. For missing, voided, held that is
// kGone. An already cancelled ticket gives no reason and doesn't count as moved, so cancelled and
// printing together give kNotWaiting. An empty list is not a refusal.
TEST(SalesPrintQueue, ManyTicketsRefuseOnlyWhenEveryOneIsRefused) {
  struct Case {
    const char* name;
    std::vector<Start> starts;
    bool cancel;  // cancelPrintJobs, else requestPrint
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {"request: one voided, one printed", {Start::voided, Start::printed}, false, nullptr},
      {"request: the voided one alone", {Start::voided}, false, kVoided},
      {"request: the first refusal is told", {Start::missing, Start::voided, Start::held}, false, kGone},
      {"cancel: one printing, one pending", {Start::printing, Start::pending}, true, nullptr},
      {"cancel: an already cancelled one says nothing", {Start::cancelled, Start::printing}, true, kNotWaiting},
      {"cancel: only the first reason", {Start::voided, Start::missing}, true, kVoided},
      {"request: nothing asked", {}, false, nullptr},
      {"cancel: nothing asked", {}, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has files of its own, so ids can start again at order_1 and one case's tickets
    // can't reach the next.
    PrintFiles files;
    std::vector<OrderModel> tickets;
    int n = 0;
    for (const Start start : c.starts) tickets.push_back(prepare(files, "order_" + std::to_string(++n), start));
    const auto outcome = c.cancel ? outcomeOf(files.repo->cancelPrintJobs(tickets))
                                  : outcomeOf(files.repo->requestPrint(tickets, kStale));
    // Both sides turn "no message" into the word "none", so one comparison covers success and
    // refusal.
    EXPECT_EQ(outcome.message.value_or("none"), c.refusal ? c.refusal : "none");
  }
}

TEST(SalesPrintQueue, CancelPendingPrintJobsCancelsOnlyWaitingTickets) {
  PrintFiles files;
  prepare(files, "order_1", Start::pending);
  prepare(files, "order_2", Start::pending);
  prepare(files, "order_3", Start::printing);
  prepare(files, "order_4", Start::voided);
  prepare(files, "order_5", Start::printed);
  // Takes no list: it finds the waiting tickets itself and leaves those a till is printing, or has
  // printed, as they are.
  ASSERT_TRUE(outcomeOf(files.repo->cancelPendingPrintJobs()).ok());
  EXPECT_EQ(files.column("order_1", "print_status"), "cancelled");
  EXPECT_EQ(files.column("order_2", "print_status"), "cancelled");
  EXPECT_EQ(files.column("order_3", "print_status"), "printing");
  EXPECT_EQ(files.column("order_4", "print_status"), "cancelled");
  EXPECT_EQ(files.column("order_5", "print_status"), "printed");
  ASSERT_TRUE(outcomeOf(files.repo->cancelPendingPrintJobs()).ok());  // nothing left: still fine
}

// Two tills on one sales file, each with its own connection and repository.
TEST(SalesPrintQueue, AClaimIsTakenOnceAndALateCompletionIsIgnored) {
  PrintFiles files;
  // A second connection to the file the fixture already has open, under another register id. What
  // one till writes reaches the other through the file, as between two devices' processes.
  auto other = std::shared_ptr<LedgerDatabase>(
      LedgerDatabase::open(files.path("real.sqlite"), "1.0.0", "biz_1", "reg_2", false));
  other->setProblemReceiver(files.receiver());
  auto otherRepo = std::make_shared<LocalSalesRepository>("biz_1", false, LedgerFuture::of(other),
                                                          LedgerFuture::of(other));
  const auto o = files.order("order_1");

  EXPECT_TRUE(files.claim(o, "till_1"));
  // The claim was written through the first connection, so this shows that the second repository
  // reads the stored claim before taking the ticket.
  EXPECT_FALSE(files.claim(o, "till_2", otherRepo.get()));
  EXPECT_FALSE(files.claim(o, "till_1"));  // a claim is not taken twice, even by its holder

  // Past the stale-claim time the other till takes it over; the first till's completion is then
  // ignored and the ticket prints once, recorded by the till that holds the claim.
  files.clock().advance(kStale + 1s);
  // 121 seconds have passed against a limit of 120, so the old claim no longer protects the
  // ticket.
  const auto takenOver = files.claim(o, "till_2", otherRepo.get());
  ASSERT_TRUE(takenOver);
  EXPECT_EQ(takenOver->printClaimedByDeviceId, "till_2");
  // Taking over starts a new claim at the present time, so the first till can't win the ticket
  // straight back.
  EXPECT_FALSE(files.claim(o, "till_1"));
  // The late completion counts as ok, so the first till is shown no error; the status check below
  // proves that it wrote nothing.
  ASSERT_TRUE(outcomeOf(files.repo->completePrintJob(o, "till_1")).ok());
  EXPECT_EQ(files.column("order_1", "print_status"), "printing");
  ASSERT_TRUE(outcomeOf(otherRepo->completePrintJob(o, "till_2")).ok());
  EXPECT_EQ(files.column("order_1", "print_status"), "printed");
  EXPECT_EQ(files.column("order_1", "print_completed_by"), "till_2");

  // The repository goes first because it still refers to the ledger that is disposed next.
  otherRepo.reset();
  other->dispose();
}

// Sorts the ids so that a list can be compared by its members alone; newestRequestFirst checks the
// order separately.
std::vector<std::string> idsOf(const std::vector<OrderModel>& orders) {
  std::vector<std::string> ids;
  for (const auto& o : orders) ids.push_back(o.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The comparison is strict, so tickets requested at the same moment may stand in either order.
// That matters here, since several are prepared without moving the clock. A ticket without a
// request time counts as having the default Instant.
bool newestRequestFirst(const std::vector<OrderModel>& orders) {
  return std::is_sorted(orders.begin(), orders.end(), [](const OrderModel& a, const OrderModel& b) {
    return a.printRequestedAt.value_or(Instant()) > b.printRequestedAt.value_or(Instant());
  });
}

// Watches two lists from the start and four more after the clock has moved, to show what the
// 24-hour window does to tickets of each state. settle lets pending changes reach the collected
// values before the last value of a list is read.
TEST(SalesPrintQueue, LiveListsFollowTheTwentyFourHourWindow) {
  PrintFiles files;
  auto jobs = collect(files.repo->watchPrintJobs());
  auto expired = collect(files.repo->watchExpiredPrintJobs());
  prepare(files, "order_printed", Start::printed);
  prepare(files, "order_oldfail", Start::failed);
  prepare(files, "order_old", Start::pending);
  files.settle();
  EXPECT_EQ(idsOf(jobs->values.back()), std::vector<std::string>{"order_old"});

  // A day later nothing has changed yet, so the lists stand until the next change of orders.
  files.clock().advance(25h);
  // The lists are worked out again when orders change, not when time passes, so order_old is still
  // shown at an age of 25 hours. The tickets prepared next are the change that drops it.
  files.settle();
  EXPECT_EQ(idsOf(jobs->values.back()), std::vector<std::string>{"order_old"});
  prepare(files, "order_new", Start::pending);
  prepare(files, "order_fail", Start::failed);
  prepare(files, "order_held", Start::held);
  prepare(files, "order_none", Start::none);
  files.settle();
  // A held ticket has the status "printing", so it is still a job; the failed and the cleared one
  // are not.
  EXPECT_EQ(idsOf(jobs->values.back()), (std::vector<std::string>{"order_held", "order_new"}));
  // The printed and the old failed ticket are just as old, but they aren't waiting any more, so
  // they don't count as expired jobs.
  EXPECT_EQ(idsOf(expired->values.back()), std::vector<std::string>{"order_old"});

  auto failed = collect(files.repo->watchFailedPrintJobs());
  auto held = collect(files.repo->watchHeldPrintJobs());
  auto dayQueue = collect(files.repo->watchPrintQueue(std::string("2025-03-08")));
  auto noDayQueue = collect(files.repo->watchPrintQueue(std::nullopt));
  files.settle();
  // order_oldfail also failed, but it was requested 25 hours ago and falls outside the window.
  EXPECT_EQ(idsOf(failed->values.back()), std::vector<std::string>{"order_fail"});
  EXPECT_EQ(idsOf(held->values.back()), std::vector<std::string>{"order_held"});
  // With a day given, age and state don't matter: the printed ticket and those from 25 hours ago
  // are all there. order_none is left out, as clearing took its request away.
  EXPECT_EQ(idsOf(dayQueue->values.back()),
            (std::vector<std::string>{"order_fail", "order_held", "order_new", "order_old", "order_oldfail",
                                      "order_printed"}));
  EXPECT_TRUE(newestRequestFirst(dayQueue->values.back()));
  // Without a day the printed ticket and the old failure drop out, while order_old stays because
  // it is still waiting, however long ago it was requested.
  EXPECT_EQ(idsOf(noDayQueue->values.back()),
            (std::vector<std::string>{"order_fail", "order_held", "order_new", "order_old"}));

  // A voided held ticket leaves the held list.
  ASSERT_TRUE(outcomeOf(files.repo->voidOrderById("order_held", "Sam", "sent back", std::string("uid_sam"))).ok());
  files.settle();
  EXPECT_TRUE(held->values.back().empty());
  for (const auto* errors : {&jobs->errors, &expired->errors, &failed->errors, &dayQueue->errors}) {
    EXPECT_TRUE(errors->empty());
  }
}

}  // namespace
}  // namespace quorvel::testing
