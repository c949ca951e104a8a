/*
 * Exercises the export of sales records and the acceptance of the records notice against ledger
 * files opened by the SalesFiles fixture. An export takes two steps: exportRecords builds a sheet
 * per day and writes no event, then recordExport appends an export event with the days and the
 * event count, and the next choice of changed days goes by the newest such event that can be read.
 * Tests that need a finished day start from TwoDays, and tests of damaged history insert events
 * straight into the table. The notice tests watch a status that follows from the acceptance
 * events. Watched values are read after settle().
 */
#include "sales_test_support.h"

#include "core/data/sales/sales_csv_builder.h"
#include "core/ledger/ledger_event_hash.h"
#include "core/ledger/ledger_time.h"
#include "support/started_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An event as another tool would have left it, past the repository's writer (to damage payloads).
void appendRawEvent(LedgerDatabase& db, const std::string& kind, const std::string& payload) {
  // Takes the seq after the last one, so the raw row is the newest event of its kind. The hash
  // columns hold the literals x and y, not values computed from the row. Kind and payload are
  // pasted between single quotes, so a caller has to pass text without a single quote.
  const std::int64_t seq = db.lastSeq() + 1;
  execRaw(db, "INSERT INTO fiscal_events (seq, kind, occurred_at, register_id, actor_uid, ref_id, payload, prev_hash, "
              "hash) VALUES (" + std::to_string(seq) + ", '" + kind + "', '2025-03-08T12:00:00.000000Z', 'reg_1', "
              "'uid_x', 'ref', '" + payload + "', 'x', 'y')");
}

// The newest event is the one with the highest seq. With no such event the result is a JSON null,
// which equals no map a test compares it with; a payload that is not JSON throws.
nlohmann::json lastEventPayload(LedgerDatabase& db, const std::string& kind) {
  const auto rows = db.select("SELECT payload FROM fiscal_events WHERE kind = ? ORDER BY seq DESC LIMIT 1", {kind});
  return rows.empty() ? nlohmann::json() : nlohmann::json::parse(rows.front().text("payload"));
}

// Counts by kind alone and never reads the payload, so a damaged event counts like a sound one.
std::int64_t eventsOf(LedgerDatabase& db, const std::string& kind) {
  return countRows(db, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind = '" + kind + "'");
}

// Day 2025-03-07 holds a paid table and is cashed out; 2025-03-08 is cashed in with an open order.
struct TwoDays : SalesFiles {
  // EXPECT and not ASSERT, because the fatal macros contain a return that a constructor can't
  // hold. A failed step is reported and the steps after it still run.
  TwoDays() {
    EXPECT_TRUE(outcomeOf(repo->cashIn("2025-03-07", "Sam", "uid_sam")).ok());
    const auto fish = dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}});
    // The bill and the closed copy below are built from the visit that attachOrder returns, not
    // from the one passed in.
    const auto visit = QCoro::waitFor(repo->attachOrder(fish, newVisit("session_1", "table_4")));
    const auto bill = billFor(visit, {fish});
    EXPECT_TRUE(outcomeOf(repo->createOrUpdateBill(bill, {fish}, "2025-03-07")).ok());
    // Payment and closing go through one call, which takes the closed state as an argument; visit
    // itself stays as it was attached.
    auto closed = visit;
    closed.status = TableSessionStatus::closed;
    QCoro::waitFor(repo->markBillPaidAndClose(std::string("Sam"), bill, {fish}, std::nullopt, PaymentMethod::card,
                                              closed, "2025-03-07", std::string("uid_sam")));
    EXPECT_TRUE(outcomeOf(repo->cashOut("2025-03-07", "Sam", "uid_sam")).ok());
    // Comes after the first day's cash out. No order is attached after it, so 2025-03-08 holds a
    // cash in and nothing else.
    EXPECT_TRUE(outcomeOf(repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  }
  // Builds an export of the changed days and drops it without recording it, so calling this any
  // number of times leaves the next answer as it was.
  std::vector<std::string> exportedDays() {
    std::vector<std::string> days;
    for (const auto& sheet : QCoro::waitFor(repo->exportRecords(false)).sheets) days.push_back(sheet.dayId);
    return days;
  }
  // Derived from the real file's genesis hash; the training file has its own.
  std::string chainId() { return ledgerChainId(real->genesisHash()); }
};

TEST(SalesRecordsExport, FirstExportWritesEveryChangedDayAndRecordingItClearsThem) {
  TwoDays files;
  // Collected before the first export, so one list shows the status both before and after the
  // export is recorded.
  auto status = collect(files.repo->watchExportStatus());
  files.settle();
  ASSERT_FALSE(status->values.empty());
  EXPECT_EQ(status->values.back().lastExportAt, std::nullopt);
  // 2025-03-08 has only a cash in: nothing of it to save yet.
  EXPECT_THAT(status->values.back().changedDays, ElementsAre("2025-03-07"));

  const auto exported = QCoro::waitFor(files.repo->exportRecords(false));
  EXPECT_FALSE(exported.training);
  // seq runs from 1 without a gap here, so the number of events equals the last seq.
  EXPECT_EQ(exported.eventCount, files.real->lastSeq());
  ASSERT_EQ(exported.sheets.size(), 1u);
  EXPECT_EQ(exported.sheets[0].dayId, "2025-03-07");
  EXPECT_EQ(exported.sheets[0].chainId, files.chainId());
  // The same builder runs on the same unchanged ledger, so the export has to hand on its text
  // character for character.
  EXPECT_EQ(exported.sheets[0].text, buildSalesCsv(*files.real, "2025-03-07"));
  EXPECT_EQ(eventsOf(*files.real, "export"), 0);  // building records nothing

  // Moves the clock between building and recording. lastExportAt must show the hour at which the
  // export was recorded, not the one at which its sheets were built.
  files.clock().advance(1h);
  const Instant exportedAt = files.clock().now();
  ASSERT_TRUE(outcomeOf(files.repo->recordExport(exported, "uid_owner")).ok());
  const auto event = files.real->select("SELECT actor_uid, ref_id, payload FROM fiscal_events WHERE kind = 'export'");
  ASSERT_EQ(event.size(), 1u);
  EXPECT_EQ(event[0].text("actor_uid"), "uid_owner");
  EXPECT_EQ(event[0].text("ref_id"), "biz_1");
  // Compared as text, so the key order counts too: days, then eventCount. The number is the one
  // taken at the build, so the export event does not count itself.
  EXPECT_EQ(event[0].text("payload"), "{\"days\":[\"2025-03-07\"],\"eventCount\":" +
                                          std::to_string(exported.eventCount) + "}");

  files.settle();
  EXPECT_EQ(status->values.back().lastExportAt, exportedAt);
  EXPECT_THAT(status->values.back().changedDays, IsEmpty());
  EXPECT_THAT(files.exportedDays(), IsEmpty());

  // Asked for every day, the export writes each day with a sale or a cash out.
  std::vector<std::string> allDays;
  for (const auto& sheet : QCoro::waitFor(files.repo->exportRecords(true)).sheets) allDays.push_back(sheet.dayId);
  // 2025-03-08 stays out even when every day is asked for, since a cash in is neither a sale nor a
  // cash out.
  EXPECT_THAT(allDays, ElementsAre("2025-03-07"));
}

TEST(SalesRecordsExport, ALaterVoidMakesItsDayChangedAgain) {
  SalesFiles files;
  ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  QCoro::waitFor(files.repo->attachOrder(dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}}), newVisit("session_1", "table_4")));
  // The attached order already makes its day changed, so that export is recorded first. The empty
  // result on the next line then proves that whatever shows up later comes from the void.
  ASSERT_TRUE(outcomeOf(files.repo->recordExport(QCoro::waitFor(files.repo->exportRecords(false)), "uid_sam")).ok());
  EXPECT_THAT(QCoro::waitFor(files.repo->exportRecords(false)).sheets, IsEmpty());

  QCoro::waitFor(files.repo->voidOrderById("order_1", std::string("Sam"), "Wrong table", std::string("uid_sam")));
  const auto again = QCoro::waitFor(files.repo->exportRecords(false));
  ASSERT_EQ(again.sheets.size(), 1u);
  EXPECT_EQ(again.sheets[0].dayId, "2025-03-08");
  // The order was written before the recorded export, yet the day's sheet is built anew and
  // carries the order's present status.
  EXPECT_THAT(again.sheets[0].text, ::testing::HasSubstr(",order_1,voided,"));
}

TEST(SalesRecordsExport, AnExportWithNothingChangedIsStillRecorded) {
  SalesFiles files;
  const auto exported = QCoro::waitFor(files.repo->exportRecords(false));
  EXPECT_THAT(exported.sheets, IsEmpty());
  ASSERT_TRUE(outcomeOf(files.repo->recordExport(exported, "uid_sam")).ok());
  // A new file holds one event before anything is sold, hence an eventCount of 1 beside an empty
  // list of days.
  EXPECT_EQ(lastEventPayload(*files.real, "export"), nlohmann::json::parse(R"({"days": [], "eventCount": 1})"));
}

TEST(SalesRecordsExport, AnUnreadableExportEventFallsBackToTheOneBefore) {
  struct Case {
    const char* name;
    const char* payload;
    // A part of the message the problem receiver must get for this payload.
    const char* reported;
  };
  // Each payload fails at a different step: it can't be parsed, it lacks the count, or its count
  // has the wrong type. The text "99" is not converted to a number, so it gives the same message
  // as a missing count.
  const Case cases[] = {
      {"not JSON", "not json", "payload is not a JSON map"},
      {"no count", R"({"days":[]})", "has no event count"},
      {"count as text", R"({"days":[],"eventCount":"99"})", "has no event count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file for each case, because the number of reports is checked per open file.
    TwoDays files;
    ASSERT_TRUE(outcomeOf(files.repo->recordExport(QCoro::waitFor(files.repo->exportRecords(false)), "uid_sam")).ok());
    // Lands after the readable export and is therefore the first one the search meets. Its seq is
    // read on the next line, before anything else can be appended.
    appendRawEvent(*files.real, "export", c.payload);
    const std::string damagedSeq = std::to_string(files.real->lastSeq());

    // The readable export before it still counts: nothing has changed since.
    EXPECT_THAT(files.exportedDays(), IsEmpty());
    auto status = collect(files.repo->watchExportStatus());
    files.settle();
    ASSERT_FALSE(status->values.empty());
    EXPECT_THAT(status->values.back().changedDays, IsEmpty());
    ASSERT_EQ(files.reports.size(), 1u);  // once per open file, however often it is read
    EXPECT_EQ(files.reports[0].context, "ledger export event: " + damagedSeq);
    EXPECT_THAT(files.reports[0].message, ::testing::HasSubstr("export event " + damagedSeq));
    EXPECT_THAT(files.reports[0].message, ::testing::HasSubstr(c.reported));
  }
}

TEST(SalesRecordsExport, WithoutAnyReadableExportEveryChangedDayIsWrittenAgain) {
  TwoDays files;
  // The damaged event is the only export in the file. With none before it to fall back to, the
  // changed days are those of a first export.
  appendRawEvent(*files.real, "export", "not json");
  EXPECT_THAT(files.exportedDays(), ElementsAre("2025-03-07"));
}

TEST(SalesRecordsExport, TheTrainingFileExportsItsOwnSheets) {
  SalesFiles files;
  // Only the real repository is cashed in. The training order is still filed under 2025-03-08, the
  // real file's open day.
  ASSERT_TRUE(outcomeOf(files.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
  QCoro::waitFor(
      files.trainingRepo->attachOrder(dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}}), newVisit("session_1", "table_4")));

  EXPECT_THAT(QCoro::waitFor(files.repo->exportRecords(false)).sheets, IsEmpty());
  const auto exported = QCoro::waitFor(files.trainingRepo->exportRecords(false));
  EXPECT_TRUE(exported.training);
  ASSERT_EQ(exported.sheets.size(), 1u);
  const auto& sheet = exported.sheets[0];
  EXPECT_TRUE(sheet.training);
  EXPECT_EQ(sheet.chainId, ledgerChainId(files.training->genesisHash()));
  // TRAINING stands in both the file name and the folder. The folder also splits the day:
  // 2025-03-08 gives 2025 and then 03 March.
  EXPECT_EQ(sheet.fileName().toStdString(), "TRAINING-2025-03-08-sales-" + sheet.chainId + ".csv");
  EXPECT_EQ(sheet.folder(runningInProduction()), QStringLiteral("Quorvel Sales Data/TRAINING/2025/03 March"));

  ASSERT_TRUE(outcomeOf(files.trainingRepo->recordExport(exported, "uid_sam")).ok());
  EXPECT_EQ(eventsOf(*files.training, "export"), 1);
  EXPECT_EQ(eventsOf(*files.real, "export"), 0);
}

TEST(SalesRecordsExport, FailuresPassOnAndRecordNothing) {
  // A file that could not be opened.
  auto broken = std::make_shared<LocalSalesRepository>(
      "biz_1", false, LedgerFuture::failed(CaughtError::of(FriendlyMessageException("The sales file is damaged."))),
      LedgerFuture::never());
  auto outcome = outcomeOf(broken->exportRecords(false));
  EXPECT_EQ(outcome.message, "The sales file is damaged.");
  // An empty export is enough, since the failure to open the file is what comes back.
  outcome = outcomeOf(broken->recordExport(RecordsExport{}, "uid_sam"));
  EXPECT_EQ(outcome.message, "The sales file is damaged.");

  // A file closed while the export gives way between its sheets.
  TwoDays files;
  // The second day now has a sale as well, so the export has two sheets and a pause between them
  // in which the file can be closed.
  QCoro::waitFor(files.repo->attachOrder(dineInOrder("order_2", "T5", {{"Tea", 1, 2.0}}), newVisit("session_2", "table_5")));
  auto running = files.repo->exportRecords(false);  // builds 2025-03-07, then waits for the event loop
  // The export is suspended at this point. outcomeOf lets it go on, and it has to notice the
  // closed file and end with an error of its own.
  files.real->dispose();
  outcome = outcomeOf(std::move(running));
  EXPECT_EQ(outcome.kind, "state");
  EXPECT_EQ(outcome.message, "The sales file was closed during the export.");
}

TEST(SalesRecordsNotice, ANewFileNeedsTheNoticeAndOneAcceptanceSettlesIt) {
  SalesFiles files;
  auto notice = collect(files.repo->watchRecordsNotice());
  files.settle();
  ASSERT_FALSE(notice->values.empty());
  EXPECT_EQ(notice->values.back(), RecordsNotice::required);

  ASSERT_TRUE(outcomeOf(files.repo->acceptRecordsNotice(4, "uid_owner")).ok());
  // The same acceptance again: it succeeds, and the single row found below shows that it added no
  // event.
  ASSERT_TRUE(outcomeOf(files.repo->acceptRecordsNotice(4, "uid_owner")).ok());
  files.settle();
  EXPECT_EQ(notice->values.back(), RecordsNotice::accepted);
  const auto events = files.real->select("SELECT actor_uid, ref_id, payload FROM fiscal_events WHERE kind = 'acceptance'");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text("actor_uid"), "uid_owner");
  EXPECT_EQ(events[0].text("ref_id"), "uid_owner");
  EXPECT_EQ(events[0].text("payload"), R"({"noticeVersion":4,"uid":"uid_owner"})");

  // Only the notice this till shows can be accepted.
  EXPECT_EQ(outcomeOf(files.repo->acceptRecordsNotice(3, "uid_owner")).kind, "argument");
  // Still the one event from before, so the refused version 3 wrote nothing.
  EXPECT_EQ(eventsOf(*files.real, "acceptance"), 1);
}

TEST(SalesRecordsNotice, OnlyAnAcceptanceOfTheCurrentNoticeOrLaterCounts) {
  struct Case {
    const char* payload;
    RecordsNotice notice;
    // Counts the raw event too: 2 means that accepting added an event, 1 that the file already
    // held this acceptance.
    std::int64_t eventsAfterAccepting;
  };
  const Case cases[] = {
      {R"({"noticeVersion":3,"uid":"u"})", RecordsNotice::required, 2},
      {R"({"noticeVersion":5,"uid":"u"})", RecordsNotice::accepted, 2},  // a version 5 does not stop a new 4
      {R"({"noticeVersion":4,"uid":"u"})", RecordsNotice::accepted, 1},
      {"not json", RecordsNotice::required, 2},
      {R"({"uid":"u"})", RecordsNotice::required, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    SalesFiles files;
    appendRawEvent(*files.real, "acceptance", c.payload);
    auto notice = collect(files.repo->watchRecordsNotice());
    files.settle();
    ASSERT_FALSE(notice->values.empty());
    EXPECT_EQ(notice->values.back(), c.notice);
    // The status and the write ask different questions. The status is satisfied by version 4 or
    // later, while the write looks for version 4 itself, so after a version 5 it still adds an
    // event.
    ASSERT_TRUE(outcomeOf(files.repo->acceptRecordsNotice(4, "uid_owner")).ok());
    EXPECT_EQ(eventsOf(*files.real, "acceptance"), c.eventsAfterAccepting);
  }
}

TEST(SalesRecordsNotice, AFileThatReplacedAHeldOneIsOwedByTheOwner) {
  SalesFiles files;
  // Opened with a LedgerReplacement, the new file records what it took over from, and that turns
  // the notice from required into owedByOwner.
  auto replacement = std::shared_ptr<LedgerDatabase>(
      LedgerDatabase::open(files.path("replacement.sqlite"), "1.0.0", "biz_1", "reg_1", false,
                           LedgerReplacement{"ledger-2025-03-01-101500.sqlite", "Olivia", "uid_owner"}));
  replacement->setProblemReceiver(files.receiver());
  auto repo = std::make_shared<LocalSalesRepository>("biz_1", false, LedgerFuture::of(replacement),
                                                     LedgerFuture::of(replacement));
  auto notice = collect(repo->watchRecordsNotice());
  files.settle();
  ASSERT_FALSE(notice->values.empty());
  EXPECT_EQ(notice->values.back(), RecordsNotice::owedByOwner);
  ASSERT_TRUE(outcomeOf(repo->acceptRecordsNotice(4, "uid_owner")).ok());
  files.settle();
  EXPECT_EQ(notice->values.back(), RecordsNotice::accepted);
  // Taken down from the outside in: the watcher, then the repository, then the file, so that
  // nothing is still watching when the file is disposed of.
  notice.reset();
  repo.reset();
  replacement->dispose();
}

}  // namespace
}  // namespace quorvel::testing
