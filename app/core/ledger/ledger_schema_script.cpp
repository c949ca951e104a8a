#include "core/ledger/ledger_schema_script.h"

namespace quorvel {

// Every rule compares possibly-NULL columns with IS / IS NOT: with = a NULL would make the WHEN
// clause NULL, and a NULL WHEN lets the change through.
const char* const kLedgerSchemaScript = R"SQL(
CREATE TABLE ledger_meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TRIGGER ledger_meta_no_update BEFORE UPDATE ON ledger_meta
BEGIN SELECT RAISE(ABORT, 'ledger_meta is append-only'); END;
CREATE TRIGGER ledger_meta_no_delete BEFORE DELETE ON ledger_meta
BEGIN SELECT RAISE(ABORT, 'ledger_meta is append-only'); END;
CREATE TRIGGER ledger_meta_no_replace BEFORE INSERT ON ledger_meta
WHEN EXISTS (SELECT 1 FROM ledger_meta WHERE key = NEW.key)
BEGIN SELECT RAISE(ABORT, 'ledger_meta is append-only'); END;

CREATE TABLE fiscal_events (
  seq INTEGER PRIMARY KEY,
  kind TEXT NOT NULL,
  occurred_at TEXT NOT NULL,
  register_id TEXT NOT NULL,
  actor_uid TEXT,
  ref_id TEXT NOT NULL,
  payload TEXT NOT NULL,
  prev_hash TEXT NOT NULL,
  hash TEXT NOT NULL
);
CREATE TRIGGER fiscal_events_no_update BEFORE UPDATE ON fiscal_events
BEGIN SELECT RAISE(ABORT, 'fiscal_events is append-only'); END;
CREATE TRIGGER fiscal_events_no_delete BEFORE DELETE ON fiscal_events
BEGIN SELECT RAISE(ABORT, 'fiscal_events is append-only'); END;
CREATE TRIGGER fiscal_events_gapless BEFORE INSERT ON fiscal_events
WHEN NEW.seq IS NOT (SELECT COALESCE(MAX(seq), 0) + 1 FROM fiscal_events)
BEGIN SELECT RAISE(ABORT, 'fiscal_events sequence gap'); END;
CREATE INDEX fiscal_events_by_kind ON fiscal_events (kind, seq);

CREATE TABLE shifts (
  id TEXT PRIMARY KEY,
  opened_at TEXT NOT NULL
);
CREATE TRIGGER shifts_no_update BEFORE UPDATE ON shifts
BEGIN SELECT RAISE(ABORT, 'shifts are frozen'); END;
CREATE TRIGGER shifts_no_delete BEFORE DELETE ON shifts
BEGIN SELECT RAISE(ABORT, 'a day cannot be deleted'); END;
CREATE TRIGGER shifts_no_replace BEFORE INSERT ON shifts
WHEN EXISTS (SELECT 1 FROM shifts WHERE id = NEW.id)
BEGIN SELECT RAISE(ABORT, 'a day cannot be replaced'); END;

CREATE TABLE orders (
  id TEXT PRIMARY KEY,
  shift_id TEXT NOT NULL,
  session_id TEXT NOT NULL,
  body TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('submitted', 'paid', 'cancelled')),
  print_status TEXT NOT NULL DEFAULT 'none',
  print_requested_at TEXT,
  print_started_at TEXT,
  printed_at TEXT,
  print_claimed_by TEXT,
  print_completed_by TEXT,
  print_error TEXT,
  print_copies_done INTEGER NOT NULL DEFAULT 0 CHECK (print_copies_done >= 0),
  session_bill_id TEXT,
  fulfilment TEXT CHECK (fulfilment IS NULL OR fulfilment IN ('placed', 'ready', 'collected')),
  ready_at TEXT,
  collected_at TEXT,
  paid_by_uid TEXT,
  paid_by_name TEXT,
  voided_by_uid TEXT,
  voided_by_name TEXT,
  void_reason TEXT,
  voided_at TEXT,
  submit_seq INTEGER NOT NULL,
  paid_seq INTEGER,
  void_seq INTEGER
);
CREATE TRIGGER orders_identity_frozen
BEFORE UPDATE OF id, shift_id, session_id, body, submit_seq ON orders
BEGIN SELECT RAISE(ABORT, 'order identity is frozen'); END;
CREATE TRIGGER orders_no_delete BEFORE DELETE ON orders
BEGIN SELECT RAISE(ABORT, 'an order cannot be deleted'); END;
CREATE TRIGGER orders_no_replace BEFORE INSERT ON orders
WHEN EXISTS (SELECT 1 FROM orders WHERE id = NEW.id)
BEGIN SELECT RAISE(ABORT, 'an order cannot be replaced'); END;
CREATE TRIGGER orders_insert_needs_events BEFORE INSERT ON orders
WHEN NEW.status = 'cancelled'
  OR NEW.void_seq IS NOT NULL
  OR NEW.submit_seq NOT IN (SELECT seq FROM fiscal_events)
  OR (NEW.status = 'paid'
      AND (NEW.paid_seq IS NULL OR NEW.paid_seq NOT IN (SELECT seq FROM fiscal_events)))
  OR (NEW.status = 'submitted' AND NEW.paid_seq IS NOT NULL)
BEGIN SELECT RAISE(ABORT, 'an order row must name its events'); END;
CREATE TRIGGER orders_status_moves BEFORE UPDATE OF status ON orders
WHEN NOT (NEW.status = OLD.status
  OR (OLD.status = 'submitted' AND NEW.status IN ('paid', 'cancelled'))
  OR (OLD.status = 'paid' AND NEW.status = 'cancelled' AND OLD.fulfilment IS NOT NULL))
BEGIN SELECT RAISE(ABORT, 'illegal order status move'); END;
CREATE TRIGGER orders_paid_needs_event BEFORE UPDATE OF status ON orders
WHEN NEW.status = 'paid' AND OLD.status <> 'paid'
  AND (NEW.paid_seq IS NULL OR NEW.paid_seq NOT IN (SELECT seq FROM fiscal_events))
BEGIN SELECT RAISE(ABORT, 'a paid order must name its payment event'); END;
CREATE TRIGGER orders_void_needs_event BEFORE UPDATE OF status ON orders
WHEN NEW.status = 'cancelled' AND OLD.status <> 'cancelled'
  AND (NEW.void_seq IS NULL OR NEW.void_seq NOT IN (SELECT seq FROM fiscal_events))
BEGIN SELECT RAISE(ABORT, 'a voided order must name its void event'); END;
CREATE TRIGGER orders_void_audit_frozen BEFORE UPDATE ON orders
WHEN (NEW.voided_by_uid IS NOT OLD.voided_by_uid
    OR NEW.voided_by_name IS NOT OLD.voided_by_name
    OR NEW.void_reason IS NOT OLD.void_reason
    OR NEW.voided_at IS NOT OLD.voided_at
    OR NEW.void_seq IS NOT OLD.void_seq)
  AND NOT (OLD.status <> 'cancelled' AND NEW.status = 'cancelled')
BEGIN SELECT RAISE(ABORT, 'void audit trail is frozen'); END;
CREATE TRIGGER orders_paid_audit_frozen BEFORE UPDATE ON orders
WHEN (NEW.paid_by_uid IS NOT OLD.paid_by_uid
    OR NEW.paid_by_name IS NOT OLD.paid_by_name
    OR NEW.paid_seq IS NOT OLD.paid_seq)
  AND NOT (OLD.status = 'submitted' AND NEW.status = 'paid')
BEGIN SELECT RAISE(ABORT, 'payment audit trail is frozen'); END;
CREATE TRIGGER orders_bill_link_frozen BEFORE UPDATE OF session_bill_id ON orders
WHEN OLD.status <> 'submitted' AND NEW.session_bill_id IS NOT OLD.session_bill_id
BEGIN SELECT RAISE(ABORT, 'a settled order keeps its bill'); END;
CREATE TRIGGER orders_cancelled_print_frozen
BEFORE UPDATE OF print_status, print_requested_at, print_started_at, printed_at,
  print_claimed_by, print_completed_by, print_error, print_copies_done ON orders
WHEN OLD.status = 'cancelled'
BEGIN SELECT RAISE(ABORT, 'the print job of a voided order is frozen'); END;
CREATE TRIGGER orders_fulfilment_moves BEFORE UPDATE OF fulfilment ON orders
WHEN NOT (NEW.fulfilment IS OLD.fulfilment
  OR (OLD.status <> 'cancelled' AND NEW.status <> 'cancelled'
      AND ((OLD.fulfilment IS 'placed' AND NEW.fulfilment IS 'ready')
        OR (OLD.fulfilment IS 'ready' AND NEW.fulfilment IS 'placed')
        OR (OLD.fulfilment IS 'ready' AND NEW.fulfilment IS 'collected'))))
BEGIN SELECT RAISE(ABORT, 'illegal fulfilment move'); END;
CREATE INDEX orders_by_shift ON orders (shift_id);
CREATE INDEX orders_by_print ON orders (shift_id, print_status);
CREATE INDEX orders_by_session ON orders (session_id);
CREATE INDEX orders_pending_print ON orders (print_status);
CREATE INDEX orders_by_submit_seq ON orders (submit_seq);
CREATE INDEX orders_by_paid_seq ON orders (paid_seq);
CREATE INDEX orders_by_void_seq ON orders (void_seq);
CREATE INDEX orders_by_status ON orders (status);
CREATE INDEX orders_by_fulfilment ON orders (fulfilment);

CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  shift_id TEXT NOT NULL,
  table_id TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('open', 'closed')),
  opened_at TEXT NOT NULL,
  closed_at TEXT,
  note TEXT NOT NULL DEFAULT '',
  final_bill_id TEXT
);
CREATE TRIGGER sessions_identity_frozen
BEFORE UPDATE OF id, shift_id, table_id, opened_at ON sessions
BEGIN SELECT RAISE(ABORT, 'session identity is frozen'); END;
CREATE TRIGGER sessions_no_delete BEFORE DELETE ON sessions
BEGIN SELECT RAISE(ABORT, 'a session cannot be deleted'); END;
CREATE TRIGGER sessions_no_replace BEFORE INSERT ON sessions
WHEN EXISTS (SELECT 1 FROM sessions WHERE id = NEW.id)
BEGIN SELECT RAISE(ABORT, 'a session cannot be replaced'); END;
CREATE TRIGGER sessions_closed_frozen BEFORE UPDATE ON sessions
WHEN OLD.status = 'closed'
BEGIN SELECT RAISE(ABORT, 'a closed session is frozen'); END;
CREATE TRIGGER sessions_close_needs_time BEFORE UPDATE OF status ON sessions
WHEN NEW.status = 'closed' AND NEW.closed_at IS NULL
BEGIN SELECT RAISE(ABORT, 'a session closes at a time'); END;
CREATE TRIGGER sessions_close_needs_settlement BEFORE UPDATE OF status ON sessions
WHEN NEW.status = 'closed' AND OLD.status <> 'closed'
  AND EXISTS (SELECT 1 FROM orders WHERE session_id = NEW.id AND status = 'submitted')
BEGIN SELECT RAISE(ABORT, 'a table still holding unpaid orders cannot be closed'); END;
CREATE INDEX sessions_by_shift ON sessions (shift_id, status);
CREATE INDEX sessions_by_status ON sessions (status);

CREATE TABLE bills (
  id TEXT PRIMARY KEY,
  shift_id TEXT NOT NULL,
  session_id TEXT NOT NULL,
  body TEXT NOT NULL,
  settlement_status TEXT NOT NULL CHECK (settlement_status IN ('unpaid', 'paid')),
  paid_by_uid TEXT,
  paid_by_name TEXT,
  paid_at TEXT,
  payment_method TEXT CHECK (payment_method IS NULL OR payment_method IN ('cash', 'card')),
  paid_seq INTEGER
);
CREATE TRIGGER bills_identity_frozen BEFORE UPDATE OF id, shift_id, session_id ON bills
BEGIN SELECT RAISE(ABORT, 'bill identity is frozen'); END;
CREATE TRIGGER bills_paid_frozen BEFORE UPDATE ON bills
WHEN OLD.settlement_status = 'paid'
BEGIN SELECT RAISE(ABORT, 'a paid bill is frozen'); END;
CREATE TRIGGER bills_no_delete BEFORE DELETE ON bills
BEGIN SELECT RAISE(ABORT, 'a bill cannot be deleted'); END;
CREATE TRIGGER bills_no_replace BEFORE INSERT ON bills
WHEN EXISTS (SELECT 1 FROM bills WHERE id = NEW.id)
BEGIN SELECT RAISE(ABORT, 'a bill cannot be replaced'); END;
CREATE TRIGGER bills_insert_paid_needs_event BEFORE INSERT ON bills
WHEN NEW.settlement_status = 'paid'
  AND (NEW.paid_seq IS NULL OR NEW.paid_seq NOT IN (SELECT seq FROM fiscal_events)
    OR NEW.paid_at IS NULL OR NEW.payment_method IS NULL)
BEGIN SELECT RAISE(ABORT, 'a paid bill must name its payment event'); END;
CREATE TRIGGER bills_paid_needs_event BEFORE UPDATE OF settlement_status ON bills
WHEN NEW.settlement_status = 'paid'
  AND (NEW.paid_seq IS NULL OR NEW.paid_seq NOT IN (SELECT seq FROM fiscal_events)
    OR NEW.paid_at IS NULL OR NEW.payment_method IS NULL)
BEGIN SELECT RAISE(ABORT, 'a paid bill must name its payment event'); END;
CREATE TRIGGER bills_insert_unpaid_clean BEFORE INSERT ON bills
WHEN NEW.settlement_status = 'unpaid'
  AND (NEW.paid_seq IS NOT NULL OR NEW.paid_at IS NOT NULL
    OR NEW.payment_method IS NOT NULL OR NEW.paid_by_uid IS NOT NULL)
BEGIN SELECT RAISE(ABORT, 'an unpaid bill carries no payment'); END;
CREATE INDEX bills_by_shift ON bills (shift_id);
CREATE INDEX bills_by_paid_seq ON bills (paid_seq);

CREATE TABLE table_reservations (
  table_id TEXT PRIMARY KEY,
  reserved_at TEXT NOT NULL
);
)SQL";

}  // namespace quorvel
