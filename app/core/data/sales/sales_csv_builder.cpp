/*
 * Builds the CSV sheet of one business day from the ledger database. Rows are gathered in a fixed
 * sequence (unreadable records, cash events, paid bills, then orders), each tagged with a chain
 * seq, and a stable sort by that seq gives the final layout. The bills pass needs the order takers
 * collected before it, and the orders pass needs the map of settled orders that the bills pass
 * fills. Amounts are handled as whole pence and turned into text only when a cell is written.
 */
#include "core/data/sales/sales_csv_builder.h"

#include "core/data/sales/local_sales_repository.h"
#include "core/data/sales/sales_row_values.h"
#include "core/errors/exceptions.h"
#include "core/format/clock_format.h"
#include "core/format/percent_format.h"
#include "core/ledger/csv_sheet.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_time.h"
#include "core/format/money.h"
#include "core/format/text_trim.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace quorvel {

namespace {

// Column positions of the sheet, in the order of its header.
enum Column {
  // The enumerators index SheetRow::cells from 0, so kSubtotal is index 16 and the sheet's 17th
  // column. Moving or inserting one shifts every later column and must go together with the
  // header; kColumnCount has to stay last because it sizes each row.
  kSeq, kDate, kTime, kType, kReference, kStatus, kTable, kRoom, kCustomerName, kCategory, kItem, kOptions,
  kQuantity, kUnitPrice, kLineTotal, kItemCount, kSubtotal, kDiscountPercent, kDiscount, kTaxableAmount,
  kTaxRatePercent, kTax, kDeliveryFee, kBagCount, kBagFee, kTotal, kPaymentMethod, kCashReceived, kChangeGiven,
  kPaidBy, kTakenBy, kNote, kVoidReason, kVoidedBy, kVoidedAt, kColumnCount
};

// One row with the seq that places it in the chain (none sorts last).
struct SheetRow {
  std::optional<std::int64_t> seq;
  // Every row starts at full width with default cells, so a column that a row kind does not set
  // keeps its place in the line.
  CsvRow cells = CsvRow(kColumnCount);

  explicit SheetRow(std::optional<std::int64_t> chainSeq) : seq(chainSeq) {
    if (seq) cells[kSeq] = *seq;
  }
};

CsvValue optionalText(const std::optional<std::string>& value) {
  return value ? CsvValue(*value) : CsvValue();
}

// Money as the sheet writes it: whole pence as "-12.50", never grouped.
CsvValue penceCell(std::int64_t pence) {
  // Negating in unsigned arithmetic keeps the lowest 64-bit value well defined, where a signed
  // negation would overflow. For -1250 the magnitude is 1250, giving 12 and 50, hence "-12.50".
  // The sign is written separately, so -5 still reads "-0.05" although its whole part is zero.
  const std::uint64_t magnitude = pence < 0 ? 0 - std::uint64_t(pence) : std::uint64_t(pence);
  const std::uint64_t cents = magnitude % 100;
  std::string text = pence < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += '.';
  // Two separate digits keep the leading zero: 5 pence gives "05", not "5".
  text += char('0' + cents / 10);
  text += char('0' + cents % 10);
  return CsvNumber{std::move(text)};
}

CsvValue percentCell(double percent) { return CsvNumber{formatPercentNumber(percent).toStdString()}; }

CsvValue timeCell(const std::optional<Instant>& at) {
  return at ? CsvValue(formatDateTime(at->toLocalDateTime()).toStdString()) : CsvValue();
}

// A missing text and one that readLedgerTime cannot turn into an instant both end as an empty
// cell, so a bad time does not cost the row.
CsvValue storedTimeCell(const std::optional<std::string>& stored) {
  return timeCell(stored ? readLedgerTime(*stored) : std::nullopt);
}

// A person as the sheet names them: the stored name trimmed, else the user id, else nobody.
std::string personName(const std::optional<std::string>& name, const std::optional<std::string>& uid) {
  if (name) {
    std::string trimmed = trimText(*name);
    // A name of blanks only counts as no name and falls through to the user id.
    if (!trimmed.empty()) return trimmed;
  }
  return uid.value_or(std::string());
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) {
    // The separator depends on the text so far, not on the position: an empty first part leaves no
    // leading "; ", while an empty part further on still gets its own separator.
    if (!text.empty()) text += "; ";
    text += part;
  }
  return text;
}

// Columns 17 to 29: the charges, bags, payment and cash. The change is written only when the
// cash received is known, negative when the cash was short.
void putCharges(SheetRow& row, const ChargeBreakdown& charges, std::optional<double> taxRatePercent,
                std::int64_t bagCount, std::optional<PaymentMethod> method, std::optional<double> cashReceived) {
  row.cells[kSubtotal] = penceCell(charges.subtotalPence);
  row.cells[kDiscountPercent] = percentCell(charges.discountPercent);
  row.cells[kDiscount] = penceCell(charges.discountPence);
  // The discount comes off before tax; delivery and bag fees are not part of this amount.
  row.cells[kTaxableAmount] = penceCell(charges.subtotalPence - charges.discountPence);
  if (taxRatePercent) row.cells[kTaxRatePercent] = percentCell(*taxRatePercent);
  row.cells[kTax] = penceCell(charges.taxPence);
  row.cells[kDeliveryFee] = penceCell(charges.deliveryFeePence);
  row.cells[kBagCount] = bagCount;
  row.cells[kBagFee] = penceCell(charges.bagFeePence);
  row.cells[kTotal] = penceCell(charges.totalPence());
  if (method) row.cells[kPaymentMethod] = enumName(*method);
  if (cashReceived) {
    // Converted to pence first so that the change is an exact integer difference: 20.00 received
    // against a total of 12.50 is 2000 - 1250 = 750, written "7.50"; with 10.00 received it is
    // "-2.50".
    const std::int64_t received = Money::pence(*cashReceived);
    row.cells[kCashReceived] = penceCell(received);
    row.cells[kChangeGiven] = penceCell(received - charges.totalPence());
  }
}

// "Size: Large (+1.50)"; the answer alone when the choice has no name; no bracket without a change.
std::string optionText(const SelectedOptionModel& option) {
  const std::string choice = trimText(option.groupName);
  std::string text = choice.empty() ? option.optionName : choice + ": " + option.optionName;
  const std::int64_t change = Money::pence(option.priceDelta);
  // Tested after the conversion to pence, so a price change that comes to zero pence shows no
  // bracket.
  if (change != 0) {
    // The amount is formatted without its sign because penceCell never writes a plus; the sign is
    // put in front by hand, so -50 pence becomes " (-0.50)". The std::get relies on penceCell
    // always returning a CsvNumber.
    const auto amount = std::get<CsvNumber>(penceCell(change < 0 ? -change : change)).text;
    text += std::string(" (") + (change > 0 ? "+" : "-") + amount + ")";
  }
  return text;
}

// Writes one row per item, carrying the seq, day, reference and status of the row it belongs
// under. The caller chooses these: the bill's for a settled dine-in order, the order's own
// otherwise. Charges stay off these rows, since the parent row holds them.
void addItemRows(std::vector<SheetRow>& rows, const OrderModel& order, std::optional<std::int64_t> seq,
                 const std::string& date, const std::string& reference, const std::string& status) {
  for (const auto& item : order.items) {
    SheetRow row(seq);
    row.cells[kDate] = date;
    row.cells[kType] = std::string("Item");
    row.cells[kReference] = reference;
    row.cells[kStatus] = status;
    row.cells[kCategory] = item.category;
    row.cells[kItem] = item.name;
    std::vector<std::string> options;
    for (const auto& option : item.selectedOptions) options.push_back(optionText(option));
    row.cells[kOptions] = joined(options);
    row.cells[kQuantity] = item.quantity;
    row.cells[kUnitPrice] = penceCell(item.unitPricePence());
    row.cells[kLineTotal] = penceCell(item.totalPricePence());
    row.cells[kNote] = trimText(item.note);
    rows.push_back(std::move(row));
  }
}

std::string unreadableType(UnreadableRecordKind kind) {
  switch (kind) {
    case UnreadableRecordKind::order: return "Dine-in order";
    case UnreadableRecordKind::takeout: return "Takeout";
    case UnreadableRecordKind::bill: return "Dine-in bill";
    case UnreadableRecordKind::tableVisit: return "Table visit";
  }
  // Reached only by a value outside the four enumerators; the switch has no default, so a compiler
  // can warn when a new kind is not handled.
  throw ArgumentError("kind: unknown unreadable record kind");
}

void addUnreadableRows(std::vector<SheetRow>& rows, LedgerDatabase& db, const std::string& dayId) {
  for (const auto& record : LocalSalesRepository::unreadableRecords(db, dayId)) {
    SheetRow row(record.seq);
    row.cells[kDate] = record.shiftId;
    row.cells[kTime] = timeCell(record.at);
    row.cells[kType] = unreadableType(record.kind);
    row.cells[kReference] = record.id;
    row.cells[kStatus] = std::string("unreadable");
    row.cells[kTable] = optionalText(record.tableId);
    row.cells[kPaymentMethod] = optionalText(record.paymentMethod);
    // The record has a single person field whose meaning depends on the kind: the payer for a
    // bill, the one who voided for an order or takeout. For a table visit it is not written at
    // all.
    if (record.kind == UnreadableRecordKind::bill) row.cells[kPaidBy] = record.who;
    row.cells[kVoidReason] = optionalText(record.voidReason);
    if (record.kind == UnreadableRecordKind::order || record.kind == UnreadableRecordKind::takeout) {
      row.cells[kVoidedBy] = record.who;
    }
    rows.push_back(std::move(row));
  }
}

// The "actorName" of a day event's payload; none when the payload is not a JSON map holding text.
std::optional<std::string> payloadActorName(const std::optional<std::string>& payload) {
  if (!payload) return std::nullopt;
  // The false argument turns parse exceptions off: malformed JSON yields a discarded value, which
  // fails the is_object test below like any other non-map.
  const auto parsed = nlohmann::json::parse(*payload, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  const auto name = parsed.find("actorName");
  if (name == parsed.end() || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

void addCashRows(std::vector<SheetRow>& rows, LedgerDatabase& db, const std::string& dayId) {
  const auto events = db.select(
      "SELECT seq, kind, occurred_at, actor_uid, ref_id, payload FROM fiscal_events WHERE kind IN (?, ?) AND "
      "ref_id = ? ORDER BY seq",
      {std::string(fiscal_event_kind::kDayCashedIn), std::string(fiscal_event_kind::kDayCashedOut), dayId});
  for (const auto& event : events) {
    SheetRow row(event.integer("seq"));
    row.cells[kDate] = dayId;
    row.cells[kTime] = storedTimeCell(textOrNone(event, "occurred_at"));
    // The query admits just two kinds, so whatever is not a cash in is a cash out.
    row.cells[kType] = std::string(textOrNone(event, "kind") == fiscal_event_kind::kDayCashedIn ? "Cash in" : "Cash out");
    row.cells[kTakenBy] = personName(payloadActorName(textOrNone(event, "payload")), textOrNone(event, "actor_uid"));
    rows.push_back(std::move(row));
  }
}

// A readable order of the day with the seq that submitted it.
struct DayOrder {
  OrderModel order;
  std::optional<std::int64_t> submitSeq;
};

// A readable paid bill of the day with what its row adds to the body.
struct PaidBill {
  SessionBillModel bill;
  std::optional<std::int64_t> paidSeq;
  std::string day;
  std::optional<std::string> paidAt;
  std::string payer;
};

// Where a settled dine-in order's lines go: under its bill.
struct Settlement {
  std::string day;
  std::string billId;
  // The bill's seq, not the order's, so that the sort places the lines with the bill.
  std::optional<std::int64_t> paidSeq;
};

// Cancelled reads "refunded" for takeout and "voided" for dine-in. A paid dine-in order that no
// readable bill lists reads "bill unreadable", which tells staff why its lines stand under the
// order instead of a bill.
std::string orderStatusText(const OrderModel& order, bool settledByReadableBill) {
  const bool takeout = order.takeoutType.has_value();
  switch (order.status) {
    case OrderStatus::cancelled: return takeout ? "refunded" : "voided";
    case OrderStatus::paid: return takeout || settledByReadableBill ? "paid" : "bill unreadable";
    case OrderStatus::submitted: return "open";
    case OrderStatus::draft: break;
  }
  // A draft does not belong on the sheet. This throw happens outside tolerantRows, so it ends the
  // whole build rather than skipping one order.
  throw StateError("order " + order.id + ": status " + enumName(order.status) + " on the sheet");
}

std::string orderType(const OrderModel& order) {
  if (!order.takeoutType) return "Dine-in order";
  return *order.takeoutType == TakeoutType::delivery ? "Takeout (delivery)" : "Takeout (pickup)";
}

}  // namespace

std::string buildSalesCsv(LedgerDatabase& db, const std::string& dayId) {
  std::vector<SheetRow> rows;
  addUnreadableRows(rows, db, dayId);
  addCashRows(rows, db, dayId);

  // Damaged rows are left out here: the unreadable rows above already stand for them. Orders and
  // bills come in chain order, so a bill's lines follow its orders' submission and the same day
  // gives the same bytes whatever the planner picks (the lines of one seq keep this order).
  const auto orders = LocalSalesRepository::tolerantRows<DayOrder>(
      db, LocalSalesRepository::orderRows(db, "shift_id = ? ORDER BY submit_seq", {dayId}),
      [&db](const LedgerRow& row) {
        return DayOrder{LocalSalesRepository::orderFromRow(db, row), row.optionalInteger("submit_seq")};
      },
      "order");
  std::map<std::string, std::string> takers;
  // Filled for every readable order, including those with no known person, whose entry is an empty
  // string. Both the bill rows and the order rows read from it.
  for (const auto& [order, seq] : orders) takers[order.id] = personName(order.createdByName, order.createdByUid);

  const auto bills = LocalSalesRepository::tolerantRows<PaidBill>(
      db, db.select("SELECT * FROM bills WHERE settlement_status = ? AND shift_id = ? ORDER BY paid_seq",
                    {std::string("paid"), dayId}),
      [&db, &dayId](const LedgerRow& row) {
        return PaidBill{LocalSalesRepository::billFromRow(db, row), row.optionalInteger("paid_seq"),
                        textOrNone(row, "shift_id").value_or(dayId), textOrNone(row, "paid_at"),
                        personName(textOrNone(row, "paid_by_name"), textOrNone(row, "paid_by_uid"))};
      },
      "bill");
  std::map<std::string, Settlement> settledBy;
  for (const auto& paid : bills) {
    const SessionBillModel& bill = paid.bill;
    // If two bills list the same order, the one read later replaces the earlier, so the order's
    // lines appear once.
    for (const auto& orderId : bill.orderIds) settledBy[orderId] = Settlement{paid.day, bill.id, paid.paidSeq};
    SheetRow row(paid.paidSeq);
    row.cells[kDate] = paid.day;
    row.cells[kTime] = storedTimeCell(paid.paidAt);
    row.cells[kType] = std::string("Dine-in bill");
    row.cells[kReference] = bill.id;
    row.cells[kStatus] = std::string("paid");
    row.cells[kTable] = bill.tableName;
    row.cells[kRoom] = bill.tableLocation;
    row.cells[kItemCount] = bill.totalItems();
    // The bill holds its tax rate as a fraction and the sheet shows percent: 0.2 becomes 20.
    putCharges(row, bill.charges(), bill.taxRate * 100, bill.bagCount, bill.paymentMethod, bill.cashReceived);
    row.cells[kPaidBy] = paid.payer;
    std::vector<std::string> takenBy;
    for (const auto& orderId : bill.orderIds) {
      const auto taker = takers.find(orderId);
      // An order that could not be read has no taker entry, and one without a known person has an
      // empty one; neither adds a name to the bill.
      if (taker == takers.end() || taker->second.empty()) continue;
      // Each name is listed once, in the order first met: orders taken by A, B and A give "A; B".
      if (std::find(takenBy.begin(), takenBy.end(), taker->second) == takenBy.end()) takenBy.push_back(taker->second);
    }
    row.cells[kTakenBy] = joined(takenBy);
    rows.push_back(std::move(row));
  }

  for (const auto& [order, submitSeq] : orders) {
    const bool takeout = order.takeoutType.has_value();
    const bool voided = order.status == OrderStatus::cancelled;
    // Takeout orders carry their own payment, so they are never looked up among the settled ones;
    // the end iterator makes them fail the test below.
    const auto settlement = takeout ? settledBy.end() : settledBy.find(order.id);
    // A settled order gets no row of its own, only its lines, because its charges are already in
    // the bill's row and would otherwise show twice. If it was submitted at seq 12 and its bill
    // paid at seq 20, its lines carry 20 and follow the bill row, which was gathered earlier. A
    // voided order keeps its own row even when a bill lists it.
    if (settlement != settledBy.end() && !voided) {
      const Settlement& by = settlement->second;
      addItemRows(rows, order, by.paidSeq, by.day, by.billId, "paid");
      continue;
    }
    const std::string status = orderStatusText(order, settlement != settledBy.end());
    const std::string day = order.shiftId.value_or(dayId);
    SheetRow row(submitSeq);
    row.cells[kDate] = day;
    // An order without a submission time falls back to its creation time, so the cell is still
    // filled.
    row.cells[kTime] = timeCell(order.submittedAt.value_or(order.createdAt));
    row.cells[kType] = orderType(order);
    row.cells[kReference] = order.id;
    row.cells[kStatus] = status;
    if (!takeout) {
      row.cells[kTable] = order.tableName;
      row.cells[kRoom] = order.tableLocation;
    }
    row.cells[kCustomerName] = order.customerName ? trimText(*order.customerName) : std::string();
    row.cells[kItemCount] = order.totalItems();
    // A dine-in order's tax rate belongs to its bill.
    putCharges(row, order.chargesWithTaxRate(order.taxRate),
               takeout ? std::optional<double>(order.taxRate * 100) : std::nullopt, order.bagCount,
               order.paymentMethod, order.cashReceived);
    // A dine-in payer is named on the bill row instead, and a refunded takeout leaves this cell
    // unset.
    if (takeout && !voided) row.cells[kPaidBy] = personName(order.paidByName, order.paidByUid);
    // The entry exists for every order in this loop, so operator[] does not insert here.
    row.cells[kTakenBy] = takers[order.id];
    row.cells[kNote] = trimText(order.note);
    row.cells[kVoidReason] = optionalText(order.voidReason);
    row.cells[kVoidedBy] = personName(order.voidedByName, order.voidedByUid);
    if (voided) row.cells[kVoidedAt] = timeCell(order.voidedAt);
    rows.push_back(std::move(row));
    // Pushed right after the order's row with the same seq and status, which keeps the lines
    // directly beneath it once sorted.
    addItemRows(rows, order, submitSeq, day, order.id, status);
  }

  // Chain order: by seq, rows without one last; equal seqs keep the order they were gathered in.
  std::stable_sort(rows.begin(), rows.end(), [](const SheetRow& a, const SheetRow& b) {
    // When just one of the two has a seq, that one goes first: seqs none, 7, 3 come out as 3, 7,
    // none.
    if (a.seq.has_value() != b.seq.has_value()) return a.seq.has_value();
    // Two rows without a seq compare as equal, giving false both ways; the sort requires this, and
    // it leaves them in gathering order. The dereference of b is covered by the line above, which
    // returns unless both or neither have a seq.
    return a.seq && *a.seq < *b.seq;
  });
  std::vector<CsvRow> cells;
  cells.reserve(rows.size());
  // The seq has done its work by now; only the cells go on, moved out of rows that are not used
  // again.
  for (auto& row : rows) cells.push_back(std::move(row.cells));
  return csvSheet(cells);
}

}  // namespace quorvel
