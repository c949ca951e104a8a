/*
 * Turns a table's bill into its stored map and back, and gives its charges and unit count. fromMap
 * checks the two lists and the settlement first, then reads the amounts, and finally calls charges
 * to test that they agree. The amounts are the ones saved with the bill; nothing here prices the
 * orders again.
 */
#include "core/sales_domain/session_bill_model.h"

#include "core/errors/exceptions.h"
#include "core/sales_domain/stored_map_builder.h"

namespace quorvel {

SessionBillModel SessionBillModel::fromMap(const StoredMap& map) {
  // Both lists must be present as arrays, though either may be empty. They are dereferenced in the
  // loops below, so refuse must not return.
  const StoredMap* items = stored_detail::find(map, "items");
  if (items == nullptr || !items->is_array()) stored_detail::refuse("missing items", items);
  const StoredMap* orderIds = stored_detail::find(map, "orderIds");
  if (orderIds == nullptr || !orderIds->is_array()) stored_detail::refuse("missing orderIds", orderIds);

  SessionBillModel bill;
  bill.settlementStatus = storedEnum<SessionBillSettlementStatus>(map, "settlementStatus");
  bill.paymentMethod = storedOptionalEnum<PaymentMethod>(map, "paymentMethod");
  // An unpaid bill may lack a payment method; a paid one may not.
  if (bill.settlementStatus == SessionBillSettlementStatus::paid && !bill.paymentMethod) {
    stored_detail::refuse("a paid bill with no payment method", stored_detail::find(map, "paymentMethod"));
  }

  bill.id = storedNonBlankText(map, "id");
  bill.sessionId = storedNonBlankText(map, "sessionId");
  bill.tableId = storedText(map, "tableId");
  bill.tableName = storedText(map, "tableName");
  bill.tableLocation = storedText(map, "tableLocation");
  // A number 1042 is kept as the text "1042", and toMap then writes it back as a string. The order
  // of the ids is preserved.
  for (const StoredMap& orderId : *orderIds) {
    // Any kind of element is kept in its text form.
    bill.orderIds.push_back(orderId.is_string() ? orderId.get<std::string>() : orderId.dump());
  }
  for (const StoredMap& item : *items) {
    if (!item.is_object()) throw StoredTypeException("items holds a value that is not a map", item);
    bill.items.push_back(SessionBillLineItem::fromMap(item));
  }

  bill.createdAt = storedTime(map, "createdAt");
  bill.closedAt = storedTime(map, "closedAt");
  bill.subtotal = storedNumber(map, "subtotal");
  bill.taxRate = storedNumber(map, "taxRate");
  bill.taxAmount = storedNumber(map, "taxAmount");
  bill.total = storedNumber(map, "total");
  bill.currencyCode = storedNonBlankText(map, "currencyCode");
  bill.currencySymbol = storedNonBlankText(map, "currencySymbol");
  bill.discountPercent = storedNumber(map, "discountPercent");
  bill.discountAmount = storedNumber(map, "discountAmount");
  bill.bagCount = storedCount(map, "bagCount");
  bill.bagFee = storedNumber(map, "bagFee");
  bill.paidByName = storedOptionalText(map, "paidByName");
  // The flag is true only for a bill that is both paid and paid in cash, so an unpaid bill marked
  // as cash passes false. Both fields must be read before this call.
  bill.cashReceived = storedCashReceived(
      map, bill.settlementStatus == SessionBillSettlementStatus::paid && bill.paymentMethod == PaymentMethod::cash);

  // Called only for its check, so the result is dropped. It has to come after the amounts, rates
  // and bag fee are read.
  bill.charges();  // a total that does not re-add refuses the whole bill
  return bill;
}

// An empty payment method is written as null, while paidByName and cashReceived are left out when
// empty. The 23 given to the builder counts those two keys.
StoredMap SessionBillModel::toMap() const {
  StoredMap ids = StoredMap::array();
  for (const std::string& orderId : orderIds) ids.push_back(orderId);
  StoredMap lines = StoredMap::array();
  for (const SessionBillLineItem& item : items) lines.push_back(item.toMap());

  StoredMapBuilder map(23);
  map.add("id", id);
  map.add("sessionId", sessionId);
  map.add("tableId", tableId);
  map.add("tableName", tableName);
  map.add("tableLocation", tableLocation);
  map.add("orderIds", std::move(ids));
  map.add("items", std::move(lines));
  map.add("createdAt", createdAt.toLedgerText());
  map.add("closedAt", closedAt.toLedgerText());
  map.add("subtotal", subtotal);
  map.add("taxRate", taxRate);
  map.add("taxAmount", taxAmount);
  map.add("total", total);
  map.add("settlementStatus", enumName(settlementStatus));
  map.add("currencyCode", currencyCode);
  map.add("currencySymbol", currencySymbol);
  map.add("discountPercent", discountPercent);
  map.add("discountAmount", discountAmount);
  map.add("bagCount", bagCount);
  map.add("bagFee", bagFee);
  map.add("paymentMethod", paymentMethod ? StoredMap(enumName(*paymentMethod)) : StoredMap());
  if (paidByName) map.add("paidByName", *paidByName);
  if (cashReceived) map.add("cashReceived", *cashReceived);
  return map.take();
}

// Hands over the saved discount, tax and total along with their rates, unlike an order, whose
// charges are computed from the subtotal. The initialisers must stay in the declaration order of
// the struct they fill.
ChargeBreakdown SessionBillModel::charges() const {
  return ChargeBreakdown::stored({.subtotal = subtotal,
                                  .discountAmount = discountAmount,
                                  .discountPercent = discountPercent,
                                  .taxAmount = taxAmount,
                                  .taxRate = taxRate,
                                  .bagFee = bagFee,
                                  .total = total});
}

// Adds up quantities, so lines of 2 and 3 give 5, and a bill with no lines gives 0. Overflow
// throws instead of wrapping.
std::int64_t SessionBillModel::totalItems() const {
  std::int64_t count = 0;
  for (const SessionBillLineItem& item : items) {
    if (__builtin_add_overflow(count, item.quantity, &count)) throw ArgumentError("count out of range");
  }
  return count;
}

}  // namespace quorvel
