/*
 * Checks the rules that the schema enforces inside SQLite by running plain SQL against a seeded
 * sales file. Both tests build that file with seededFile and send their statements through
 * runLedgerTransaction. The first test walks kRefusals on one shared file and expects the
 * constraint error, the rule's own text and unchanged rows. The second gives each permitted change
 * its own copy of the seed, because those changes commit. The statements name seeded ids, so
 * editing a seed row can alter which rule answers.
 */
#include "core/errors/error_types.h"
#include "core/ledger/ledger_schema.h"
#include "core/ledger/ledger_transaction.h"
#include "core/platform/sqlite_database.h"
#include "ledger_test_files.h"

#include <QFile>

#include <gmock/gmock.h>

using namespace quorvel;
using quorvel::testing::dumpLedgerRows;
using quorvel::testing::LedgerTestFolder;
using ::testing::HasSubstr;

namespace {

// A sales file holding one row in every state the rules tell apart. Events are written raw: the
// rules look at seq numbers only, never at hashes.
constexpr const char* kSeed = R"SQL(
INSERT INTO ledger_meta VALUES ('businessId', 'biz_1');
INSERT INTO fiscal_events VALUES (1, 'genesis', 't', 'dev', NULL, 'biz_1', '{}', 'p', 'h1');
INSERT INTO fiscal_events VALUES (2, 'order_submitted', 't', 'dev', 'u', 'o', '{}', 'h1', 'h2');
INSERT INTO fiscal_events VALUES (3, 'takeout_paid', 't', 'dev', 'u', 'o', '{}', 'h2', 'h3');
INSERT INTO fiscal_events VALUES (4, 'order_voided', 't', 'dev', 'u', 'o', '{}', 'h3', 'h4');
INSERT INTO fiscal_events VALUES (5, 'bill_paid', 't', 'dev', 'u', 'b', '{}', 'h4', 'h5');
INSERT INTO shifts VALUES ('2025-03-07', 't');
INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq)
  VALUES ('dine', '2025-03-07', 's_open', '{}', 'submitted', 2);
INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq, paid_seq, session_bill_id)
  VALUES ('paid_dine', '2025-03-07', 's_closed', '{}', 'paid', 2, 5, 'b_paid');
INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq, paid_seq, fulfilment, paid_by_uid)
  VALUES ('placed', '2025-03-07', '', '{}', 'paid', 3, 3, 'placed', 'u');
INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq, paid_seq, fulfilment)
  VALUES ('ready', '2025-03-07', '', '{}', 'paid', 3, 3, 'ready');
INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq, paid_seq, fulfilment)
  VALUES ('collected', '2025-03-07', '', '{}', 'paid', 3, 3, 'collected');
INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq)
  VALUES ('voided', '2025-03-07', 's_closed', '{}', 'submitted', 2);
UPDATE orders SET status = 'cancelled', void_seq = 4, void_reason = 'wrong dish' WHERE id = 'voided';
INSERT INTO sessions (id, shift_id, table_id, status, opened_at) VALUES ('s_open', '2025-03-07', 't1', 'open', 't');
INSERT INTO sessions (id, shift_id, table_id, status, opened_at) VALUES ('s_empty', '2025-03-07', 't2', 'open', 't');
INSERT INTO sessions (id, shift_id, table_id, status, opened_at, closed_at)
  VALUES ('s_closed', '2025-03-07', 't3', 'closed', 't', 't');
INSERT INTO bills (id, shift_id, session_id, body, settlement_status)
  VALUES ('b_unpaid', '2025-03-07', 's_open', '{}', 'unpaid');
INSERT INTO bills (id, shift_id, session_id, body, settlement_status, paid_seq, paid_at, payment_method)
  VALUES ('b_paid', '2025-03-07', 's_closed', '{}', 'paid', 5, 't', 'cash');
)SQL";

// Builds the seeded file inside the caller's folder and hands back only its path. The connection
// is local and ends on return, so each test opens its own. The folder must outlive the use of the
// path, since its QTemporaryDir removes the directory when destroyed.
QString seededFile(const LedgerTestFolder& folder) {
  const QString path = folder.path();
  auto db = SqliteDatabase::open(path);
  applyLedgerSchema(db);
  // The order inside the seed matters. The events go in first, as seq 1 to 5 without a gap,
  // because an order that names an event not yet there is refused. The row 'voided' starts as
  // submitted and is then updated to cancelled with void_seq 4, since inserting a cancelled order
  // directly is refused. Seq 6 stays free for the export event among the allowed moves.
  db.exec(kSeed);
  return path;
}

// Pairs a forbidden statement with the rule that must stop it. A pair proves its rule only while
// the seeded row it names exists in the expected state: SQLite triggers fire per row, so an UPDATE
// or DELETE whose WHERE matches nothing would simply succeed.
struct Refusal {
  // Some statements assign the value already there, such as shift_id = shift_id on 'dine', and
  // must still be refused: those rules react to the column being assigned, not to a difference in
  // value. The OR REPLACE and OR IGNORE forms matter because SQLite's conflict handling could
  // otherwise swap or skip a row without an error. For events, with seq 5 as the last, 7 leaves a
  // gap, 5 and 1 repeat, and leaving seq out is refused too.
  const char* sql;
  // Where a statement breaks more than one rule, this pins down which one answers. Moving 'voided'
  // to the status 'open' must report the illegal status move, not a failed CHECK, while inserting
  // an order as 'draft' does reach the CHECK. Making 'placed' ready and cancelled in one UPDATE
  // must report the fulfilment move. Reordering triggers can therefore fail a case even though the
  // change is still refused.
  const char* message;
};

// One statement per rule (several where a rule has several ways in), with the text it must give.
const Refusal kRefusals[] = {
    {"UPDATE ledger_meta SET value = 'biz_2'", "ledger_meta is append-only"},
    {"DELETE FROM ledger_meta", "ledger_meta is append-only"},
    {"INSERT OR REPLACE INTO ledger_meta VALUES ('businessId', 'biz_2')", "ledger_meta is append-only"},
    {"UPDATE fiscal_events SET payload = '{\"x\":1}' WHERE seq = 2", "fiscal_events is append-only"},
    {"DELETE FROM fiscal_events WHERE seq = 5", "fiscal_events is append-only"},
    {"INSERT INTO fiscal_events VALUES (7, 'k', 't', 'd', NULL, 'r', '{}', 'h5', 'h7')", "fiscal_events sequence gap"},
    {"INSERT INTO fiscal_events VALUES (5, 'k', 't', 'd', NULL, 'r', '{}', 'h4', 'hx')", "fiscal_events sequence gap"},
    {"INSERT OR REPLACE INTO fiscal_events VALUES (1, 'k', 't', 'd', NULL, 'r', '{}', 'p', 'hx')",
     "fiscal_events sequence gap"},
    {"INSERT INTO fiscal_events (kind, occurred_at, register_id, ref_id, payload, prev_hash, hash) "
     "VALUES ('k', 't', 'd', 'r', '{}', 'h5', 'hx')",
     "fiscal_events sequence gap"},
    {"UPDATE shifts SET opened_at = 'later'", "shifts are frozen"},
    {"DELETE FROM shifts", "a day cannot be deleted"},
    {"INSERT OR REPLACE INTO shifts VALUES ('2025-03-07', 'later')", "a day cannot be replaced"},
    {"INSERT OR IGNORE INTO shifts VALUES ('2025-03-07', 'later')", "a day cannot be replaced"},
    {"UPDATE orders SET body = '{\"total\":0}' WHERE id = 'dine'", "order identity is frozen"},
    {"UPDATE orders SET shift_id = shift_id WHERE id = 'dine'", "order identity is frozen"},
    {"UPDATE orders SET submit_seq = 3 WHERE id = 'dine'", "order identity is frozen"},
    {"DELETE FROM orders WHERE id = 'voided'", "an order cannot be deleted"},
    {"INSERT OR REPLACE INTO orders (id, shift_id, session_id, body, status, submit_seq) "
     "VALUES ('dine', '2025-03-07', 's_open', '{}', 'submitted', 2)",
     "an order cannot be replaced"},
    {"INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq) "
     "VALUES ('n', '2025-03-07', 's', '{}', 'paid', 2)",
     "an order row must name its events"},
    {"INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq, paid_seq) "
     "VALUES ('n', '2025-03-07', 's', '{}', 'paid', 2, 99)",
     "an order row must name its events"},
    {"INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq, paid_seq) "
     "VALUES ('n', '2025-03-07', 's', '{}', 'submitted', 2, 3)",
     "an order row must name its events"},
    {"INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq) "
     "VALUES ('n', '2025-03-07', 's', '{}', 'submitted', 99)",
     "an order row must name its events"},
    {"INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq, void_seq) "
     "VALUES ('n', '2025-03-07', 's', '{}', 'cancelled', 2, 4)",
     "an order row must name its events"},
    {"INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq, void_seq) "
     "VALUES ('n', '2025-03-07', 's', '{}', 'submitted', 2, 4)",
     "an order row must name its events"},
    {"UPDATE orders SET status = 'submitted' WHERE id = 'voided'", "illegal order status move"},
    {"UPDATE orders SET status = 'submitted' WHERE id = 'paid_dine'", "illegal order status move"},
    {"UPDATE orders SET status = 'cancelled', void_seq = 4 WHERE id = 'paid_dine'", "illegal order status move"},
    {"UPDATE orders SET status = 'paid' WHERE id = 'dine'", "a paid order must name its payment event"},
    {"UPDATE orders SET status = 'paid', paid_seq = 99 WHERE id = 'dine'", "a paid order must name its payment event"},
    {"UPDATE orders SET status = 'cancelled' WHERE id = 'dine'", "a voided order must name its void event"},
    {"UPDATE orders SET status = 'cancelled', void_seq = 99 WHERE id = 'dine'",
     "a voided order must name its void event"},
    {"UPDATE orders SET void_reason = 'other reason' WHERE id = 'voided'", "void audit trail is frozen"},
    {"UPDATE orders SET voided_by_name = 'Ann' WHERE id = 'dine'", "void audit trail is frozen"},
    {"UPDATE orders SET paid_by_name = 'Ann' WHERE id = 'placed'", "payment audit trail is frozen"},
    {"UPDATE orders SET paid_by_uid = NULL WHERE id = 'placed'", "payment audit trail is frozen"},
    {"UPDATE orders SET session_bill_id = 'b_other' WHERE id = 'paid_dine'", "a settled order keeps its bill"},
    {"UPDATE orders SET session_bill_id = NULL WHERE id = 'paid_dine'", "a settled order keeps its bill"},
    {"UPDATE orders SET print_status = print_status WHERE id = 'voided'", "the print job of a voided order is frozen"},
    {"UPDATE orders SET print_copies_done = 1 WHERE id = 'voided'", "the print job of a voided order is frozen"},
    {"UPDATE orders SET fulfilment = 'ready' WHERE id = 'dine'", "illegal fulfilment move"},
    {"UPDATE orders SET fulfilment = 'placed' WHERE id = 'paid_dine'", "illegal fulfilment move"},
    {"UPDATE orders SET fulfilment = 'ready' WHERE id = 'collected'", "illegal fulfilment move"},
    {"UPDATE orders SET fulfilment = 'collected' WHERE id = 'placed'", "illegal fulfilment move"},
    {"UPDATE orders SET fulfilment = NULL WHERE id = 'placed'", "illegal fulfilment move"},
    {"UPDATE orders SET fulfilment = 'ready', status = 'cancelled', void_seq = 4 WHERE id = 'placed'",
     "illegal fulfilment move"},
    {"UPDATE sessions SET table_id = 't9' WHERE id = 's_open'", "session identity is frozen"},
    {"UPDATE sessions SET opened_at = opened_at WHERE id = 's_open'", "session identity is frozen"},
    {"DELETE FROM sessions WHERE id = 's_closed'", "a session cannot be deleted"},
    {"INSERT OR REPLACE INTO sessions (id, shift_id, table_id, status, opened_at) "
     "VALUES ('s_closed', '2025-03-07', 't3', 'open', 't')",
     "a session cannot be replaced"},
    {"UPDATE sessions SET note = 'window seat' WHERE id = 's_closed'", "a closed session is frozen"},
    {"UPDATE sessions SET status = 'closed' WHERE id = 's_empty'", "a session closes at a time"},
    {"UPDATE sessions SET status = 'closed', closed_at = 't' WHERE id = 's_open'",
     "a table still holding unpaid orders cannot be closed"},
    {"UPDATE bills SET session_id = 's_empty' WHERE id = 'b_unpaid'", "bill identity is frozen"},
    {"UPDATE bills SET body = '{\"discount\":10}' WHERE id = 'b_paid'", "a paid bill is frozen"},
    {"DELETE FROM bills WHERE id = 'b_unpaid'", "a bill cannot be deleted"},
    {"INSERT OR REPLACE INTO bills (id, shift_id, session_id, body, settlement_status) "
     "VALUES ('b_unpaid', '2025-03-07', 's_open', '{}', 'unpaid')",
     "a bill cannot be replaced"},
    {"INSERT INTO bills (id, shift_id, session_id, body, settlement_status, paid_seq, paid_at) "
     "VALUES ('b_new', '2025-03-07', 's', '{}', 'paid', 5, 't')",
     "a paid bill must name its payment event"},
    {"INSERT INTO bills (id, shift_id, session_id, body, settlement_status, paid_seq, paid_at, payment_method) "
     "VALUES ('b_new', '2025-03-07', 's', '{}', 'paid', 99, 't', 'card')",
     "a paid bill must name its payment event"},
    {"UPDATE bills SET settlement_status = 'paid', paid_seq = 5, payment_method = 'card' WHERE id = 'b_unpaid'",
     "a paid bill must name its payment event"},
    {"UPDATE bills SET settlement_status = 'paid', paid_at = 't', payment_method = 'card' WHERE id = 'b_unpaid'",
     "a paid bill must name its payment event"},
    {"INSERT INTO bills (id, shift_id, session_id, body, settlement_status, paid_by_uid) "
     "VALUES ('b_new', '2025-03-07', 's', '{}', 'unpaid', 'u')",
     "an unpaid bill carries no payment"},
    {"INSERT INTO bills (id, shift_id, session_id, body, settlement_status, paid_seq) "
     "VALUES ('b_new', '2025-03-07', 's', '{}', 'unpaid', 5)",
     "an unpaid bill carries no payment"},
    // Column checks.
    {"UPDATE orders SET print_copies_done = -1 WHERE id = 'dine'", "CHECK constraint failed"},
    {"UPDATE orders SET status = 'open' WHERE id = 'voided'", "illegal order status move"},
    {"INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq) "
     "VALUES ('n', '2025-03-07', 's', '{}', 'draft', 2)",
     "CHECK constraint failed"},
    {"UPDATE orders SET fulfilment = 'gone' WHERE id = 'placed'", "illegal fulfilment move"},
    {"INSERT INTO orders (id, shift_id, session_id, body, status, submit_seq, paid_seq, fulfilment) "
     "VALUES ('n', '2025-03-07', 's', '{}', 'paid', 3, 3, 'gone')",
     "CHECK constraint failed"},
    {"UPDATE bills SET payment_method = 'cheque' WHERE id = 'b_unpaid'", "CHECK constraint failed"},
};

}  // namespace

// Runs the pairs one after another on the same file and connection. That works only because each
// refused transaction must restore the starting rows. A change that slipped through would also
// upset the comparisons of later cases, so look at the first failure first.
TEST(LedgerRules, EachRuleRefusesItsChangeAndTheTransactionLeavesNothing) {
  LedgerTestFolder folder;
  const QString path = seededFile(folder);
  const std::string before = dumpLedgerRows(path);
  auto db = SqliteDatabase::open(path);
  for (const auto& refusal : kRefusals) {
    SCOPED_TRACE(refusal.sql);
    try {
      runLedgerTransaction(db, [&] {
        // A legal write comes first so that the rollback is really tested. SQLite undoes a failing
        // statement by itself, but the row for 't7' would survive if the transaction were
        // committed anyway.
        db.exec("INSERT INTO table_reservations VALUES ('t7', 'earlier in the same write')");
        db.exec(refusal.sql);
      });
      ADD_FAILURE() << "the change went through";
    } catch (const SqliteException& e) {
      // 19 is SQLITE_CONSTRAINT, the primary code shared by triggers that raise an abort and by
      // CHECK failures. Their extended codes are 1811 and 275, but the low byte of both is 19, so
      // one expectation covers the whole table. A misspelt column in a statement would carry
      // another code and fail here.
      EXPECT_EQ(e.primaryCode(), 19);
      // The code alone can't tell the rules apart, so the text has to match too. A substring is
      // enough because SQLite adds the failed constraint after its CHECK message.
      EXPECT_THAT(e.what(), HasSubstr(refusal.message));
    }
    // The next case starts its own transaction on this connection, so none may be left open.
    EXPECT_FALSE(db.inTransaction());
    // The dump reads through a separate read-only connection, so it compares what is committed in
    // the file and would not show writes still pending on this one.
    EXPECT_EQ(dumpLedgerRows(path), before);
  }
}

// Shows where the rules stop, as the counterpart to kRefusals. The paid takeout order 'collected'
// can still be cancelled, while 'paid_dine' can't. 'ready' may go back to 'placed', but
// 'collected' may not go back to 'ready'. 's_empty' can close, while 's_open' can't because 'dine'
// is still submitted in it.
TEST(LedgerRules, AllowedMovesGoThrough) {
  const struct {
    // May hold several statements for one exec call: the reservation case inserts, replaces,
    // updates and deletes in a row.
    const char* sql;
    const char* check;  // a query that must give 1 afterwards
  } cases[] = {
      {"UPDATE orders SET status = 'cancelled', void_seq = 4, void_reason = 'refund', voided_by_uid = 'u', "
       "voided_at = 't' WHERE id = 'collected'",
       "SELECT status = 'cancelled' AND void_reason = 'refund' FROM orders WHERE id = 'collected'"},
      {"UPDATE orders SET status = 'cancelled', void_seq = 4, void_reason = 'wrong' WHERE id = 'dine'",
       "SELECT status = 'cancelled' FROM orders WHERE id = 'dine'"},
      {"UPDATE orders SET status = 'paid', paid_seq = 5, paid_by_uid = 'u', paid_by_name = 'Ann', "
       "session_bill_id = 'b_unpaid' WHERE id = 'dine'",
       "SELECT status = 'paid' AND session_bill_id = 'b_unpaid' FROM orders WHERE id = 'dine'"},
      {"UPDATE orders SET session_bill_id = 'b_unpaid' WHERE id = 'dine'",
       "SELECT session_bill_id = 'b_unpaid' FROM orders WHERE id = 'dine'"},
      {"UPDATE orders SET fulfilment = 'ready', ready_at = 't' WHERE id = 'placed'",
       "SELECT fulfilment = 'ready' FROM orders WHERE id = 'placed'"},
      {"UPDATE orders SET fulfilment = 'placed' WHERE id = 'ready'",
       "SELECT fulfilment = 'placed' FROM orders WHERE id = 'ready'"},
      {"UPDATE orders SET fulfilment = 'collected', collected_at = 't' WHERE id = 'ready'",
       "SELECT fulfilment = 'collected' FROM orders WHERE id = 'ready'"},
      {"UPDATE orders SET print_status = 'printed', print_copies_done = 2 WHERE id = 'paid_dine'",
       "SELECT print_copies_done = 2 FROM orders WHERE id = 'paid_dine'"},
      {"UPDATE bills SET body = '{\"discount\":10}' WHERE id = 'b_unpaid'",
       "SELECT body = '{\"discount\":10}' FROM bills WHERE id = 'b_unpaid'"},
      {"UPDATE bills SET settlement_status = 'paid', paid_seq = 5, paid_at = 't', payment_method = 'card' "
       "WHERE id = 'b_unpaid'",
       "SELECT settlement_status = 'paid' FROM bills WHERE id = 'b_unpaid'"},
      {"INSERT INTO bills (id, shift_id, session_id, body, settlement_status, paid_by_name) "
       "VALUES ('b_new', '2025-03-07', 's', '{}', 'unpaid', 'Ann')",
       "SELECT COUNT(*) FROM bills WHERE id = 'b_new'"},
      {"UPDATE sessions SET status = 'closed', closed_at = 't', final_bill_id = 'b' WHERE id = 's_empty'",
       "SELECT status = 'closed' FROM sessions WHERE id = 's_empty'"},
      {"UPDATE sessions SET note = 'window seat' WHERE id = 's_open'",
       "SELECT note = 'window seat' FROM sessions WHERE id = 's_open'"},
      {"INSERT INTO fiscal_events VALUES (6, 'export', 't', 'd', 'u', 'biz_1', '{}', 'h5', 'h6')",
       "SELECT COUNT(*) FROM fiscal_events WHERE seq = 6"},
      {"INSERT INTO table_reservations VALUES ('t1', 'a'); INSERT OR REPLACE INTO table_reservations VALUES "
       "('t1', 'b'); UPDATE table_reservations SET reserved_at = 'c'; DELETE FROM table_reservations",
       "SELECT COUNT(*) = 0 FROM table_reservations"},
  };
  LedgerTestFolder seedFolder;
  const QString seed = seededFile(seedFolder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    LedgerTestFolder folder;
    ASSERT_TRUE(QFile::copy(seed, folder.path()));
    // Declared after the folder so that the connection is destroyed first; Windows would not let
    // the folder be removed while the file in it is open.
    auto db = SqliteDatabase::open(folder.path());
    EXPECT_NO_THROW(runLedgerTransaction(db, [&] { db.exec(c.sql); }));
    auto check = db.prepare(c.check);
    // A lookup by id on a missing row returns no row at all, so this fails before column 0 is
    // read. COUNT(*) returns one row even for an empty table, which lets the reservation case test
    // for a count of 0.
    ASSERT_TRUE(check.step());
    // SQLite gives a comparison as 1 or 0, and NULL reads as 0, so a wrong or unset column fails
    // here. The plain counts give 1 when exactly one matching row was added.
    EXPECT_EQ(check.columnInt64(0), 1);
  }
}
