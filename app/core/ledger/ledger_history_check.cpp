/*
 * Proves that the events of a sales file form one unbroken hash chain and that its orders and paid
 * bills still match the events they name. The totals are read first, then the sequence is cut into
 * spans; in each span the events are verified before the rows pointing at them are compared with
 * their payloads. Each span returns its row counts, and their sums are held against the totals to
 * find rows whose sequence number matches no event.
 */
#include "core/ledger/ledger_history_check.h"

#include "core/ledger/canonical_json.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_event_hash.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/platform/sqlite_database.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {
namespace {

// Below this many events one thread reads the whole history sooner than workers start.
constexpr std::int64_t kEventsPerWorkerAtLeast = 20'000;
constexpr int kMostWorkers = 8;

// Attaches SQLite's own corruption code, so a broken chain reaches the caller in the same shape as
// corruption that SQLite reports itself.
[[noreturn]] void damaged(const std::string& what) {
  throw DamagedLedgerFileException("The sales file is damaged.", SqliteException(11 /* SQLITE_CORRUPT */, what));
}

// Events first..last, inclusive; the one before `first` anchors its link.
struct Span {
  std::int64_t first = 1;
  std::int64_t last = 0;
};

// What a span found of the rows that point into it, for the totals of the whole file.
struct SealedRows {
  std::int64_t orders = 0;
  std::int64_t paidBills = 0;
};

// SQLite lets a TEXT column hold a blob, so the declared column type proves nothing about a stored
// value.
bool isText(const SqliteStatement& row, int column) { return row.columnType(column) == SqliteType::Text; }

// Also reads the event before the span, if there is one, so the chain is verified across the
// border between two spans. A span starting at 1 links to the genesis hash instead. For an empty
// history, span 1 to 0, no row comes back and `expected` stays 1, which equals last + 1, so it
// passes.
void checkEvents(SqliteDatabase& connection, Span span) {
  auto events = connection.prepare(
      "SELECT seq, kind, occurred_at, register_id, actor_uid, ref_id, payload, prev_hash, hash FROM fiscal_events "
      "WHERE seq BETWEEN ?1 AND ?2 ORDER BY seq");
  events.bindInt64(1, std::max<std::int64_t>(1, span.first - 1)).bindInt64(2, span.last);
  std::int64_t expected = std::max<std::int64_t>(1, span.first - 1);
  std::string previousHash(kLedgerGenesisPrevHash);
  while (events.step()) {
    const std::int64_t seq = events.columnInt64(0);
    if (seq != expected) damaged("fiscal event " + std::to_string(expected) + " is missing");
    ++expected;
    for (int column = 1; column < 9; ++column)
      if (!isText(events, column) && !(column == 4 && events.isNull(4)))
        damaged("fiscal event " + std::to_string(seq) + " holds a value of the wrong type");
    const std::string hash = events.columnText(8);
    if (seq < span.first) {  // the anchor: only its hash is needed
      previousHash = hash;
      continue;
    }
    const std::string prevHash = events.columnText(7);
    if (prevHash != previousHash) damaged("fiscal event " + std::to_string(seq) + " does not link to the one before");
    const std::optional<std::string> actor = events.isNull(4) ? std::nullopt : std::optional(events.columnText(4));
    // The stored link is hashed along with the fields: altering an old event breaks its own hash,
    // and recomputing that hash breaks the link of the next event.
    if (ledgerEventHash(seq, events.columnText(1), events.columnText(2), events.columnText(3), actor,
                        events.columnText(5), events.columnText(6), prevHash) != hash)
      damaged("fiscal event " + std::to_string(seq) + " does not match its hash");
    previousHash = hash;
  }
  // The loop sees a gap only when a later row arrives; this finds events missing from the end of
  // the span.
  if (expected != span.last + 1) damaged("fiscal event " + std::to_string(expected) + " is missing");
}

// Each row of `sql` (id, body, the event's kind, ref id and payload) for events in the span. A
// row's body is the JSON of the map its event sealed, in the map's own key order (in files of
// earlier versions, in the payload's canonical order): read back, it is the payload.
std::int64_t checkSealedRows(SqliteDatabase& connection, Span span, std::string_view sql,
                             std::initializer_list<std::string_view> kinds, const char* what) {
  // The queries use an inner join, so a row whose event does not exist is neither returned nor
  // counted and shows only as a shortfall in the totals. Column 5, the event's seq, serves the
  // messages.
  auto rows = connection.prepare(sql);
  rows.bindInt64(1, span.first).bindInt64(2, span.last);
  std::int64_t count = 0;
  while (rows.step()) {
    ++count;
    for (int column = 0; column < 5; ++column)
      if (!isText(rows, column)) damaged(std::string(what) + " of event " + rows.columnText(5) + " is not text");
    const std::string kind = rows.columnText(2);
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end() || rows.columnText(3) != rows.columnText(0) ||
        !matchesCanonicalJson(rows.columnText(1), rows.columnText(4)))
      damaged(std::string(what) + " of event " + rows.columnText(5) + " does not match the event");
  }
  return count;
}

SealedRows checkSpan(SqliteDatabase& connection, Span span) {
  checkEvents(connection, span);
  SealedRows found;
  found.orders = checkSealedRows(
      connection, span,
      "SELECT o.id, o.body, e.kind, e.ref_id, e.payload, e.seq FROM orders o JOIN fiscal_events e ON e.seq = "
      "o.submit_seq WHERE o.submit_seq BETWEEN ?1 AND ?2",
      {fiscal_event_kind::kOrderSubmitted, fiscal_event_kind::kTakeoutPaid}, "the order");
  // Unpaid bills are left out: the schema still lets their body change and demands a payment event
  // only of paid ones.
  found.paidBills = checkSealedRows(
      connection, span,
      "SELECT b.id, b.body, e.kind, e.ref_id, e.payload, e.seq FROM bills b JOIN fiscal_events e ON e.seq = "
      "b.paid_seq WHERE b.paid_seq BETWEEN ?1 AND ?2 AND b.settlement_status = 'paid'",
      {fiscal_event_kind::kBillPaid}, "the bill");
  return found;
}

struct Totals {
  std::int64_t lastSeq = 0;
  std::int64_t firstSeq = 0;
  SealedRows rows;
};

Totals totalsOf(SqliteDatabase& connection) {
  // One statement: one snapshot of the file.
  auto read = connection.prepare(
      "SELECT (SELECT COALESCE(MAX(seq), 0) FROM fiscal_events), (SELECT COALESCE(MIN(seq), 0) FROM fiscal_events), "
      "(SELECT COUNT(*) FROM orders), (SELECT COUNT(*) FROM bills WHERE settlement_status = 'paid')");
  read.step();
  return Totals{read.columnInt64(0), read.columnInt64(1), {read.columnInt64(2), read.columnInt64(3)}};
}

// A sealed row names one event and so falls into one span at most: with 10 orders in the file and
// 9 counted, one of them names no event.
void requireAllSealedRowsSeen(const Totals& totals, const SealedRows& seen) {
  if (seen.orders != totals.rows.orders) damaged("an order names no event of its submission");
  if (seen.paidBills != totals.rows.paidBills) damaged("a paid bill names no event of its payment");
}

// A span checked over a read-only connection of its own, its failure carried back by value.
struct SpanOutcome {
  SealedRows rows;
  std::exception_ptr failure;
};

SqliteDatabase openAnother(const QString& path) {
  return SqliteDatabase::open(path, SqliteOpenMode::ReadOnly, std::chrono::milliseconds(0));
}

}  // namespace

void checkLedgerHistory(SqliteDatabase& connection, const QString& path,
                        const std::function<void(SqliteDatabase&)>& alongside) {
  const Totals totals = totalsOf(connection);
  if (totals.lastSeq > 0 && totals.firstSeq != 1) damaged("fiscal event 1 is missing");

  // One worker per full 20,000 events, capped by the machine's thread count and by 8: 39,999
  // events give 1 worker, and 90,000 on four threads give 4.
  const int workers = int(std::clamp<std::int64_t>(totals.lastSeq / kEventsPerWorkerAtLeast, 1,
                                                   std::min(kMostWorkers, std::max(1, QThread::idealThreadCount()))));
  if (workers == 1) {
    // Runs first, so its failure wins here just as it does in the parallel case.
    alongside(connection);
    requireAllSealedRowsSeen(totals, checkSpan(connection, Span{1, totals.lastSeq}));
    return;
  }

  QFuture<std::exception_ptr> besides = QtConcurrent::run([path, alongside]() -> std::exception_ptr {
    try {
      SqliteDatabase own = openAnother(path);
      alongside(own);
      return nullptr;
    } catch (...) {
      return std::current_exception();
    }
  });
  std::vector<QFuture<SpanOutcome>> spans;
  // Rounded up, so the spans never outnumber the workers: 50,001 events for 2 workers give spans 1
  // to 25,001 and 25,002 to 50,001.
  const std::int64_t perWorker = (totals.lastSeq + workers - 1) / workers;
  for (std::int64_t first = 1; first <= totals.lastSeq; first += perWorker) {
    const Span span{first, std::min(totals.lastSeq, first + perWorker - 1)};
    spans.push_back(QtConcurrent::run([path, span]() -> SpanOutcome {
      try {
        SqliteDatabase own = openAnother(path);
        return SpanOutcome{checkSpan(own, span), nullptr};
      } catch (...) {
        return SpanOutcome{{}, std::current_exception()};
      }
    }));
  }
  SealedRows seen;
  std::exception_ptr failure;
  // Waits for every span even after a failure, and keeps the first failure in span order, so the
  // error does not depend on which thread finished first.
  for (auto& span : spans) {
    const SpanOutcome outcome = span.result();
    if (outcome.failure && !failure) failure = outcome.failure;
    seen.orders += outcome.rows.orders;
    seen.paidBills += outcome.rows.paidBills;
  }
  if (const std::exception_ptr beside = besides.result()) std::rethrow_exception(beside);
  if (failure) std::rethrow_exception(failure);
  // Compared only once no span has failed, because a failed span reports counts of 0.
  requireAllSealedRowsSeen(totals, seen);
}

}  // namespace quorvel
