// Records export (which business days to write, their sheets, the export event) and the
// records notice.
#include "core/data/sales/local_sales_repository.h"

#include "core/data/sales/sales_csv_builder.h"
#include "core/data/sales/sales_row_values.h"
#include "core/errors/exceptions.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_event_hash.h"
#include "core/ledger/ledger_time.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <coroutine>

namespace quorvel {

namespace {

constexpr int kRecordsNoticeVersion = 4;

// Resumes on the next pass of the event loop, so that waiting work (screens, live queries) runs
// between the sheets of a long export.
struct NextEventLoopPass {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) const {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

void reportUnreadableExport(LedgerDatabase& db, std::int64_t seq, const std::string& message) {
  const std::string seqText = std::to_string(seq);
  LocalSalesRepository::reportDamageOnce(db, "event:" + seqText + ":payload",
                                         std::make_exception_ptr(FormatException(message)), "ledger export event",
                                         "ledger export event: " + seqText);
}

// The "eventCount" of an export event, or none when its payload can't be read (reported once).
std::optional<std::int64_t> exportedEventCount(LedgerDatabase& db, std::int64_t seq,
                                               const std::optional<std::string>& payload) {
  const auto parsed = nlohmann::json::parse(payload.value_or(""), nullptr, false);
  if (!parsed.is_object()) {
    reportUnreadableExport(db, seq, "export event " + std::to_string(seq) + " payload is not a JSON map");
    return std::nullopt;
  }
  const auto count = parsed.find("eventCount");
  if (count == parsed.end() || !count->is_number_integer()) {
    reportUnreadableExport(db, seq, "export event " + std::to_string(seq) + " has no event count");
    return std::nullopt;
  }
  return count->get<std::int64_t>();
}

// The event count of the latest export event that reads, or 0: every day is then changed.
std::int64_t lastExportSeq(LedgerDatabase& db) {
  const std::string kind(fiscal_event_kind::kExport);
  auto rows = db.select("SELECT seq, payload FROM fiscal_events WHERE kind = ?1 ORDER BY seq DESC LIMIT 1", {kind});
  while (!rows.empty()) {
    const std::int64_t seq = rows.front().integer("seq");
    if (const auto count = exportedEventCount(db, seq, textOrNone(rows.front(), "payload"))) return *count;
    rows = db.select("SELECT seq, payload FROM fiscal_events WHERE kind = ?1 AND seq < ?2 ORDER BY seq DESC LIMIT 1",
                     {kind, seq});
  }
  return 0;
}

std::vector<std::string> dayList(const std::vector<LedgerRow>& rows) {
  std::vector<std::string> days;
  for (const auto& row : rows) {
    if (auto day = textOrNone(row, "day")) days.push_back(std::move(*day));
  }
  return days;
}

// Days with a sale, payment, void or cash out recorded after seq `since`, ascending. A day with
// only a cash in is not among them. The export status re-runs this after every sale, so each part
// names its seq index: left alone, the planner prefers walking a whole day index, whose cost
// grows with the restaurant's history.
std::vector<std::string> daysChangedSince(LedgerDatabase& db, std::int64_t since) {
  return dayList(db.select(
      "SELECT shift_id AS day FROM orders INDEXED BY orders_by_submit_seq WHERE submit_seq > ?1 "
      "UNION SELECT shift_id FROM orders INDEXED BY orders_by_paid_seq WHERE paid_seq > ?1 "
      "UNION SELECT shift_id FROM orders INDEXED BY orders_by_void_seq WHERE void_seq > ?1 "
      "UNION SELECT shift_id FROM bills INDEXED BY bills_by_paid_seq WHERE paid_seq > ?1 "
      "UNION SELECT ref_id FROM fiscal_events WHERE kind = ?2 AND seq > ?1 "
      "ORDER BY day",
      {since, std::string(fiscal_event_kind::kDayCashedOut)}));
}

std::vector<std::string> allSalesDays(LedgerDatabase& db) {
  return dayList(db.select(
      "SELECT shift_id AS day FROM orders UNION SELECT shift_id FROM bills "
      "UNION SELECT ref_id FROM fiscal_events WHERE kind = ?1 ORDER BY day",
      {std::string(fiscal_event_kind::kDayCashedOut)}));
}

// Whether an acceptance event's notice version compares to `version` as asked (">=" or "=").
// A payload that is not JSON never counts.
bool hasAcceptance(LedgerDatabase& db, std::string_view comparison, int version) {
  const std::string sql =
      "SELECT 1 FROM fiscal_events WHERE kind = ?1 AND CASE WHEN json_valid(payload) THEN "
      "json_extract(payload, '$.noticeVersion') END " +
      std::string(comparison) + " ?2 LIMIT 1";
  return !db.select(sql, {std::string(fiscal_event_kind::kAcceptance), std::int64_t{version}}).empty();
}

RecordsNotice recordsNotice(LedgerDatabase& db) {
  if (hasAcceptance(db, ">=", kRecordsNoticeVersion)) return RecordsNotice::accepted;
  return db.replacesFile() ? RecordsNotice::owedByOwner : RecordsNotice::required;
}

RecordsExportStatus exportStatus(LedgerDatabase& db) {
  RecordsExportStatus status;
  const auto rows = db.select("SELECT occurred_at FROM fiscal_events WHERE kind = ? ORDER BY seq DESC LIMIT 1",
                              {std::string(fiscal_event_kind::kExport)});
  if (!rows.empty()) {
    if (const auto stored = textOrNone(rows.front(), "occurred_at")) status.lastExportAt = readLedgerTime(*stored);
  }
  status.changedDays = daysChangedSince(db, lastExportSeq(db));
  return status;
}

nlohmann::ordered_json exportPayload(const RecordsExport& exported) {
  auto days = nlohmann::ordered_json::array();
  for (const auto& sheet : exported.sheets) days.push_back(sheet.dayId);
  nlohmann::ordered_json payload;
  payload["days"] = std::move(days);
  payload["eventCount"] = exported.eventCount;
  return payload;
}

nlohmann::ordered_json acceptancePayload(const std::string& uid) {
  nlohmann::ordered_json payload;
  payload["noticeVersion"] = kRecordsNoticeVersion;
  payload["uid"] = uid;
  return payload;
}

DailySalesSheet sheetOf(LedgerDatabase& db, const std::string& dayId, const std::string& chainId, bool training) {
  DailySalesSheet sheet;
  sheet.dayId = dayId;
  sheet.text = buildSalesCsv(db, dayId);
  sheet.chainId = chainId;
  sheet.training = training;
  return sheet;
}

}  // namespace

QCoro::Task<RecordsExport> LocalSalesRepository::exportRecords(bool allDays) {
  const bool training = training_;
  auto db = co_await ledger_.get();
  RecordsExport exported;
  exported.training = training;
  exported.eventCount = db->lastSeq();
  const std::vector<std::string> days = allDays ? allSalesDays(*db) : daysChangedSince(*db, lastExportSeq(*db));
  const std::string chainId = ledgerChainId(db->genesisHash());
  for (std::size_t i = 0; i < days.size(); ++i) {
    if (i > 0) {
      co_await NextEventLoopPass();
      if (db->isDisposed()) throw StateError("The sales file was closed during the export.");
    }
    exported.sheets.push_back(sheetOf(*db, days[i], chainId, training));
  }
  co_return exported;
}

QCoro::Task<void> LocalSalesRepository::recordExport(RecordsExport exported, std::string uid) {
  const std::string businessId = businessId_;
  auto db = co_await ledger_.get();
  const auto payload = exportPayload(exported);
  db->transaction([&] { db->appendEvent(uid, fiscal_event_kind::kExport, payload, businessId); });
}

Stream<RecordsExportStatus> LocalSalesRepository::watchExportStatus() {
  return watch<RecordsExportStatus>({"fiscal_events", "orders", "bills"}, exportStatus, "export status");
}

QCoro::Task<void> LocalSalesRepository::acceptRecordsNotice(int noticeVersion, std::string uid) {
  if (noticeVersion != kRecordsNoticeVersion) {
    throw ArgumentError("noticeVersion: the notice shown is version " + std::to_string(kRecordsNoticeVersion));
  }
  auto db = co_await ledger_.get();
  const auto payload = acceptancePayload(uid);
  db->transaction([&] {
    if (hasAcceptance(*db, "=", kRecordsNoticeVersion)) return;
    db->appendEvent(uid, fiscal_event_kind::kAcceptance, payload, uid);
  });
}

Stream<RecordsNotice> LocalSalesRepository::watchRecordsNotice() {
  return watch<RecordsNotice>({"fiscal_events"}, recordsNotice, "records notice");
}

}  // namespace quorvel
