/*
 * Covers the life of a business day: cashing in opens it, cashing out closes it, and each leaves
 * one event in the ledger. Which day is open is read from those events, and the watchers deliver
 * it anew after a write. A cash in is refused while a day is open or when it dates from before the
 * last one cashed out; a cash out is refused for the wrong day or while tables are open. Refused
 * calls must leave no event behind.
 */
#include "sales_test_support.h"

#include "core/data/sales/no_open_day_exception.h"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

std::int64_t dayEvents(LedgerDatabase& db) {
  return countRows(db, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind IN ('day_cashed_in', 'day_cashed_out')");
}

TEST(SalesDays, NewFileHasNoOpenDayNoCashOutAndNoBlockers) {
  SalesFiles files;
  auto openDay = collect(files.repo->watchOpenDay());
  auto lastOut = collect(files.repo->watchLastCashedOutDay());
  auto blockers = collect(files.repo->watchCashOutBlockers());
  files.settle();
  // One value has arrived and it is empty: having no open day is told to the listener, which
  // differs from hearing nothing.
  ASSERT_EQ(openDay->values.size(), 1u);
  EXPECT_EQ(openDay->values[0], std::nullopt);
  EXPECT_EQ(lastOut->values, std::vector<std::optional<std::string>>{std::nullopt});
  EXPECT_EQ(blockers->values, (std::vector<CashOutBlockers>{CashOutBlockers{0, 0}}));
}

TEST(SalesDays, CashInOpensTheDayAndCashOutClosesIt) {
  SalesFiles files;
  auto openDay = collect(files.repo->watchOpenDay());
  ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  files.settle();
  ASSERT_FALSE(openDay->values.empty());
  const auto open = openDay->values.back();
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(open->id, "2025-03-08");
  EXPECT_EQ(open->cashedInBy, "Sam");
  EXPECT_EQ(open->cashedInAt, Instant::fromMicrosSinceEpoch(kTestStartMicros));
  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM shifts WHERE id = '2025-03-08'"), 1);
  const auto payload = files.real->select("SELECT payload, actor_uid, ref_id FROM fiscal_events WHERE kind = 'day_cashed_in'");
  // The payload is compared as raw text, so key order and spacing count as well as the values.
  EXPECT_EQ(payload.front().text("payload"), R"({"actorName":"Sam","dayId":"2025-03-08","uid":"uid_sam"})");
  EXPECT_EQ(payload.front().text("actor_uid"), "uid_sam");

  ASSERT_TRUE(outcomeOf(files.repo->cashOut("2025-03-08", "Sam", "uid_sam")).ok());
  files.settle();
  EXPECT_EQ(openDay->values.back(), std::nullopt);
  // The search looks strictly before the given day, and 8 March is the nearest one recorded.
  EXPECT_EQ(QCoro::waitFor(files.repo->recordedDayBefore("2025-03-09")), "2025-03-08");
  EXPECT_EQ(dayEvents(*files.real), 2);
}

TEST(SalesDays, CashInAndCashOutRefuseWithTheirTextsAndWriteNothing) {
  struct Case {
    const char* name;
    // These steps run on a fresh file and must succeed before the refused call is made.
    std::vector<std::pair<const char*, const char*>> before;  // ("in"|"out", day)
    const char* op;
    const char* day;
    const char* kind;
    const char* message;
  };
  // The two kinds of refusal differ: friendly ones depend on what the file holds, while argument
  // ones come from the day's text alone, such as 2025-3-8 without its zeros or 2025-02-30, which
  // is no date.
  const std::vector<Case> cases = {
      {"a day already open", {{"in", "2025-03-08"}}, "in", "2025-03-09", "friendly",
       "Sat 8 Mar is already open. Cash it out before cashing in again."},
      {"a day before the last cashed out", {{"in", "2025-03-08"}, {"out", "2025-03-08"}}, "in", "2025-03-07",
       "friendly",
       "This device's date is Fri 7 Mar, but Sat 8 Mar is already cashed out. Correct the device's date and time, "
       "then cash in again."},
      {"no open day", {}, "out", "2025-03-08", "friendly", "No day is open to cash out."},
      {"another day open", {{"in", "2025-03-08"}}, "out", "2025-03-09", "friendly",
       "The open day is Sat 8 Mar, not Sun 9 Mar. Try again."},
      {"cash in of a non-day", {}, "in", "2025-3-8", "argument", "dayId: not a YYYY-MM-DD day"},
      {"cash in of an impossible date", {}, "in", "2025-02-30", "argument", "dayId: not a YYYY-MM-DD day"},
      {"cash in of a path", {}, "in", "../../x", "argument", "dayId: not a YYYY-MM-DD day"},
      {"cash out of a date-time", {{"in", "2025-03-08"}}, "out", "2025-03-08T10:00", "argument",
       "dayId: not a YYYY-MM-DD day"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SalesFiles files;
    for (const auto& [op, day] : c.before) {
      // Wrapped in std::string because == on two char pointers would compare addresses, not
      // letters.
      auto task = std::string(op) == "in" ? files.repo->cashIn(day, "Sam", "uid_sam")
                                          : files.repo->cashOut(day, "Sam", "uid_sam");
      ASSERT_TRUE(outcomeOf(std::move(task)).ok());
    }
    // Counted after the opening steps, so an equal count below means the refused call appended
    // nothing.
    const auto eventsBefore = files.real->eventCount();
    auto task = std::string(c.op) == "in" ? files.repo->cashIn(c.day, "Sam", "uid_sam")
                                          : files.repo->cashOut(c.day, "Sam", "uid_sam");
    const auto outcome = outcomeOf(std::move(task));
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.message.value_or(""), c.message);
    EXPECT_EQ(files.real->eventCount(), eventsBefore);
  }
}

TEST(SalesDays, TheSameDayCanBeCashedInAgainAfterItsCashOut) {
  SalesFiles files;
  ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  ASSERT_TRUE(outcomeOf(files.repo->cashOut("2025-03-08", "Sam", "uid_sam")).ok());
  // A day earlier than the last one cashed out is refused, but that same day may open again. It
  // reuses its shifts row, so the count stays at 1.
  EXPECT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Ann", "uid_ann")).ok());
  EXPECT_EQ(LocalSalesRepository::openDayId(*files.real), "2025-03-08");
  EXPECT_EQ(countRows(*files.real, "SELECT COUNT(*) AS n FROM shifts"), 1);
}

TEST(SalesDays, TrainingRepositoryRefusesCashInAndOutBeforeOpeningAnyFile) {
  SalesFiles files;
  // Files that never open: a refusal that waited for them would never arrive.
  LocalSalesRepository training("biz_1", true, LedgerFuture::never(), LedgerFuture::never());
  EXPECT_EQ(outcomeOf(training.cashIn("2025-03-08", "Sam", "uid_sam")).message, "Leave training mode to cash in.");
  EXPECT_EQ(outcomeOf(training.cashOut("2025-03-08", "Sam", "uid_sam")).message, "Leave training mode to cash out.");
}

TEST(SalesDays, CashOutBlockersCountTablesOnceAndTakeoutTickets) {
  struct Case {
    CashOutBlockers blockers;
    std::optional<std::string> refusal;
  };
  // Open tables come first: with 2 tables and 5 takeouts only the tables are named. One takeout
  // gets the singular text, three the plural.
  const std::vector<Case> cases = {
      {{0, 0}, std::nullopt},
      {{2, 5}, "Close the open tables to cash out."},
      {{0, 1}, "1 takeout order not collected. Mark it collected or void it."},
      {{0, 3}, "3 takeout orders not collected. Mark them collected or void them."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.blockers.refusal(), c.refusal);

  SalesFiles files;
  ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  // Two visits of one table count one table.
  ASSERT_TRUE(outcomeOf(files.repo->attachOrder(dineInOrder("order_1", "T1", {{"Soup", 1, 4.5}}),
                                                newVisit("session_1", "table_1")))
                  .ok());
  ASSERT_TRUE(outcomeOf(files.repo->attachOrder(dineInOrder("order_2", "T1", {{"Soup", 1, 4.5}}),
                                                newVisit("session_2", "table_1")))
                  .ok());
  EXPECT_EQ(LocalSalesRepository::cashOutBlockers(*files.real), (CashOutBlockers{1, 0}));
  const auto outcome = outcomeOf(files.repo->cashOut("2025-03-08", "Sam", "uid_sam"));
  EXPECT_EQ(outcome.message, "Close the open tables to cash out.");
  // A refused cash out leaves the day open, so the table can be closed and the cash out tried
  // again.
  EXPECT_EQ(LocalSalesRepository::openDayId(*files.real), "2025-03-08");
}

TEST(SalesDays, RecordedDaysStepThroughTheFileInOrder) {
  SalesFiles files;
  // The days go in ascending order, as a cash in earlier than the last day cashed out would be
  // refused.
  for (const char* day : {"2025-03-01", "2025-03-05", "2025-03-08"}) {
    ASSERT_TRUE(outcomeOf(files.repo->cashIn(day, "Sam", "uid_sam")).ok());
    ASSERT_TRUE(outcomeOf(files.repo->cashOut(day, "Sam", "uid_sam")).ok());
  }
  EXPECT_EQ(QCoro::waitFor(files.repo->recordedDayBefore("2025-03-01")), std::nullopt);
  EXPECT_EQ(QCoro::waitFor(files.repo->recordedDayBefore("2025-03-08")), "2025-03-05");
  EXPECT_EQ(QCoro::waitFor(files.repo->recordedDayAfter("2025-03-01")), "2025-03-05");
  EXPECT_EQ(QCoro::waitFor(files.repo->recordedDayAfter("2025-03-08")), std::nullopt);
  // 2 March was never recorded itself; the search needs no match and steps to the next day held, 5
  // March.
  EXPECT_EQ(QCoro::waitFor(files.repo->recordedDayAfter("2025-03-02")), "2025-03-05");
}

TEST(SalesDays, ACashInNamingNoActorStillOpensTheDayAndAnUnreadableDayFailsTheRead) {
  SalesFiles files;
  // A cash-in written past the repository, as a damaged file might hold it.
  files.real->transaction([&] {
    // Calling appendEvent() directly skips the repository's checks and leaves out the actor name
    // and uid that cashIn() writes to the payload.
    files.real->appendEvent(std::string("uid_sam"), "day_cashed_in", nlohmann::ordered_json{{"dayId", "2025-03-08"}},
                            "2025-03-08");
  });
  auto openDay = collect(files.repo->watchOpenDay());
  files.settle();
  ASSERT_EQ(openDay->values.size(), 1u);
  EXPECT_EQ(openDay->values[0]->id, "2025-03-08");
  EXPECT_EQ(openDay->values[0]->cashedInBy, std::nullopt);  // the payload names no actor

  // A cash in whose day cannot be read fails the read: the screen sees the read failure.
  files.real->transaction([&] {
    // The payload is empty and the last argument, someday, is no date, so neither gives a day.
    files.real->appendEvent(std::string("uid_sam"), "day_cashed_in", nlohmann::ordered_json::object(), "someday");
  });
  files.settle();
  ASSERT_EQ(openDay->errors.size(), 1u);
  EXPECT_EQ(openDay->errors[0], "Couldn't read sales records.");
  ASSERT_FALSE(files.reports.empty());
  EXPECT_EQ(files.reports.back().context, "open day: query");
  EXPECT_EQ(files.reports.back().message, "a Cash in event with no day");
  // The listener gets a plain text for the screen, while the report keeps the cause. cashIn() has
  // to read the open day too, so it fails with that cause instead of opening another day.
  EXPECT_EQ(outcomeOf(files.repo->cashIn("2025-03-09", "Sam", "uid_sam")).message, "a Cash in event with no day");
}

}  // namespace
}  // namespace quorvel::testing
