/*
 * Turns an order into its stored map and back, makes changed copies, and works out money, print
 * and void details from the fields. fromMap refuses records whose status, takeout type, fulfilment
 * and payment method contradict each other before it reads the rest. Amounts run from the lines'
 * pence through total into chargesWithTaxRate, which chargesFor calls once it has picked the rate.
 * isPrintClaimable leans on printClaimExpiresAt for a ticket that is already printing. None of the
 * methods alters the order it is called on.
 */
#include "core/sales_domain/order_model.h"

#include "core/errors/exceptions.h"
#include "core/format/money.h"
#include "core/format/text_trim.h"
#include "core/sales_domain/stored_map_builder.h"

namespace quorvel {
namespace {

// An empty optional becomes a null value, so the key stays in the map; toMap skips the key itself
// where it must be absent.
StoredMap optionalText(const std::optional<std::string>& text) { return text ? StoredMap(*text) : StoredMap(); }

template <class E>
StoredMap optionalEnum(const std::optional<E>& value) {
  return value ? StoredMap(enumName(*value)) : StoredMap();
}

// Serves plain fields. For an optional field T would have to be two types at once, so deduction
// fails here and the overload below is chosen.
template <class T>
void apply(T& field, const std::optional<T>& change) {
  if (change) field = *change;
}

// Serves optional fields. An empty change means "keep", which is why a value can be replaced here
// but not reset to nothing.
template <class T>
void apply(std::optional<T>& field, const std::optional<T>& change) {
  if (change) field = *change;
}

}  // namespace

StoredMap OrderModel::timeValue(const std::optional<Instant>& time) {
  return time ? StoredMap(time->toLedgerText()) : StoredMap();
}

OrderModel OrderModel::fromMap(const StoredMap& map) {
  // The lines are checked first, so a record without an items array is refused whatever else it
  // holds. An empty array passes. The loop further down dereferences items, so refuse must not
  // return.
  const StoredMap* items = stored_detail::find(map, "items");
  if (items == nullptr || !items->is_array()) stored_detail::refuse("missing items", items);

  OrderModel order;
  order.status = storedEnum<OrderStatus>(map, "status");
  if (order.status == OrderStatus::draft) stored_detail::refuse("a stored order is never a draft", stored_detail::find(map, "status"));

  order.takeoutType = storedOptionalEnum<TakeoutType>(map, "takeoutType");
  order.fulfilment = storedOptionalEnum<Fulfilment>(map, "fulfilment");
  // The rule runs one way: a takeout type demands a fulfilment, while an order without a takeout
  // type may carry one or not.
  if (order.takeoutType && !order.fulfilment) {
    stored_detail::refuse("a takeout ticket with no fulfilment", stored_detail::find(map, "fulfilment"));
  }
  order.paymentMethod = storedOptionalEnum<PaymentMethod>(map, "paymentMethod");
  if (order.takeoutType && !order.paymentMethod) {
    stored_detail::refuse("a takeout ticket with no payment method", stored_detail::find(map, "paymentMethod"));
  }
  // Drafts are already refused above, so a takeout ticket that gets past this check is either paid
  // or cancelled.
  if (order.takeoutType && order.status == OrderStatus::submitted) {
    stored_detail::refuse("status: a takeout ticket is paid or cancelled, never submitted", stored_detail::find(map, "status"));
  }

  // The id must hold real text, but sessionId goes through the plain reader because it is empty on
  // takeout tickets.
  order.id = storedNonBlankText(map, "id");
  order.tableId = storedText(map, "tableId");
  order.sessionId = storedText(map, "sessionId");
  for (const StoredMap& item : *items) {
    if (!item.is_object()) throw StoredTypeException("items holds a value that is not a map", item);
    order.items.push_back(OrderItemModel::fromMap(item));
  }

  order.note = storedText(map, "note");
  order.createdAt = storedTime(map, "createdAt");
  order.submittedAt = storedTime(map, "submittedAt");
  order.tableName = storedText(map, "tableName");
  order.tableLocation = storedText(map, "tableLocation");
  order.printStatus = storedEnum<OrderPrintStatus>(map, "printStatus");
  order.printRequestedAt = storedOptionalTime(map, "printRequestedAt");
  order.printingStartedAt = storedOptionalTime(map, "printingStartedAt");
  order.printedAt = storedOptionalTime(map, "printedAt");
  order.printClaimedByDeviceId = storedOptionalText(map, "printClaimedByDeviceId");
  order.printCompletedByDeviceId = storedOptionalText(map, "printCompletedByDeviceId");
  order.printError = storedOptionalText(map, "printError");
  order.printCopiesDone = storedCount(map, "printCopiesDone");

  order.customerName = storedOptionalText(map, "customerName");
  order.deliveryAddress = storedOptionalText(map, "deliveryAddress");
  order.placeId = storedOptionalText(map, "placeId");
  order.customerPhone = storedOptionalText(map, "customerPhone");
  order.sessionBillId = storedOptionalText(map, "sessionBillId");
  order.discountPercent = storedNumber(map, "discountPercent");
  order.deliveryFee = storedNumber(map, "deliveryFee");
  order.bagCount = storedCount(map, "bagCount");
  order.bagFee = storedNumber(map, "bagFee");
  order.taxRate = storedNumber(map, "taxRate");
  order.createdByUid = storedOptionalText(map, "createdByUid");
  order.createdByName = storedOptionalText(map, "createdByName");
  order.paidByUid = storedOptionalText(map, "paidByUid");
  order.paidByName = storedOptionalText(map, "paidByName");
  order.voidedByUid = storedOptionalText(map, "voidedByUid");
  order.voidedByName = storedOptionalText(map, "voidedByName");

  // A cancelled order must say why and when it was voided. For the other statuses both fields may
  // be missing, and a value that is present is still kept. The status has to be read before this
  // point.
  if (order.status == OrderStatus::cancelled) {
    order.voidReason = storedNonBlankText(map, "voidReason");
    order.voidedAt = storedTime(map, "voidedAt");
  } else {
    order.voidReason = storedOptionalText(map, "voidReason");
    order.voidedAt = storedOptionalTime(map, "voidedAt");
  }

  // Read as required text although the field is optional in the struct: a stored order must name
  // its shift, while one still being built in memory may lack it.
  order.shiftId = storedNonBlankText(map, "shiftId");
  order.readyAt = storedOptionalTime(map, "readyAt");
  order.collectedAt = storedOptionalTime(map, "collectedAt");
  // Needs paymentMethod to be read already. An order with no payment method compares unequal to
  // cash, so it passes false here just as a card payment does.
  order.cashReceived = storedCashReceived(map, order.paymentMethod == PaymentMethod::cash);
  return order;
}

// Keys are added in the binding stored order, so a new field must not be slotted in casually. Most
// empty optionals are written as null, but placeId and cashReceived are left out altogether when
// empty. The 43 given to the builder counts both of them.
StoredMap OrderModel::toMap() const {
  StoredMap lines = StoredMap::array();
  for (const OrderItemModel& item : items) lines.push_back(item.toMap());

  StoredMapBuilder map(43);
  map.add("id", id);
  map.add("tableId", tableId);
  map.add("sessionId", sessionId);
  map.add("items", std::move(lines));
  map.add("note", note);
  map.add("status", enumName(status));
  map.add("createdAt", createdAt.toLedgerText());
  map.add("submittedAt", timeValue(submittedAt));
  map.add("tableName", tableName);
  map.add("tableLocation", tableLocation);
  map.add("printStatus", enumName(printStatus));
  map.add("printRequestedAt", timeValue(printRequestedAt));
  map.add("printingStartedAt", timeValue(printingStartedAt));
  map.add("printedAt", timeValue(printedAt));
  map.add("printClaimedByDeviceId", optionalText(printClaimedByDeviceId));
  map.add("printCompletedByDeviceId", optionalText(printCompletedByDeviceId));
  map.add("printError", optionalText(printError));
  map.add("printCopiesDone", printCopiesDone);
  map.add("takeoutType", optionalEnum(takeoutType));
  map.add("customerName", optionalText(customerName));
  map.add("deliveryAddress", optionalText(deliveryAddress));
  if (placeId) map.add("placeId", *placeId);
  map.add("customerPhone", optionalText(customerPhone));
  map.add("sessionBillId", optionalText(sessionBillId));
  map.add("discountPercent", discountPercent);
  map.add("deliveryFee", deliveryFee);
  map.add("bagCount", bagCount);
  map.add("bagFee", bagFee);
  map.add("taxRate", taxRate);
  map.add("createdByUid", optionalText(createdByUid));
  map.add("createdByName", optionalText(createdByName));
  map.add("paidByUid", optionalText(paidByUid));
  map.add("paidByName", optionalText(paidByName));
  map.add("voidedByUid", optionalText(voidedByUid));
  map.add("voidedByName", optionalText(voidedByName));
  map.add("voidReason", optionalText(voidReason));
  map.add("voidedAt", timeValue(voidedAt));
  map.add("shiftId", optionalText(shiftId));
  map.add("fulfilment", optionalEnum(fulfilment));
  map.add("readyAt", timeValue(readyAt));
  map.add("collectedAt", timeValue(collectedAt));
  map.add("paymentMethod", optionalEnum(paymentMethod));
  if (cashReceived) map.add("cashReceived", *cashReceived);
  return map.take();
}

// Fields that Changes does not list, such as the id, createdAt, the void details, readyAt and
// collectedAt, carry over as they were. Setting status to cancelled here therefore fills in
// neither voidReason nor voidedAt, which fromMap requires of a cancelled order.
OrderModel OrderModel::copyWith(const Changes& changes) const {
  OrderModel copy = *this;
  apply(copy.tableId, changes.tableId);
  apply(copy.sessionId, changes.sessionId);
  // Assigned directly because the change holds a vector and the field a SharedList, which neither
  // apply overload can match.
  if (changes.items) copy.items = *changes.items;
  apply(copy.note, changes.note);
  apply(copy.status, changes.status);
  apply(copy.submittedAt, changes.submittedAt);
  apply(copy.tableName, changes.tableName);
  apply(copy.tableLocation, changes.tableLocation);
  apply(copy.printStatus, changes.printStatus);
  apply(copy.printRequestedAt, changes.printRequestedAt);
  apply(copy.printingStartedAt, changes.printingStartedAt);
  apply(copy.printedAt, changes.printedAt);
  apply(copy.printClaimedByDeviceId, changes.printClaimedByDeviceId);
  apply(copy.printCompletedByDeviceId, changes.printCompletedByDeviceId);
  apply(copy.printError, changes.printError);
  apply(copy.takeoutType, changes.takeoutType);
  apply(copy.customerName, changes.customerName);
  apply(copy.deliveryAddress, changes.deliveryAddress);
  apply(copy.placeId, changes.placeId);
  apply(copy.customerPhone, changes.customerPhone);
  apply(copy.discountPercent, changes.discountPercent);
  apply(copy.deliveryFee, changes.deliveryFee);
  apply(copy.bagCount, changes.bagCount);
  apply(copy.bagFee, changes.bagFee);
  apply(copy.taxRate, changes.taxRate);
  apply(copy.createdByUid, changes.createdByUid);
  apply(copy.createdByName, changes.createdByName);
  apply(copy.shiftId, changes.shiftId);
  apply(copy.fulfilment, changes.fulfilment);
  apply(copy.paymentMethod, changes.paymentMethod);
  apply(copy.cashReceived, changes.cashReceived);
  return copy;
}

// Lines of 1250 and 399 pence give 1649, returned as 16.49. An order with no lines gives 0.
double OrderModel::total() const {
  // Summed in pence, as each line's total is: the same figure as summing the lines' amounts.
  __int128 pence = 0;
  for (const OrderItemModel& item : items) pence += item.totalPricePence();
  return double(Money::checkedPence(pence)) / 100.0;
}

// Designated initialisers must follow the declaration order of the struct they fill, so keep this
// sequence when adding one.
ChargeBreakdown OrderModel::chargesWithTaxRate(double rate) const {
  return ChargeBreakdown::compute(
      {.subtotal = total(), .discountPercent = discountPercent, .taxRate = rate, .bagFee = bagFee, .deliveryFee = deliveryFee});
}

// With a stored rate of 10 and a current rate of 20, a takeout ticket is charged at 10 and a
// dine-in order at 20.
ChargeBreakdown OrderModel::chargesFor(double currentTaxRate) const {
  return chargesWithTaxRate(takeoutType ? taxRate : currentTaxRate);
}

// Counts units, not lines: quantities 2 and 3 give 5. A sum too large for 64 bits throws instead
// of wrapping.
std::int64_t OrderModel::totalItems() const {
  std::int64_t count = 0;
  for (const OrderItemModel& item : items) {
    if (__builtin_add_overflow(count, item.quantity, &count)) throw ArgumentError("count out of range");
  }
  return count;
}

// Only a live order in the printing state with a known start has an expiry. A start at 12:00 with
// a timeout of two minutes gives 12:02.
std::optional<Instant> OrderModel::printClaimExpiresAt(std::chrono::microseconds staleTimeout) const {
  if (status == OrderStatus::cancelled || printStatus != OrderPrintStatus::printing || !printingStartedAt) return std::nullopt;
  return printingStartedAt->plus(staleTimeout);
}

// A pending ticket is free to claim at once. A printing ticket can be taken over only when it
// carries no print error and its claim has run out; at exactly the expiry time it is still held.
// The remaining print states are not claimable.
bool OrderModel::isPrintClaimable(Instant now, std::chrono::microseconds staleTimeout) const {
  if (status == OrderStatus::cancelled) return false;
  if (printStatus == OrderPrintStatus::pending) return true;
  if (printStatus == OrderPrintStatus::printing && !printError) {
    // Cancelled and non-printing orders are ruled out by now, so an empty expiry can only mean
    // that no start time was recorded, and such a claim counts as stale immediately.
    const auto expiresAt = printClaimExpiresAt(staleTimeout);
    return !expiresAt || now > *expiresAt;
  }
  return false;
}

// The first time present wins, not the latest: a request at 12:05 is returned even if printedAt
// says 12:07. createdAt is the fallback that needs no check.
Instant OrderModel::printActivityAt() const {
  if (printRequestedAt) return *printRequestedAt;
  if (printedAt) return *printedAt;
  if (submittedAt) return *submittedAt;
  return createdAt;
}

// A name "Manager" and a reason "Wrong table" give "Voided by Manager · Wrong table". With
// neither, the result is just "Voided"; an order that is not cancelled gives nothing.
std::optional<std::string> OrderModel::voidSummary() const {
  if (status != OrderStatus::cancelled) return std::nullopt;
  const std::string name = trimText(voidedByName.value_or(""));
  const std::string reason = trimText(voidReason.value_or(""));
  std::string summary = name.empty() ? "Voided" : "Voided by " + name;
  if (!reason.empty()) summary += " \u00B7 " + reason;
  return summary;
}

// Hides the fulfilment of a cancelled ticket without erasing it: the field keeps its value and
// toMap still writes it.
std::optional<Fulfilment> OrderModel::effectiveFulfilment() const {
  if (!takeoutType || status == OrderStatus::cancelled) return std::nullopt;
  return fulfilment;
}

}  // namespace quorvel
