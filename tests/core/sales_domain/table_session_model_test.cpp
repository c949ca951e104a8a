/*
 * Checks how the open visit of a table is picked from a list of sessions, how a table's status
 * follows from that, and what closing a session changes. openSessionsByTable keeps one open
 * session per table, and liveTableStatus combines that map with the set of reserved tables. The
 * last test covers the closing copy and the business day a session is filed under.
 */
#include "core/errors/exceptions.h"
#include "features/tables/models/open_sessions.h"
#include "core/sales_domain/table_session_model.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Opening times are small microsecond counts, since only their order matters to the tests.
TableSessionModel visit(const char* id, const char* table, std::int64_t openedMicros,
                        TableSessionStatus status = TableSessionStatus::open) {
  TableSessionModel session;
  session.id = id;
  session.tableId = table;
  session.status = status;
  session.openedAt = Instant::fromMicrosSinceEpoch(openedMicros);
  return session;
}

}  // namespace

TEST(OpenSessions, EachTableGetsItsLatestOpenVisit) {
  const std::vector<TableSessionModel> sessions{
      visit("s1", "t1", 100),
      visit("s2", "t1", 300),
      visit("s3", "t1", 500, TableSessionStatus::closed),  // newest, but closed
      visit("s4", "t2", 200),
      visit("s5", "t2", 200),  // same time: the first listed stays
      visit("s6", "t3", 900, TableSessionStatus::closed),
  };
  // Closed visits are left out before the latest is chosen: t1 gets s2, opened at 300, not the
  // closed s3 at 500, and t3 has no entry.
  const auto byTable = openSessionsByTable(sessions);
  ASSERT_EQ(byTable.size(), 2u);
  EXPECT_EQ(byTable.at("t1").id, "s2");
  EXPECT_EQ(byTable.at("t2").id, "s4");
  EXPECT_EQ(activeSessionForTable(sessions, "t1")->id, "s2");
  EXPECT_EQ(activeSessionForTable(sessions, "t3"), std::nullopt);
  EXPECT_EQ(activeSessionForTable({}, "t1"), std::nullopt);

  // t2 is both reserved and in use, and the open visit wins over the reservation. t5 appears
  // nowhere and is available.
  const std::set<std::string> reserved{"t2", "t4"};
  const struct {
    const char* table;
    TableStatus status;
  } statuses[] = {{"t1", TableStatus::occupied}, {"t2", TableStatus::occupied}, {"t3", TableStatus::available},
                  {"t4", TableStatus::reserved}, {"t5", TableStatus::available}};
  for (const auto& s : statuses) EXPECT_EQ(liveTableStatus(byTable, reserved, s.table), s.status) << s.table;
}

TEST(TableSessionModel, ClosingCopyAndFiledDay) {
  TableSessionModel open = visit("session_1", "t1", 100);
  open.note = "window seat";
  open.orderIds = {"order_1"};
  open.total = 12.5;
  open.shiftId = "2024-05-01";
  const Instant closedAt = Instant::fromMicrosSinceEpoch(999);
  // The closing copy sets the status, the closing time and the bill id together, and leaves the
  // source session open.
  const TableSessionModel closed = open.copyWith(closedAt, "bill_session_1");
  EXPECT_EQ(closed.status, TableSessionStatus::closed);
  EXPECT_EQ(closed.closedAt, closedAt);
  EXPECT_EQ(closed.finalBillId, "bill_session_1");
  // Closing again with the same values gives an equal session.
  EXPECT_EQ(closed.copyWith(closedAt, "bill_session_1"), closed);
  // Undoing just those three fields must give back the open session; a fourth field changed by
  // closing would make the comparison fail.
  TableSessionModel reopenedCopy = closed;
  reopenedCopy.status = TableSessionStatus::open;
  reopenedCopy.closedAt.reset();
  reopenedCopy.finalBillId.reset();
  EXPECT_EQ(reopenedCopy, open);  // nothing else changed

  EXPECT_EQ(open.filedDay(), "2024-05-01");
  // An absent day and an empty one are both refused, so a session cannot be filed under an empty
  // name.
  for (const std::optional<std::string>& day : {std::optional<std::string>(), std::optional<std::string>("")}) {
    open.shiftId = day;
    try {
      open.filedDay();
      ADD_FAILURE();
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), "Session session_1 is not filed under a business day.");
    }
  }
  EXPECT_EQ(enumName(TableSessionStatus::closed), "closed");
}
