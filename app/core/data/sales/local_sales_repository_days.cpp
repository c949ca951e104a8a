// Business days: Cash In and Cash Out as events of the real sales file, the open day, the last
// cashed-out day, what blocks Cash Out, and stepping through recorded days.
#include "core/data/sales/local_sales_repository.h"

#include "core/data/sales/no_open_day_exception.h"
#include "core/data/sales/sales_row_values.h"
#include "core/format/business_day_format.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_ids.h"
#include "core/ledger/ledger_time.h"
#include "core/format/text_trim.h"

namespace quorvel {

namespace {

// The newer of the latest cash in and the latest cash out, or no row.
constexpr std::string_view kNewestDayEventSql =
    "SELECT seq, kind, ref_id, payload, occurred_at FROM fiscal_events WHERE seq = MAX("
    "  COALESCE((SELECT MAX(seq) FROM fiscal_events WHERE kind = ?1), 0),"
    "  COALESCE((SELECT MAX(seq) FROM fiscal_events WHERE kind = ?2), 0))";

// Whether a day is open follows from this one row and is stored nowhere else. With the latest cash
// in at seq 12 and the latest cash out at seq 40 it gives row 40, so no day is open; a cash in at
// seq 55 then opens one. The COALESCE to 0 matters because SQLite's two-argument MAX is NULL when
// either side is, which would hide the first cash in of a file that has no cash out yet.
std::optional<LedgerRow> newestDayEvent(LedgerDatabase& db) {
  auto rows = db.select(kNewestDayEventSql, {std::string(fiscal_event_kind::kDayCashedIn),
                                             std::string(fiscal_event_kind::kDayCashedOut)});
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

bool isCashIn(const LedgerRow& event) { return textOrNone(event, "kind") == fiscal_event_kind::kDayCashedIn; }

// The day a day event names; a format error when it names none. The same rule as the file's
// read-only check: exactly a real "YYYY-MM-DD", so an open day always names its sheets.
std::string dayOf(const LedgerRow& event, bool cashIn) {
  auto day = textOrNone(event, "ref_id");
  // Throwing, rather than answering none, keeps a damaged Cash in from passing for "no day open",
  // which would let cashIn append another on top of it.
  if (!day || !isDayId(*day)) {
    throw FormatException(std::string("a ") + (cashIn ? "Cash in" : "Cash out") + " event with no day");
  }
  return *day;
}

std::string businessDayText(const std::string& dayId) {
  return formatBusinessDay(QString::fromStdString(dayId)).toStdString();
}

// The fixed-width form is also what lets day ids be compared as plain text, in cashIn and in the
// queries on shifts.
void requireDayId(const std::string& dayId) {
  if (!isDayId(dayId)) throw ArgumentError("dayId: not a YYYY-MM-DD day");
}

nlohmann::ordered_json dayEventPayload(const std::string& dayId, const std::string& uid, const std::string& actorName) {
  return {{"dayId", dayId}, {"uid", uid}, {"actorName", actorName}};
}

// Finds the day as openDayId does, then adds when and by whom it was cashed in. Only a missing day
// is an error here: a damaged time or payload is reported and leaves its field unset, so the open
// day still shows.
std::optional<OpenDay> openDayOf(LedgerDatabase& db) {
  const auto event = newestDayEvent(db);
  if (!event || !isCashIn(*event)) return std::nullopt;
  OpenDay day;
  day.id = dayOf(*event, true);
  const std::string seq = std::to_string(event->integer("seq"));
  const std::string context = "ledger Cash in event: " + seq;
  if (auto text = textOrNone(*event, "occurred_at")) day.cashedInAt = readLedgerTime(*text);
  // Covers both an event without a time and one whose time text does not read.
  if (!day.cashedInAt) {
    LocalSalesRepository::reportDamageOnce(db, "event:" + seq + ":time",
                                           std::make_exception_ptr(FormatException("a Cash in event with no time")),
                                           "ledger event", context);
  }
  // With exceptions turned off, the parser returns a discarded value for bad text. A missing
  // payload becomes "", which is not JSON either, so it is reported the same way.
  const auto payload = nlohmann::ordered_json::parse(textOrNone(*event, "payload").value_or(""), nullptr, false);
  if (payload.is_discarded()) {
    LocalSalesRepository::reportDamageOnce(db, "event:" + seq + ":payload",
                                           std::make_exception_ptr(FormatException("a Cash in event payload is not JSON")),
                                           "ledger event", context);
  } else if (payload.is_object()) {
    const auto found = payload.find("actorName");
    // The type is checked first because get_ref throws on a value that is not a string. A missing
    // or blank name is no damage and just leaves cashedInBy unset.
    if (found != payload.end() && found->is_string() && !isBlankText(found->get_ref<const std::string&>())) {
      day.cashedInBy = found->get<std::string>();
    }
  }
  return day;
}

// Latest by seq, the order in which events were appended, not by the greatest date.
std::optional<std::string> lastCashedOutDay(LedgerDatabase& db) {
  const auto rows = db.select("SELECT ref_id FROM fiscal_events WHERE seq = (SELECT MAX(seq) FROM fiscal_events WHERE kind = ?)",
                              {std::string(fiscal_event_kind::kDayCashedOut)});
  if (rows.empty()) return std::nullopt;
  return dayOf(rows.front(), false);
}

// MAX and MIN without a GROUP BY give one row even when no day matches, with NULL in it, so "no
// such day" normally comes out of optionalText and not out of the empty check.
std::optional<std::string> recordedDay(LedgerDatabase& db, std::string_view sql, const std::string& dayId) {
  const auto rows = db.select(sql, {dayId});
  if (rows.empty()) return std::nullopt;
  return rows.front().optionalText("d");
}

}  // namespace

std::optional<std::string> LocalSalesRepository::openDayId(LedgerDatabase& db) {
  const auto event = newestDayEvent(db);
  if (!event || !isCashIn(*event)) return std::nullopt;
  return dayOf(*event, true);
}

void LocalSalesRepository::recordDay(LedgerDatabase& db, const std::string& dayId, Instant now) {
  // Nearly every sale finds its day recorded: a look-up by key, and the write (with its time
  // text) only for the first sale of a day. Both inside the sale's transaction, so the day
  // cannot appear in between.
  SqliteStatement& known = db.statement("SELECT 1 FROM shifts WHERE id = ?");
  known.bindAll(dayId);
  const bool recorded = known.step();
  // Reset before the early return: a statement left standing on its row would keep its read open
  // and could not be bound afresh for the next look-up.
  known.reset();
  if (recorded) return;
  db.statement("INSERT INTO shifts (id, opened_at) VALUES (?, ?)").bindAll(dayId, ledgerTimestamp(now)).run();
}

// Two open visits at one table count as one table. Takeout counts while it is placed or ready,
// paid or not, unless cancelled; orders with no fulfilment never match the IN. The outer SELECT
// has no FROM, so there is exactly one row and front() always has something to return.
CashOutBlockers LocalSalesRepository::cashOutBlockers(LedgerDatabase& db) {
  const auto rows = db.select(
      "SELECT (SELECT COUNT(DISTINCT table_id) FROM sessions WHERE status = 'open') AS tables, "
      "(SELECT COUNT(*) FROM orders WHERE fulfilment IN ('placed', 'ready') AND status <> 'cancelled') AS takeout");
  return CashOutBlockers{rows.front().integer("tables"), rows.front().integer("takeout")};
}

std::string LocalSalesRepository::openDayForSale(LedgerDatabase& dayDb) {
  auto day = openDayId(dayDb);
  if (!day) throw NoOpenDayException();
  return *day;
}

void LocalSalesRepository::requireFiledUnder(const std::string& what, const std::optional<std::string>& ownDay,
                                             const std::string& openDay) {
  // An order filed under the 9th while the 10th is open fails here; one that names no day yet
  // passes.
  if (!ownDay || ownDay->empty() || *ownDay == openDay) return;
  throw StateError(what + " is filed under " + *ownDay + ", but the open day is " + openDay + ".");
}

QCoro::Task<void> LocalSalesRepository::cashIn(std::string dayId, std::string actorName, std::string actorUid) {
  if (training_) throw FriendlyMessageException("Leave training mode to cash in.");
  requireDayId(dayId);
  // Future and clock are copied before the wait, and nothing after it touches a member, so the
  // repository may be gone by the time the file opens.
  const LedgerFuture ledger = ledger_;
  const ClockFunction clock = clock_;
  auto db = co_await ledger.get();
  // Taken once the file is open, so a slow open does not date the day's record too early.
  const Instant at = clock();
  db->transaction([&] {
    // The checks run inside the transaction that appends the event, so no other write can come
    // between them, and a refusal leaves the file as it was.
    if (auto open = openDayId(*db)) {
      throw FriendlyMessageException(businessDayText(*open) + " is already open. Cash it out before cashing in again.");
    }
    // Strictly earlier days only: with the 10th cashed out last, the 9th is refused, while the
    // 10th can be opened again and the 11th opened anew.
    if (auto last = lastCashedOutDay(*db); last && dayId < *last) {
      throw FriendlyMessageException("This device's date is " + businessDayText(dayId) + ", but " +
                                     businessDayText(*last) +
                                     " is already cashed out. Correct the device's date and time, then cash in again.");
    }
    // A day that is cashed in again already has its row, which keeps its first opened_at; only the
    // event is new.
    recordDay(*db, dayId, at);
    db->appendEvent(actorUid, fiscal_event_kind::kDayCashedIn, dayEventPayload(dayId, actorUid, actorName), dayId);
  });
}

QCoro::Task<void> LocalSalesRepository::cashOut(std::string dayId, std::string actorName, std::string actorUid) {
  if (training_) throw FriendlyMessageException("Leave training mode to cash out.");
  requireDayId(dayId);
  auto db = co_await ledger_.get();
  db->transaction([&] {
    const auto open = openDayId(*db);
    if (!open) throw FriendlyMessageException("No day is open to cash out.");
    // The caller names the day it means to close, so a request drawn up while another day was open
    // cannot close the present one.
    if (*open != dayId) {
      throw FriendlyMessageException("The open day is " + businessDayText(*open) + ", not " + businessDayText(dayId) +
                                     ". Try again.");
    }
    // Counted in the same transaction as the event, so a table or takeout order stored before it
    // cannot be missed.
    if (auto refusal = cashOutBlockers(*db).refusal()) throw FriendlyMessageException(*refusal);
    db->appendEvent(actorUid, fiscal_event_kind::kDayCashedOut, dayEventPayload(dayId, actorUid, actorName), dayId);
  });
}

Stream<std::optional<OpenDay>> LocalSalesRepository::watchOpenDay() {
  // Any new fiscal event triggers a fresh read, not just the two day kinds. The query is a free
  // function, so the stream holds nothing of the repository.
  return watch<std::optional<OpenDay>>({"fiscal_events"}, openDayOf, "open day");
}

Stream<std::optional<std::string>> LocalSalesRepository::watchLastCashedOutDay() {
  return watch<std::optional<std::string>>({"fiscal_events"}, lastCashedOutDay, "last cash out");
}

Stream<CashOutBlockers> LocalSalesRepository::watchCashOutBlockers() {
  // The triggers are the two tables the counts read; a count over a further table would need that
  // table named here too.
  return watch<CashOutBlockers>({"sessions", "orders"}, cashOutBlockers, "cash out blockers");
}

QCoro::Task<std::optional<std::string>> LocalSalesRepository::recordedDayBefore(std::string dayId) {
  auto db = co_await ledger_.get();
  // Text order is date order for these ids, so MAX below dayId is the nearest earlier recorded
  // day, however long the gap: with the 3rd, 4th and 8th recorded, the 8th gives the 4th, and the
  // 3rd gives none.
  co_return recordedDay(*db, "SELECT MAX(id) AS d FROM shifts WHERE id < ?", dayId);
}

QCoro::Task<std::optional<std::string>> LocalSalesRepository::recordedDayAfter(std::string dayId) {
  auto db = co_await ledger_.get();
  // The mirror step: MIN above dayId, so the 4th gives the 8th and the newest recorded day gives
  // none.
  co_return recordedDay(*db, "SELECT MIN(id) AS d FROM shifts WHERE id > ?", dayId);
}

}  // namespace quorvel
