// Reading stored sales rows: the tolerant row readers every family shares, the damage reports,
// the list of unreadable records, the newest event's time and the month's item sales.
#include "core/data/sales/local_sales_repository.h"

#include "core/data/sales/sales_error_report.h"
#include "core/data/sales/sales_row_values.h"
#include "core/data/sales/stored_rows.h"
#include "core/errors/error_types.h"
#include "core/ledger/ledger_statement_values.h"
#include "core/ledger/ledger_time.h"
#include "core/format/money.h"
#include "core/format/text_trim.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace quorvel {

namespace {

// Order map key and the live column that replaces it on every read (the body is frozen at
// submission; these columns move afterwards).
constexpr std::pair<std::string_view, std::string_view> kLiveOrderColumns[] = {
    {"id", "id"},
    {"shiftId", "shift_id"},
    {"sessionId", "session_id"},
    {"status", "status"},
    {"printStatus", "print_status"},
    {"printRequestedAt", "print_requested_at"},
    {"printingStartedAt", "print_started_at"},
    {"printedAt", "printed_at"},
    {"printClaimedByDeviceId", "print_claimed_by"},
    {"printCompletedByDeviceId", "print_completed_by"},
    {"printError", "print_error"},
    {"printCopiesDone", "print_copies_done"},
    {"sessionBillId", "session_bill_id"},
    {"fulfilment", "fulfilment"},
    {"readyAt", "ready_at"},
    {"collectedAt", "collected_at"},
    {"paidByUid", "paid_by_uid"},
    {"paidByName", "paid_by_name"},
    {"voidedByUid", "voided_by_uid"},
    {"voidedByName", "voided_by_name"},
    {"voidReason", "void_reason"},
    {"voidedAt", "voided_at"},
};

std::string whoOf(const LedgerRow& row, std::string_view nameColumn, std::string_view uidColumn) {
  if (auto name = textOrNone(row, nameColumn)) {
    auto trimmed = trimText(*name);
    if (!trimmed.empty()) return trimmed;
  }
  return textOrNone(row, uidColumn).value_or("");
}

std::optional<std::string> tableOfVisit(LedgerDatabase& db, const LedgerValue& visitId) {
  if (!std::holds_alternative<std::string>(visitId)) return std::nullopt;
  auto rows = db.select("SELECT table_id FROM sessions WHERE id = ?", {visitId});
  if (rows.empty()) return std::nullopt;
  return textOrNone(rows.front(), "table_id");
}

std::optional<Instant> timeOrNone(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return readLedgerTime(*text);
}

}  // namespace

const std::string& LocalSalesRepository::orderColumns() {
  static const std::string columns =
      "id, shift_id, session_id, body, status, print_status, print_requested_at, print_started_at, printed_at, "
      "print_claimed_by, print_completed_by, print_error, print_copies_done, session_bill_id, fulfilment, "
      "ready_at, collected_at, paid_by_uid, paid_by_name, voided_by_uid, voided_by_name, void_reason, voided_at, "
      "submit_seq, void_seq";
  return columns;
}

bool LocalSalesRepository::isRowDamage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const FormatException&) {
    return true;  // a MissingFieldException too
  } catch (const nlohmann::json::exception&) {
    return true;  // a value of the wrong kind inside a stored map
  } catch (...) {
    return false;
  }
}

std::string LocalSalesRepository::rowIdText(const LedgerRow& row) {
  const auto& columns = row.columns();
  if (std::find(columns.begin(), columns.end(), "id") == columns.end()) return "?";
  const auto value = storedValueOf(row["id"]);
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::vector<LedgerRow> LocalSalesRepository::orderRows(LedgerDatabase& db, std::string_view condition,
                                                       const std::vector<LedgerValue>& parameters) {
  return db.select("SELECT " + orderColumns() + " FROM orders WHERE " + std::string(condition), parameters);
}

// An order is a function of its row alone: a row no write touched since the last read builds the
// order it built then.
struct LocalSalesRepository::KeptOrder {
  OrderModel order;
  double total = 0;  // what a visit adds up, worked out once
};

struct LocalSalesRepository::OrderReadMemo {
  LedgerDatabase::RowChangeMark readAt;                // where the file's changes stood at the last read
  std::unordered_map<std::int64_t, KeptOrder> byRow;  // the orders of the last read only, by row id
};

std::shared_ptr<LocalSalesRepository::OrderReadMemo> LocalSalesRepository::newOrderReadMemo() {
  return std::make_shared<OrderReadMemo>();
}

std::vector<const LocalSalesRepository::KeptOrder*> LocalSalesRepository::keptOrders(
    LedgerDatabase& db, std::string_view condition, const std::vector<LedgerValue>& parameters, OrderReadMemo& memo) {
  // A live list reads again after every change, and nearly all its rows are as they were: the
  // query names the rows by id alone, and only a row new to the list or changed since the last
  // read is read whole and built.
  const auto changed = db.rowsChangedSince("orders", memo.readAt);
  memo.readAt = db.rowChangeMark();
  if (!changed) memo.byRow.clear();
  const auto wasChanged = [&changed](std::int64_t row) {
    return !changed || std::binary_search(changed->begin(), changed->end(), row);
  };

  SqliteStatement& scan = db.statement("SELECT rowid FROM orders WHERE " + std::string(condition));
  struct Reset {
    SqliteStatement& statement;
    ~Reset() { statement.reset(); }
  } resetScan{scan};
  for (std::size_t i = 0; i < parameters.size(); ++i) bindLedgerValue(scan, int(i) + 1, parameters[i]);
  // Read while the scan still runs, so both see the file as of one moment.
  const std::string wholeRow = "SELECT " + orderColumns() + " FROM orders WHERE rowid = ?";
  std::unordered_map<std::int64_t, KeptOrder> kept;
  kept.reserve(memo.byRow.size() + 1);
  std::vector<const KeptOrder*> read;
  read.reserve(memo.byRow.size() + 1);
  std::vector<RowFailure> failures;
  while (scan.step()) {
    const std::int64_t rowId = scan.columnInt64(0);
    if (!wasChanged(rowId)) {
      auto found = memo.byRow.find(rowId);
      if (found != memo.byRow.end()) {
        read.push_back(&kept.insert(memo.byRow.extract(found)).position->second);
        continue;
      }
    }
    auto parsed = parseRows<OrderModel>(db.select(wholeRow, {rowId}),
                                        [&db](const LedgerRow& r) { return orderFromRow(db, r); });
    if (!parsed.failures.empty()) {
      failures.push_back(std::move(parsed.failures.front()));
      continue;
    }
    if (parsed.values.empty()) continue;  // gone: not while the scan holds the file still
    OrderModel& order = parsed.values.front();
    const double total = order.total();
    read.push_back(&kept.insert_or_assign(rowId, KeptOrder{std::move(order), total}).first->second);
  }
  memo.byRow = std::move(kept);  // the nodes move with the map: what `read` points at stays
  // Damaged rows are left out and reported once each, after the read, as every row reader does.
  for (const auto& failure : failures) {
    const std::string id = rowIdText(failure.row);
    reportDamageOnce(db, "order:" + id, failure.error, failure.stack, "ledger row: order " + id);
  }
  return read;
}

std::vector<OrderModel> LocalSalesRepository::orders(LedgerDatabase& db, std::string_view condition,
                                                     const std::vector<LedgerValue>& parameters, OrderReadMemo* memo) {
  if (!memo) {
    return tolerantRows<OrderModel>(
        db, orderRows(db, condition, parameters), [&db](const LedgerRow& row) { return orderFromRow(db, row); },
        "order");
  }
  std::vector<OrderModel> read;
  const auto kept = keptOrders(db, condition, parameters, *memo);
  read.reserve(kept.size());
  for (const auto* entry : kept) read.push_back(entry->order);
  return read;
}

OrderModel LocalSalesRepository::orderFromRow(LedgerDatabase& db, const LedgerRow& row) {
  // The decoded body is taken over, not copied: the live columns are written into it in place.
  const auto build = [&row](StoredMap map) {
    for (const auto& [key, column] : kLiveOrderColumns) map[std::string(key)] = storedValueOf(row[column]);
    return OrderModel::fromMap(map);
  };
  return fromBodyOrSealedEvent<OrderModel>(db, row, build, row.optionalInteger("submit_seq"), "order");
}

SessionBillModel LocalSalesRepository::billFromRow(LedgerDatabase& db, const LedgerRow& row) {
  const auto build = [&row](StoredMap body) { return billFromBody(row, std::move(body)); };
  return fromBodyOrSealedEvent<SessionBillModel>(db, row, build, row.optionalInteger("paid_seq"), "bill");
}

SessionBillModel LocalSalesRepository::billFromBody(const LedgerRow& row, StoredMap body) {
  body["id"] = storedValueOf(row["id"]);
  body["settlementStatus"] = storedValueOf(row["settlement_status"]);
  body["paymentMethod"] = storedValueOf(row["payment_method"]);
  return SessionBillModel::fromMap(body);
}

namespace {

// A visit's row with the ids and total of its orders that are not cancelled.
template <class Orders, class OrderOf, class TotalOf>
TableSessionModel visitOfRow(const LedgerRow& row, const Orders& orders, OrderOf orderOf, TotalOf totalOf) {
  TableSessionModel visit = readVisitColumns(rowMap(row));
  std::vector<double> totals;
  for (const auto& entry : orders) {
    const OrderModel& order = orderOf(entry);
    if (order.sessionId != visit.id || order.status == OrderStatus::cancelled) continue;
    visit.orderIds.push_back(order.id);
    totals.push_back(totalOf(entry));
  }
  visit.total = sumMoney(totals);
  return visit;
}

}  // namespace

TableSessionModel LocalSalesRepository::sessionFromRow(const LedgerRow& row, const std::vector<OrderModel>& orders) {
  return visitOfRow(
      row, orders, [](const OrderModel& order) -> const OrderModel& { return order; },
      [](const OrderModel& order) { return order.total(); });
}

std::vector<TableSessionModel> LocalSalesRepository::sessions(LedgerDatabase& db, std::string_view condition,
                                                              const std::vector<LedgerValue>& parameters,
                                                              OrderReadMemo* memo) {
  const auto rows = db.select("SELECT * FROM sessions WHERE " + std::string(condition), parameters);
  if (rows.empty()) return {};
  // All the visits' orders in one read, not one read per visit.
  std::string placeholders;
  std::vector<LedgerValue> ids;
  for (const auto& row : rows) {
    placeholders += placeholders.empty() ? "?" : ", ?";
    ids.push_back(row["id"]);
  }
  const std::string ofTheVisits = "session_id IN (" + placeholders + ")";
  if (!memo) {
    const auto visitOrders = orders(db, ofTheVisits, ids);
    return tolerantRows<TableSessionModel>(
        db, rows, [&visitOrders](const LedgerRow& row) { return sessionFromRow(row, visitOrders); }, "session");
  }
  // A live list of visits reads its orders where the memo keeps them, with their totals.
  const auto visitOrders = keptOrders(db, ofTheVisits, ids, *memo);
  return tolerantRows<TableSessionModel>(
      db, rows,
      [&visitOrders](const LedgerRow& row) {
        return visitOfRow(
            row, visitOrders, [](const KeptOrder* kept) -> const OrderModel& { return kept->order; },
            [](const KeptOrder* kept) { return kept->total; });
      },
      "session");
}

StoredMap LocalSalesRepository::decodeBody(const std::string& text) { return decodeStoredBody(text); }

std::optional<std::string> LocalSalesRepository::sealedPayload(LedgerDatabase& db, std::int64_t seq) {
  const auto rows = db.select("SELECT payload FROM fiscal_events WHERE seq = ?", {seq});
  if (rows.empty()) return std::nullopt;
  return rows.front().text("payload");
}

void LocalSalesRepository::reportDamageOnce(LedgerDatabase& db, const std::string& key,
                                            const std::exception_ptr& error, const std::string& stack,
                                            const std::string& context) {
  if (!db.firstReportOf(key)) return;
  reportSalesError(db, error, stack, context);
}

std::vector<UnreadableRecord> LocalSalesRepository::unreadableRecords(LedgerDatabase& db, const std::string& dayId,
                                                                      bool openWork) {
  const std::vector<LedgerValue> day{dayId};
  std::string orderCondition = "shift_id = ?1";
  if (openWork) orderCondition += " OR status = 'submitted' OR (fulfilment IN ('placed', 'ready') AND status <> 'cancelled')";
  const auto failedOrders =
      parseRows<OrderModel>(orderRows(db, orderCondition, day), [&db](const LedgerRow& row) {
        return orderFromRow(db, row);
      }).failures;
  const auto failedBills =
      parseRows<SessionBillModel>(db.select("SELECT * FROM bills WHERE settlement_status = 'paid' AND (shift_id = ?1)", day),
                                  [&db](const LedgerRow& row) { return billFromRow(db, row); })
          .failures;
  std::string visitCondition = "shift_id = ?1";
  if (openWork) visitCondition += " OR status = 'open'";
  const auto failedVisits =
      parseRows<TableSessionModel>(db.select("SELECT * FROM sessions WHERE " + visitCondition, day),
                                   [](const LedgerRow& row) { return sessionFromRow(row, {}); })
          .failures;

  std::vector<UnreadableRecord> records;
  // A row too damaged to say even what it was (no id, say) is reported and left off; the rest
  // of the sheet still shows.
  const auto add = [&](const RowFailure& failure, const std::string& label, auto build) {
    try {
      records.push_back(build(failure.row));
    } catch (...) {
      const auto error = std::current_exception();
      if (!isRowDamage(error)) throw;
      const std::string id = rowIdText(failure.row);
      reportDamageOnce(db, "unreadable " + label + ":" + id, error, "ledger row",
                       "ledger row: unreadable " + label + " " + id);
    }
  };
  for (const auto& failure : failedOrders) {
    add(failure, "order", [&db](const LedgerRow& row) {
      UnreadableRecord record;
      record.fulfilment = textOrNone(row, "fulfilment");
      record.kind = row.isNull("fulfilment") ? UnreadableRecordKind::order : UnreadableRecordKind::takeout;
      record.id = row.text("id");
      record.shiftId = row.text("shift_id");
      record.status = row.text("status");
      record.tableId = tableOfVisit(db, row["session_id"]);
      const auto submitSeq = row.optionalInteger("submit_seq");
      const auto voidSeq = row.optionalInteger("void_seq");
      if (submitSeq) {
        const auto events = db.select("SELECT occurred_at FROM fiscal_events WHERE seq = ?", {*submitSeq});
        if (!events.empty()) record.at = timeOrNone(textOrNone(events.front(), "occurred_at"));
      }
      record.seq = voidSeq ? voidSeq : submitSeq;
      record.who = whoOf(row, "voided_by_name", "voided_by_uid");
      record.voidReason = textOrNone(row, "void_reason");
      return record;
    });
  }
  for (const auto& failure : failedBills) {
    add(failure, "bill", [&db](const LedgerRow& row) {
      UnreadableRecord record;
      record.kind = UnreadableRecordKind::bill;
      record.id = row.text("id");
      record.shiftId = row.text("shift_id");
      record.status = row.text("settlement_status");
      record.tableId = tableOfVisit(db, row["session_id"]);
      record.at = timeOrNone(textOrNone(row, "paid_at"));
      record.seq = row.optionalInteger("paid_seq");
      record.paymentMethod = textOrNone(row, "payment_method");
      record.who = whoOf(row, "paid_by_name", "paid_by_uid");
      return record;
    });
  }
  for (const auto& failure : failedVisits) {
    add(failure, "table visit", [](const LedgerRow& row) {
      UnreadableRecord record;
      record.kind = UnreadableRecordKind::tableVisit;
      record.id = row.text("id");
      record.shiftId = row.text("shift_id");
      record.status = row.text("status");
      record.tableId = textOrNone(row, "table_id");
      record.at = timeOrNone(textOrNone(row, "opened_at"));
      return record;
    });
  }
  return records;
}

Stream<std::vector<UnreadableRecord>> LocalSalesRepository::watchUnreadableRecords(std::string dayId) {
  return watch<std::vector<UnreadableRecord>>(
      {"orders", "bills", "sessions"},
      [dayId](LedgerDatabase& db) { return unreadableRecords(db, dayId, /*openWork=*/true); }, "unreadable records");
}

Stream<std::optional<Instant>> LocalSalesRepository::watchNewestEventAt() {
  return watch<std::optional<Instant>>(
      {"fiscal_events"},
      [](LedgerDatabase& db) -> std::optional<Instant> {
        const auto rows = db.select(
            // The newest event by its key, not "ORDER BY seq DESC LIMIT 1", which plans as a scan.
            "SELECT seq, occurred_at FROM fiscal_events WHERE seq = (SELECT MAX(seq) FROM fiscal_events)");
        if (rows.empty()) return std::nullopt;
        const auto seq = std::to_string(rows.front().integer("seq"));
        if (auto at = timeOrNone(textOrNone(rows.front(), "occurred_at"))) return at;
        reportDamageOnce(db, "event:" + seq + ":time", std::make_exception_ptr(FormatException("an event with no time")),
                         "ledger event", "ledger event time: " + seq);
        return std::nullopt;
      },
      "newest event");
}

namespace {

// The dish quantities of a month kept between the reads of one live query: a read adds the
// orders stored since the last one and takes away the orders voided since, so a sale costs what
// it changed, not a re-read of the month's bodies. The file's own rules make this exact: orders
// are never deleted, their day and body never change, and an order leaves the count only by a
// void that names its event (void_seq).
struct ItemSalesTally {
  std::uint64_t file = 0;              // the file the counts are of; another file starts afresh
  std::int64_t lastRow = 0;            // orders counted up to this rowid
  std::int64_t lastSeq = 0;            // voids taken away up to this event
  std::map<std::string, double> quantities;  // by menu item id, before blanks and non-positives are dropped
};

// A month's item lines summed by dish: ?1 and ?2 bound the month's day ids.
constexpr std::string_view kItemLinesSelect =
    "SELECT json_extract(item.value, '$.menuItemId') AS menu_item_id, "
    "SUM(json_extract(item.value, '$.quantity')) AS qty ";
constexpr std::string_view kItemLinesOfOrders =
    ", json_each(CASE WHEN json_valid(orders.body) THEN orders.body ELSE '{}' END, '$.items') AS item "
    "WHERE orders.shift_id >= ?1 AND orders.shift_id < ?2 ";

// Adds (sign 1) or takes away (sign -1) the quantities of the rows of kItemLinesSelect.
void tallyItemLines(std::map<std::string, double>& quantities, const std::vector<LedgerRow>& rows, double sign) {
  for (const auto& row : rows) {
    const auto id = textOrNone(row, "menu_item_id");
    if (!id) continue;
    const auto& qty = row["qty"];
    double quantity = 0;
    if (const auto* integer = std::get_if<std::int64_t>(&qty)) {
      quantity = double(*integer);
    } else if (const auto* real = std::get_if<double>(&qty)) {
      quantity = *real;
    }
    if (quantity != 0) quantities[*id] += sign * quantity;
  }
}

std::map<std::string, double> itemSalesOf(LedgerDatabase& db, const std::string& month, ItemSalesTally& tally) {
  const auto ends = db.select(
      "SELECT (SELECT COALESCE(MAX(rowid), 0) FROM orders) AS last_row, "
      "(SELECT COALESCE(MAX(seq), 0) FROM fiscal_events) AS last_seq");
  const std::int64_t lastRow = ends.front().integer("last_row");
  const std::int64_t lastSeq = ends.front().integer("last_seq");
  const LedgerValue from = month + "-";
  const LedgerValue to = month + ".";
  ItemSalesTally next = tally.file == db.fileId() ? tally : ItemSalesTally{db.fileId(), 0, 0, {}};
  if (next.file != tally.file) {
    // The whole month once, through the day index.
    tallyItemLines(next.quantities,
                   db.select(std::string(kItemLinesSelect) + "FROM orders" + std::string(kItemLinesOfOrders) +
                                 "AND orders.rowid <= ?3 AND orders.status <> 'cancelled' GROUP BY menu_item_id",
                             {from, to, lastRow}),
                   1);
  } else {
    // Orders stored since: a range of rowids, not the month's days.
    if (lastRow > next.lastRow) {
      tallyItemLines(next.quantities,
                     db.select(std::string(kItemLinesSelect) + "FROM orders NOT INDEXED" +
                                   std::string(kItemLinesOfOrders) +
                                   "AND orders.rowid > ?3 AND orders.rowid <= ?4 AND orders.status <> 'cancelled' "
                                   "GROUP BY menu_item_id",
                               {from, to, next.lastRow, lastRow}),
                     1);
    }
    // Orders counted before and voided since, found through their void events.
    if (lastSeq > next.lastSeq) {
      tallyItemLines(next.quantities,
                     db.select(std::string(kItemLinesSelect) +
                                   "FROM fiscal_events AS voids CROSS JOIN orders ON orders.id = voids.ref_id "
                                   "AND orders.void_seq = voids.seq" +
                                   std::string(kItemLinesOfOrders) +
                                   "AND voids.kind = 'order_voided' AND voids.seq > ?3 AND voids.seq <= ?4 "
                                   "AND orders.rowid <= ?5 GROUP BY menu_item_id",
                               {from, to, next.lastSeq, lastSeq, next.lastRow}),
                     -1);
    }
  }
  next.lastRow = lastRow;
  next.lastSeq = lastSeq;
  tally = std::move(next);
  std::map<std::string, double> sales;
  for (const auto& [id, quantity] : tally.quantities) {
    if (quantity > 0 && !isBlankText(id)) sales.emplace_hint(sales.end(), id, quantity);
  }
  return sales;
}

}  // namespace

Stream<std::map<std::string, double>> LocalSalesRepository::watchItemSalesMonth(std::string month) {
  auto tally = std::make_shared<ItemSalesTally>();
  return watch<std::map<std::string, double>>(
      {"event:order_submitted", "event:takeout_paid", "event:order_voided"},
      [month, tally](LedgerDatabase& db) { return itemSalesOf(db, month, *tally); }, "item sales");
}

}  // namespace quorvel
